#include "platform/win32/pane_clicks.h"

namespace rediv::platform::win32 {

namespace {
constexpr uint32_t kOurs = 0x80000000;
constexpr uint32_t kLast = 0x40000000;
constexpr int kNumberShift = 16;
}  // namespace

std::vector<PaneMessage> pane_click_messages(int clicks, bool class_double_clicks) {
  using namespace pane_message;
  std::vector<PaneMessage> out;
  if (clicks <= 0) return out;
  out.push_back({kMouseMove, 0, false, false});
  for (int i = 0; i < clicks; ++i) {
    // A third press after a double click starts a new one.
    const bool second = i % 2 == 1 && class_double_clicks;
    out.push_back({second ? kLButtonDblClk : kLButtonDown, kLeftButton, true, false});
    out.push_back({kLButtonUp, 0, true, i + 1 == clicks});
  }
  return out;
}

uint32_t marked_wparam(const PaneMessage& m, uint32_t number) {
  const uint32_t bits = m.counted ? number & kPaneMarkBatchBits : 0;
  return kOurs | (m.last ? kLast : 0) | (bits << kNumberShift) | (m.key_state & 0xFFFF);
}

PaneMark read_pane_mark(uint32_t wparam) {
  PaneMark mark;
  mark.ours = (wparam & kOurs) != 0;
  mark.key_state = wparam & 0xFFFF;
  if (!mark.ours) {
    mark.key_state = wparam;
    return mark;
  }
  mark.last = (wparam & kLast) != 0;
  mark.number_bits = (wparam >> kNumberShift) & kPaneMarkBatchBits;
  return mark;
}

uint32_t number_from_bits(uint32_t latest, uint32_t bits, uint32_t mask) {
  return latest - ((latest - bits) & mask);
}

}  // namespace rediv::platform::win32
