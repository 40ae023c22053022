// Clicks made inside the program for the browser pane (InputMode::InPane):
// the mouse messages a real click gives the window under the pointer, in
// its order and with its key state, posted to the engine's input window.
// Each carries the program's mark in the high word of its wParam, which a
// left-button message's key state never uses; the UI thread's message hook
// reads the mark and takes it off before the window sees the message. That
// tells the program's own messages from the user's hardware input, which
// goes to the same window through the same queue.
//
// Nothing here needs Windows: the message numbers are Windows' own.
#pragma once

#include <cstdint>
#include <vector>

namespace rediv::platform::win32 {

namespace pane_message {
constexpr uint32_t kMouseMove = 0x0200;      // WM_MOUSEMOVE
constexpr uint32_t kLButtonDown = 0x0201;    // WM_LBUTTONDOWN
constexpr uint32_t kLButtonUp = 0x0202;      // WM_LBUTTONUP
constexpr uint32_t kLButtonDblClk = 0x0203;  // WM_LBUTTONDBLCLK
constexpr uint32_t kLeftButton = 0x0001;     // MK_LBUTTON
}  // namespace pane_message

struct PaneMessage {
  uint32_t message;
  uint32_t key_state;  // the wParam a real click's message has
  bool counted;        // a press or a release (the move is not)
  bool last;           // the click's last release
  friend bool operator==(const PaneMessage&, const PaneMessage&) = default;
};

// A pointer move to the point, then `clicks` presses and releases of the
// primary button as the system makes them of a real pointer that stays
// still: every second press is a double click where the window's class asks
// for them (CS_DBLCLKS), else a press again. Logical buttons: a user's
// swapped buttons change which physical button makes them, not the messages.
// The user's keys held elsewhere are no part of the program's click.
std::vector<PaneMessage> pane_click_messages(int clicks, bool class_double_clicks);

// The mark: bit 31 ours, bit 30 the click's last release, bits 16-29 the low
// bits of the click's number (0 in the move).
constexpr uint32_t kPaneMarkBatchBits = 0x3FFF;
uint32_t marked_wparam(const PaneMessage& m, uint32_t number);
struct PaneMark {
  bool ours = false;
  uint32_t number_bits = 0;  // 0: the move
  bool last = false;
  uint32_t key_state = 0;    // the wParam without the mark
};
PaneMark read_pane_mark(uint32_t wparam);
// The latest number given out (`latest` or before it) whose low bits are these.
uint32_t number_from_bits(uint32_t latest, uint32_t bits, uint32_t mask);

}  // namespace rediv::platform::win32
