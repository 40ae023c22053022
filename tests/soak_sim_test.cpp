// Long runs of the whole program on the simulated desktop: a night with all
// three activities on and nobody at the desk, and half an hour with a
// position setting that does not convert. What the desktop saw is checked
// against what the night must give: every press on a loaded page of its own
// activity, whole bursts, the fights and pages due, the pointer back where
// the user left it, never two boxes.
//
// The readout samples the pointer every 10 ms throughout (2.88 million samples
// in a night); the pointer log is read and emptied once a simulated minute so
// the run stays small and quick.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "program_fixture.h"

namespace rediv::testing {
namespace {

using platform::Point;
using platform::sim::PointerOp;
using platform::sim::SimBox;

constexpr uint64_t kSecond = 1000;
constexpr uint64_t kMinute = 60 * kSecond;
constexpr uint64_t kHour = 60 * kMinute;

// The program's timing rules.
constexpr uint64_t kArenaFirstInterval = 1000;  // Timer1 until an arena cycle has run to its end
constexpr uint64_t kArenaInterval = 600000;     // Timer1 from then on
constexpr uint64_t kMapInterval = 20000;        // Timer3
constexpr uint64_t kWalkerInterval = 20000;     // Timer5, from ticking "Zapal wszystkie fajki"
constexpr uint64_t kLeastPageWait = 500;        // arena: the shortest wait for its page
constexpr int kRows = 15;                       // pipe lighting: rows of a friends page

// The pages, as the game's site names them.
const std::string kArenaPage = std::string(kSite) +
    "/Game/Ranking/Character/?w=pl-world3&token=0123456789abcdef0123456789abcdef01234567&username=Gracz&arena=true#";
const std::string kInboxPage = std::string(kSite) + "/Game/Messages/ListMessages/?box=inbox&w=pl-world3";
const std::string kOasisFight = std::string(kSite) + "/Game/Fight/Index/OASIS_OF_SOUTH_WIND/?w=pl-world3";
std::string FriendsPageOf(int page) {
  return std::string(kSite) + "/Game/Social/Index/friend/?page=" + std::to_string(page) + "&w=pl-world3&box=inbox&order=od";
}

constexpr const char* kNextFightNotice = "Następna walka za 10 minut";

// Fixed client points of the cycles.
constexpr Point kFightButton{127, 452};
constexpr Point kLightButton{280, 424};
constexpr Point RowPoint(int row) { return {280, 180 + 25 * row}; }

// The user's pointer, somewhere right of the window; it moves now and then.
Point UserSpot(uint64_t i) {
  return {1250 + static_cast<int>((i * 37) % 150), 700 + static_cast<int>((i * 53) % 120)};
}

struct Navigation {
  uint64_t time;
  std::string address;
  friend bool operator==(const Navigation&, const Navigation&) = default;
  friend bool operator<(const Navigation& a, const Navigation& b) { return a.time < b.time; }
};

struct Press {
  uint64_t time;
  Point at;
  std::string page;  // the page shown when it was made ("" while one was loading)
  friend bool operator==(const Press&, const Press&) = default;
};

// What the desktop saw, collected from its pointer log a piece at a time.
struct Observed {
  std::vector<Navigation> navigations;
  std::vector<Press> presses;
  int64_t samples = 0;           // pointer queries: readout samples and cycles saving the pointer
  int64_t misplaced_samples = 0; // queries that found the pointer away from the user's spot
  int64_t releases = 0;
  int64_t unpaired_releases = 0; // a release not right after a press at the same point
  std::string first_misplaced;
  Point allowed_away{-100000, -100000};  // where a sample may find the pointer mid-turn

  // Reads the log, with the user's pointer at user all along, and empties it.
  void Take(platform::sim::SimDesktop& desktop, Point user) {
    const PointerOp* previous = nullptr;
    const PointerOp* last_release = nullptr;
    for (const PointerOp& op : desktop.Ops()) {
      switch (op.kind) {
        case PointerOp::Query:
          ++samples;
          // A sample while a click is being handed to the pane finds the
          // pointer on it; the put-back follows at once.
          if (last_release && op.at == last_release->at && op.time == last_release->time) break;
          if (op.at != user && op.at != allowed_away) {
            if (misplaced_samples++ == 0) {
              first_misplaced = "at " + std::to_string(op.time) + " ms the pointer was at " +
                                std::to_string(op.at.x) + "," + std::to_string(op.at.y);
            }
          }
          break;
        case PointerOp::Down:
          presses.push_back({op.time, op.at, op.address});
          break;
        case PointerOp::Up:
          ++releases;
          last_release = &op;
          if (!previous || previous->kind != PointerOp::Down || previous->at != op.at) ++unpaired_releases;
          break;
        case PointerOp::Navigate:
          navigations.push_back({op.time, op.address});
          break;
        case PointerOp::Move:
        case PointerOp::Sleep:
        case PointerOp::PaneDown:  // this soak clicks with the real pointer
        case PointerOp::PaneUp:
          break;
      }
      previous = &op;
    }
    desktop.ClearOps();
  }

