// The readout's wake on the mouse's raw input, on Wine's real message queue:
// watching registers the mouse for raw input in the background, with a
// window to take it; a move made with SendInput (this program never in the
// foreground: it has no window to show) is told, a button alone is not; and
// once the watch stops the registration is gone and nothing more is told. A
// Windows program of its own, run under Wine (test_native_programs.py);
// prints each failed check and exits non-zero on any.
#include <functional>
#include <vector>

#include "native_check.h"
#include "platform/win32/pointer_motion.h"

using rediv::platform::win32::PointerMotion;

namespace {

std::vector<RAWINPUTDEVICE> registered() {
  UINT count = 0;
  GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE));
  std::vector<RAWINPUTDEVICE> devices(count);
  if (count && GetRegisteredRawInputDevices(devices.data(), &count, sizeof(RAWINPUTDEVICE)) == static_cast<UINT>(-1)) {
    devices.clear();
  }
  return devices;
}

void send_mouse(DWORD flags, LONG dx, LONG dy) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = dx;
  input.mi.dy = dy;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}

// Handles messages for a while, or until told() holds.
void pump(DWORD ms, const std::function<bool()>& told) {
  const ULONGLONG until = GetTickCount64() + ms;
  while (GetTickCount64() < until && !told()) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(5);
  }
}

}  // namespace

int main() {
  int told = 0;
  {
    PointerMotion motion(GetModuleHandleW(nullptr));
    CHECK(registered().empty());
    CHECK(motion.watch([&] { ++told; }));
    const std::vector<RAWINPUTDEVICE> devices = registered();
    CHECK(devices.size() == 1);
    if (devices.size() == 1) {
      CHECK(devices[0].usUsagePage == 0x01 && devices[0].usUsage == 0x02);  // the mouse
      CHECK(devices[0].dwFlags & RIDEV_INPUTSINK);                         // in the background too
      CHECK(devices[0].hwndTarget != nullptr);
    }

    send_mouse(MOUSEEVENTF_MOVE, 7, 3);
    pump(3000, [&] { return told > 0; });
    CHECK(told > 0);

    // A press and a release alone move nothing.
    pump(200, [] { return false; });
    const int before_buttons = told;
    send_mouse(MOUSEEVENTF_RIGHTDOWN, 0, 0);
    send_mouse(MOUSEEVENTF_RIGHTUP, 0, 0);
    pump(500, [] { return false; });
    CHECK(told == before_buttons);

    CHECK(motion.watch(nullptr));
    CHECK(registered().empty());
    const int before_stop = told;
    send_mouse(MOUSEEVENTF_MOVE, -7, -3);
    pump(500, [] { return false; });
    CHECK(told == before_stop);
  }
  CHECK(registered().empty());
  return native_check::report();
}
