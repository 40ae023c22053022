// Clicks inside the program for the pane, as messages: the order and key
// state of a real click's messages, and the mark that tells the program's
// own from the user's input and comes off again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/pane_clicks.h"

namespace rediv::platform::win32 {
namespace {

using namespace pane_message;

constexpr PaneMessage kMove{kMouseMove, 0, false, false};
constexpr PaneMessage kDown{kLButtonDown, kLeftButton, true, false};
constexpr PaneMessage kDouble{kLButtonDblClk, kLeftButton, true, false};
constexpr PaneMessage kUp{kLButtonUp, 0, true, false};
constexpr PaneMessage kLastUp{kLButtonUp, 0, true, true};

TEST(PaneClickMessagesTest, AsARealPointerThatStaysStill) {
  struct Case {
    const char* what;
    int clicks;
    bool class_double_clicks;
    std::vector<PaneMessage> messages;
  };
  const Case cases[] = {
      {"no click", 0, true, {}},
      {"a click", 1, true, {kMove, kDown, kLastUp}},
      {"a double click", 2, true, {kMove, kDown, kUp, kDouble, kLastUp}},
      {"a double click, class without CS_DBLCLKS", 2, false, {kMove, kDown, kUp, kDown, kLastUp}},
      {"three: the third starts anew", 3, true, {kMove, kDown, kUp, kDouble, kUp, kDown, kLastUp}},
      {"four", 4, true, {kMove, kDown, kUp, kDouble, kUp, kDown, kUp, kDouble, kLastUp}},
  };
  for (const Case& c : cases) EXPECT_EQ(pane_click_messages(c.clicks, c.class_double_clicks), c.messages) << c.what;
}

TEST(PaneMarkTest, ComesOffAsTheKeyStateAndTellsTheClick) {
  struct Case {
    const char* what;
    PaneMessage message;
    uint32_t number;
    uint32_t bits;  // of the number, as read back
  };
  const Case cases[] = {
      {"the move carries no number", kMove, 7, 0},
      {"a press", kDown, 7, 7},
      {"a double click's press", kDouble, 0x3FFF, 0x3FFF},
      {"a release, number past the bits", kUp, 0x4001, 1},
      {"the last release", kLastUp, 0xFFFFFFFE, 0x3FFE},
  };
  for (const Case& c : cases) {
    const uint32_t wparam = marked_wparam(c.message, c.number);
    EXPECT_NE(wparam & 0xFFFF0000, 0u) << c.what << ": a real left-button message's high word is 0";
    const PaneMark mark = read_pane_mark(wparam);
    EXPECT_TRUE(mark.ours) << c.what;
    EXPECT_EQ(mark.key_state, c.message.key_state) << c.what;
    EXPECT_EQ(mark.number_bits, c.bits) << c.what;
    EXPECT_EQ(mark.last, c.message.last) << c.what;
  }
  // The user's own messages: the key state of a real click, left whole.
  for (uint32_t user : {0u, kLeftButton, kLeftButton | 0x0004u /* MK_SHIFT */, 0x0008u /* MK_CONTROL */}) {
    const PaneMark mark = read_pane_mark(user);
    EXPECT_FALSE(mark.ours) << user;
    EXPECT_EQ(mark.key_state, user);
  }
}

TEST(PaneMarkTest, TheLatestNumberWithTheBits) {
  struct Case {
    uint32_t latest, bits, mask, number;
  };
  const Case cases[] = {
      {5, 5, 0x3FFF, 5},
      {5, 3, 0x3FFF, 3},
      {0x4002, 0x3FFF, 0x3FFF, 0x3FFF},  // the one before the bits wrapped
      {0x4002, 1, 0x3FFF, 0x4001},
      {2, 0x3FFF, 0x3FFF, 0xFFFFFFFF},    // before the counter wrapped
      {0x900000, 0x7FFFFF, 0x7FFFFF, 0x7FFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(number_from_bits(c.latest, c.bits, c.mask), c.number) << c.latest << " " << c.bits;
  }
}

}  // namespace
}  // namespace rediv::platform::win32