  size_t PressesAt(Point p) const {
    return static_cast<size_t>(std::count_if(presses.begin(), presses.end(), [&](const Press& x) { return x.at == p; }));
  }
  size_t NavigationsTo(const std::string& address) const {
    return static_cast<size_t>(std::count_if(navigations.begin(), navigations.end(),
                                             [&](const Navigation& n) { return n.address == address; }));
  }
};

class SoakTest : public ProgramTest {
 protected:
  Observed seen;
  Point user{};
  uint64_t moves = 0;
  size_t most_boxes_open = 0;

  // Runs the program up to virtual time until, a simulated minute at a time:
  // the user moves the pointer to a new spot, the minute runs, and its log is
  // read.
  void RunUntil(uint64_t until) {
    while (desktop.Now() < until) {
      user = UserSpot(moves++);
      desktop.MoveUserPointer(user);
      const uint64_t step_end = std::min(until, (desktop.Now() / kMinute + 1) * kMinute);
      desktop.Advance(step_end - desktop.Now());
      seen.Take(desktop, user);
      EXPECT_TRUE(desktop.PointerPos() == user)
          << "at " << desktop.Now() << " ms the pointer is at " << desktop.PointerPos().x << ","
          << desktop.PointerPos().y;
    }
  }

  // Called as each box opens. A second box over an open one stops the run
  // (boxes opening inside boxes would otherwise nest without end).
  void CountOpenBoxes() {
    most_boxes_open = std::max(most_boxes_open, desktop.OpenBoxes().size());
    if (desktop.OpenBoxes().size() > 1) throw platform::sim::SimStall{"a box opened while another was open"};
  }
};

// --- A night of all three activities --------------------------------------

// Every page loads in 3 s; nobody answers the next-fight notices; the user
// moves the pointer to a new spot at each full minute (so turns due in the
// next two seconds wait for the hand to rest).
constexpr uint64_t kNight = 8 * kHour;
constexpr uint64_t kLoad = 3000;
constexpr uint64_t kWalkerTicked = 28000; // the user ticks the pipe lighting at 28 s
constexpr int kPages = 6;                 // "Liczba stron:"
constexpr Point kNick{120, 245};
constexpr Point kAttack{610, 330};

TEST_F(SoakTest, NightOfAllActivitiesEveryClickOnItsOwnPage) {
  desktop.SetPageLoadTime(kLoad);
  desktop.on_box = [&](SimBox& box) {
    CountOpenBoxes();
    if (box.text != kNextFightNotice) box.Ok();  // the welcome notice; an error box would be counted below
  };

  Run([&] {
    ASSERT_EQ(C("Edit1").text, kArenaPage);
    seen.allowed_away = Screen(kNick.x, kNick.y);  // the arena's wait between its two clicks
    C("Edit2").EditText(std::to_string(kNick.x));
    C("Edit3").EditText(std::to_string(kNick.y));
    C("Edit4").EditText(std::to_string(kAttack.x));
    C("Edit5").EditText(std::to_string(kAttack.y));
    C("LabeledEdit1").EditText(std::to_string(kPages));
    Tick("CheckBox1");
    Tick("CheckBox2");
    RunUntil(kWalkerTicked);
    Tick("CheckBox3");
    RunUntil(kNight);

    const Point fight = Screen(kFightButton.x, kFightButton.y);
    const Point nick = Screen(kNick.x, kNick.y), attack = Screen(kAttack.x, kAttack.y);
    auto is_pipe_point = [&](Point p) {
      if (p == Screen(kLightButton.x, kLightButton.y)) return true;
      for (int row = 1; row <= kRows; ++row) {
        if (p == Screen(RowPoint(row).x, RowPoint(row).y)) return true;
      }
      return false;
    };
    auto is_friends_page = [](const std::string& page) {
      for (int n = 1; n <= kPages; ++n) {
        if (page == FriendsPageOf(n)) return true;
      }
      return false;
    };

    // Every press on a loaded page of its own activity.
    size_t fights = 0, arena_presses = 0, misplaced = 0;
    std::string first_misplaced;
    std::vector<std::pair<uint64_t, std::string>> bursts;  // time and page of each burst
    std::vector<size_t> burst_sizes;
    for (const Press& p : seen.presses) {
      bool right = false;
      if (p.at == fight) {
        right = p.page == kOasisFight;
        ++fights;
      } else if (p.at == nick || p.at == attack) {
        right = p.page == kArenaPage;
        ++arena_presses;
      } else if (is_pipe_point(p.at)) {
        right = is_friends_page(p.page);
        if (bursts.empty() || bursts.back().first != p.time) {
          bursts.emplace_back(p.time, p.page);
          burst_sizes.push_back(0);
        }
        right = right && bursts.back().second == p.page;
        ++burst_sizes.back();
      }
      if (!right && misplaced++ == 0) {
        first_misplaced = "press at " + std::to_string(p.at.x) + "," + std::to_string(p.at.y) + " at " +
                          std::to_string(p.time) + " ms on \"" + p.page + "\"";
      }
    }
    EXPECT_EQ(misplaced, 0u) << first_misplaced;
    for (size_t n : burst_sizes) EXPECT_EQ(n, 60u) << "a burst was cut short";

    // What was due. Arena cycles every ten minutes after the first; a map
    // fight every 20 s; a walker page every 20 s from 48 s.
    const size_t arena_cycles = 1 + (kNight - 2 * kArenaFirstInterval) / kArenaInterval;
    const size_t map_due = kNight / kMapInterval;
    const size_t walker_due = (kNight - kWalkerTicked) / kWalkerInterval;
    EXPECT_EQ(seen.NavigationsTo(kArenaPage), arena_cycles);
    EXPECT_EQ(seen.NavigationsTo(kInboxPage), arena_cycles);
    EXPECT_EQ(arena_presses, 2 * arena_cycles);
    EXPECT_GE(fights, map_due - 2) << "every due fight fought";
    EXPECT_LE(fights, map_due);
    size_t walker_pages = 0;
    for (int n = 1; n <= kPages; ++n) walker_pages += seen.NavigationsTo(FriendsPageOf(n));
    EXPECT_GE(walker_pages, walker_due) << "the walker's pages, and the lighting's reopenings";
    // Every page the walker opened got a whole burst before the next one.
    std::vector<uint64_t> walker_opened;
    for (const auto& n : seen.navigations) {
      if (is_friends_page(n.address)) walker_opened.push_back(n.time);
    }
    size_t lit_pages = 0;
    for (size_t i = 0; i < walker_opened.size(); ++i) {
      const uint64_t until = i + 1 < walker_opened.size() ? walker_opened[i + 1] : kNight;
      lit_pages += std::any_of(bursts.begin(), bursts.end(),
                               [&](const auto& b) { return b.first > walker_opened[i] && b.first < until; });
    }
    EXPECT_GE(lit_pages + 1, walker_opened.size()) << "a friends page opened and never lit";
    EXPECT_EQ(seen.releases, static_cast<int64_t>(seen.presses.size()));
    EXPECT_EQ(seen.unpaired_releases, 0);

    RecordProperty("arena_cycles", static_cast<int>(arena_cycles));
    RecordProperty("map_fights", static_cast<int>(fights));
    RecordProperty("walker_pages", static_cast<int>(walker_opened.size()));
    RecordProperty("pipe_bursts", static_cast<int>(bursts.size()));

    // The pointer was at the user's spot at every sample (or over the nick
    // between the arena's two clicks) and after every turn.
    EXPECT_GT(seen.samples, static_cast<int64_t>(kNight / 10 / 2));
    EXPECT_EQ(seen.misplaced_samples, 0) << seen.first_misplaced;
    EXPECT_EQ(C("Label1").ShownText(), std::to_string(desktop.PointerPos().x - desktop.ClientOrigin().x));
    EXPECT_EQ(C("Label2").ShownText(), std::to_string(desktop.PointerPos().y - desktop.ClientOrigin().y));
  });

  // Boxes: the welcome notice, then one notice per arena cycle, each closed
  // by the next cycle; never two open; no error box.
  const auto& boxes = desktop.Boxes();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].kind, SimBox::Notice);
  for (size_t i = 1; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].kind, SimBox::Notice);
    EXPECT_EQ(boxes[i].text, kNextFightNotice);
    EXPECT_TRUE(boxes[i].modeless);
    if (i + 1 < boxes.size()) {
      EXPECT_FALSE(boxes[i].open);
      EXPECT_LT(boxes[i].closed_at, boxes[i + 1].opened_at);
    }
  }
  EXPECT_EQ(most_boxes_open, 1u);
}

