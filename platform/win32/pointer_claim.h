// One program at a time clicks with the real pointer of a Windows session:
// the one that created the mutex Local\RedivBotPointer. Windows frees it
// when the last handle closes, the process's end included, however it ends.
#pragma once

#include "platform/win32/win32_api.h"

namespace rediv::platform::win32 {

class PointerClaim {
 public:
  PointerClaim() = default;
  ~PointerClaim();
  PointerClaim(const PointerClaim&) = delete;
  PointerClaim& operator=(const PointerClaim&) = delete;

  // Creates the mutex unless another program has it; true once held.
  bool take();

 private:
  HANDLE mutex_ = nullptr;
};

}  // namespace rediv::platform::win32
