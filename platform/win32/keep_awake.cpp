// The display and the system stay on while the program asks it: the thread's
// execution state, which Windows also drops when the thread ends.
#include "platform/win32/desktop.h"

namespace rediv::platform::win32 {

void Win32Backend::keep_awake(bool on) {
  if (on == awake_) return;
  awake_ = on;
  SetThreadExecutionState(on ? ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED : ES_CONTINUOUS);
}

}  // namespace rediv::platform::win32