// --- Half an hour of a position that does not convert ----------------------

// The name's x position reads "abc": every arena cycle stops with the
// conversion error right after its page has loaded, before any press, and the
// user leaves each error box open for five minutes. Timer1 keeps its first
// interval (the cycle never reaches its end), and its ticks while the box is
// open do not run the cycle again; the next cycle comes at its first tick
// after the box closes. The map fights go on meanwhile; while the box is open
// the main window takes no input, so their clicks are skipped.
constexpr uint64_t kHalfHour = 30 * kMinute;
constexpr uint64_t kErrorLoad = 2500;      // pages load in 2.5 s
constexpr uint64_t kErrorOpen = 5 * kMinute;

TEST_F(SoakTest, PositionThatDoesNotConvertGivesOneErrorBoxAtATime) {
  const uint64_t page_wait = std::max(kLeastPageWait, kErrorLoad);
  desktop.SetPageLoadTime(kErrorLoad);
  desktop.on_box = [&](SimBox& box) {
    CountOpenBoxes();
    if (box.kind == SimBox::Error) {
      desktop.After(kErrorOpen, [&box] { box.Ok(); });
    } else {
      box.Ok();
    }
  };

  Run([&] {
    C("Edit2").EditText("abc");
    C("Edit3").EditText("245");
    C("Edit4").EditText("610");
    C("Edit5").EditText("330");
    Tick("CheckBox1");
    Tick("CheckBox2");
    RunUntil(kHalfHour);

    EXPECT_EQ(seen.NavigationsTo(kInboxPage), 0u) << "no cycle reaches the inbox";
    EXPECT_GE(seen.NavigationsTo(kOasisFight), kHalfHour / kMapInterval - 1);
    for (const Press& p : seen.presses) {
      EXPECT_EQ(p.at, Screen(kFightButton.x, kFightButton.y)) << "only the map fights press";
      EXPECT_EQ(p.page, kOasisFight);
      for (const auto& box : desktop.Boxes()) {
        if (box.kind == SimBox::Error) {
          EXPECT_FALSE(p.time >= box.opened_at && p.time <= box.closed_at) << "a click while the box was open";
        }
      }
    }
    // An error box stands open nearly all the time: the fights' clicks are
    // skipped, and said so.
    ui::run_log::Flush();
    const size_t skips = LoggedTimes(skipped.str(), "okno programu czeka na zamknięcie komunikatu");
    EXPECT_GE(skips + seen.presses.size(), kHalfHour / kMapInterval - 1);
    EXPECT_GT(skips, 0u);
    EXPECT_EQ(seen.misplaced_samples, 0) << seen.first_misplaced;
    EXPECT_EQ(Form1->Timer1->Interval(), kArenaFirstInterval);
  });

  // The welcome notice, then one error box per cycle, never two at once, each
  // cycle coming at Timer1's first tick after the last box closed.
  const auto& boxes = desktop.Boxes();
  ASSERT_GE(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].kind, SimBox::Notice);
  EXPECT_EQ(boxes[1].opened_at, kArenaFirstInterval + page_wait);
  for (size_t i = 1; i < boxes.size(); ++i) {
    const SimBox& box = boxes[i];
    EXPECT_EQ(box.kind, SimBox::Error);
    EXPECT_EQ(box.text, "'abc' is not a valid integer value.");
    if (!box.open) {
      EXPECT_EQ(box.closed_at, box.opened_at + kErrorOpen);
    }
    if (i > 1) {
      const uint64_t next_tick = (boxes[i - 1].closed_at / kArenaFirstInterval + 1) * kArenaFirstInterval;
      EXPECT_EQ(box.opened_at, next_tick + page_wait) << "box " << i;
    }
  }
  EXPECT_EQ(seen.NavigationsTo(kArenaPage), boxes.size() - 1);
  EXPECT_EQ(most_boxes_open, 1u);
}

}  // namespace
}  // namespace rediv::testing
