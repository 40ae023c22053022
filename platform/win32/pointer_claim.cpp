#include "platform/win32/pointer_claim.h"

namespace rediv::platform::win32 {

PointerClaim::~PointerClaim() {
  if (mutex_) CloseHandle(mutex_);
}

bool PointerClaim::take() {
  if (mutex_) return true;
  // Existing is what counts, not owning it: no thread ever waits on it.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\RedivBotPointer");
  if (!mutex) return false;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  mutex_ = mutex;
  return true;
}

}  // namespace rediv::platform::win32
