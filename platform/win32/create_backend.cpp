#include "platform/backend.h"
#include "platform/win32/desktop.h"

namespace rediv::platform {

std::unique_ptr<Backend> create_backend(int /*argc*/, char** /*argv*/, InputMode /*mode*/) {
  return win32::Win32Backend::create();
}

}  // namespace rediv::platform
