// Long runs of the whole program on the simulated desktop: a night with all
// three activities on, and half an hour with a position setting that does not
// convert. The expected navigations, presses and boxes are worked out from the
// program's timing rules before the run, and compared exactly with what the
// desktop saw.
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
using sim::PointerOp;
using sim::SimBox;

constexpr uint64_t kSecond = 1000;
constexpr uint64_t kMinute = 60 * kSecond;
constexpr uint64_t kHour = 60 * kMinute;

// The program's timing rules.
constexpr uint64_t kArenaFirstInterval = 1000;  // Timer1 until an arena cycle has run to its end
constexpr uint64_t kArenaInterval = 600000;     // Timer1 from then on
constexpr uint64_t kMapInterval = 20000;        // Timer3
constexpr uint64_t kPipeInterval = 10000;       // Timer4
constexpr uint64_t kWalkerInterval = 20000;     // Timer5, from ticking "Zapal wszystkie fajki"
constexpr uint64_t kLeastPageWait = 500;        // arena: the shortest wait for its page
constexpr uint64_t kBetweenClicks = 100;        // arena: between the name and the attack button
constexpr uint64_t kAfterAttack = 500;          // arena: before the inbox opens
constexpr int kRows = 15;                       // pipe lighting: rows of a friends page

constexpr const char* kNextFightNotice = "Następna walka za 10 minut";

// The pages the cycles open: the arena address box's default, the inbox, the
// first location's fight page and the friends pages.
const std::string kArenaPage = std::string(kSite) +
                               "/Game/Ranking/Character/?w=pl-world3&token=0123456789abcdef0123456789abcdef01234567"
                               "&username=Gracz&arena=true#";
const std::string kInboxPage = std::string(kSite) + "/Game/Messages/ListMessages/?box=inbox&w=pl-world3";
const std::string kFightPage = std::string(kSite) + "/Game/Fight/Index/OASIS_OF_SOUTH_WIND/?w=pl-world3";
std::string FriendsPage(int page) {
  return std::string(kSite) + "/Game/Social/Index/friend/?page=" + std::to_string(page) +
         "&w=pl-world3&box=inbox&order=od";
}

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
  friend bool operator==(const Press&, const Press&) = default;
};

bool PressOrder(const Press& a, const Press& b) {
  return std::tie(a.time, a.at.x, a.at.y) < std::tie(b.time, b.at.x, b.at.y);
}

// What the desktop saw, collected from its pointer log a piece at a time.
struct Observed {
  std::vector<Navigation> navigations;
  std::vector<Press> presses;
  int64_t samples = 0;           // pointer queries: readout samples and cycles saving the pointer
  int64_t misplaced_samples = 0; // queries that found the pointer away from the user's spot
  int64_t releases = 0;
  int64_t unpaired_releases = 0; // a release not right after a press at the same point
  std::string first_misplaced;

  // Reads the log, with the user's pointer at user all along, and empties it.
  void Take(sim::SimDesktop& desktop, Point user) {
    const PointerOp* previous = nullptr;
    for (const PointerOp& op : desktop.Ops()) {
      switch (op.kind) {
        case PointerOp::Query:
          ++samples;
          if (op.at != user) {
            if (misplaced_samples++ == 0) {
              first_misplaced = "at " + std::to_string(op.time) + " ms the pointer was at " +
                                std::to_string(op.at.x) + "," + std::to_string(op.at.y);
            }
          }
          break;
        case PointerOp::Down:
          presses.push_back({op.time, op.at});
          break;
        case PointerOp::Up:
          ++releases;
          if (!previous || previous->kind != PointerOp::Down || previous->at != op.at) ++unpaired_releases;
          break;
        case PointerOp::Navigate:
          navigations.push_back({op.time, op.address});
          break;
        case PointerOp::Move:
        case PointerOp::Sleep:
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

// The position of the progress bar is not 0 at time t (before anything else
// due at t has run) exactly when the latest page opened before t has not yet
// loaded: every navigation cancels the report of the load before it, and a
// page's first progress report comes from the loop after the handlers already
// due at the moment it was opened.
bool LoadInProgress(const std::vector<Navigation>& sorted, uint64_t t, uint64_t load_ms) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), Navigation{t, {}});
  if (it == sorted.begin()) return false;
  return std::prev(it)->time + load_ms > t;
}

bool Inside(uint64_t t, uint64_t from, uint64_t to) { return t >= from && t <= to; }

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
    if (desktop.OpenBoxes().size() > 1) throw sim::SimStall{"a box opened while another was open"};
  }
};

// --- A night of all three activities --------------------------------------

// The settings of the night. With these, no tick of the map fight, the pipe
// lighting or the walker falls inside an arena cycle's hold (so none is held
// back: the test checks this on the computed schedule), no two pages open at
// the same moment, and two kinds of tick find a page still loading:
// - every walker page is still loading at the pipe lighting's next tick 2 s
//   later, so that tick passes;
// - from the second arena cycle on, the inbox is still loading at the next
//   map fight tick (the cycles start at 13.6 s past a 20 s mark, the inbox
//   opens 3.6 s later and loads for 3 s), so that map fight presses nothing
//   and the pipe lighting's tick at the same moment passes.
constexpr uint64_t kNight = 8 * kHour;
constexpr uint64_t kLoad = 3000;          // every page loads by itself in 3 s
constexpr uint64_t kAnswer = 9000;        // the user answers each arena notice after 9 s
constexpr uint64_t kWalkerTicked = 28000; // the user ticks the pipe lighting at 28 s
constexpr int kPages = 6;                 // "Liczba stron:"
constexpr Point kNick{120, 245};
constexpr Point kAttack{610, 330};

TEST_F(SoakTest, NightOfAllActivitiesRunsOnSchedule) {
  // The arena cycle holds everything else from its tick until the inbox opens.
  const uint64_t page_wait = std::max(kLeastPageWait, kLoad);
  const uint64_t hold = page_wait + kBetweenClicks + kAfterAttack;

  // Arena cycles: the first at Timer1's first tick; the notice closing
  // switches the interval, which restarts the timer; later cycles keep that
  // schedule (the interval is already set).
  std::vector<uint64_t> arena{kArenaFirstInterval};
  const uint64_t restart = kArenaFirstInterval + hold + kAnswer;
  for (uint64_t t = restart + kArenaInterval; t <= kNight; t += kArenaInterval) arena.push_back(t);
  ASSERT_LE(arena.back() + hold + kAnswer, kNight) << "the last arena cycle ends within the night";

  std::vector<uint64_t> map_ticks, pipe_ticks, walker_ticks;
  for (uint64_t t = kMapInterval; t <= kNight; t += kMapInterval) map_ticks.push_back(t);
  for (uint64_t t = kPipeInterval; t <= kNight; t += kPipeInterval) {
    if (t > kWalkerTicked) pipe_ticks.push_back(t);
  }
  for (uint64_t t = kWalkerTicked + kWalkerInterval; t <= kNight; t += kWalkerInterval) walker_ticks.push_back(t);

  for (uint64_t a : arena) {
    for (const auto* ticks : {&map_ticks, &pipe_ticks, &walker_ticks}) {
      for (uint64_t t : *ticks) ASSERT_FALSE(Inside(t, a, a + hold)) << "a tick at " << t << " would be held back";
    }
  }

  desktop.SetPageLoadTime(kLoad);
  desktop.on_box = [&](SimBox& box) {
    CountOpenBoxes();
    if (box.text == kNextFightNotice) {
      desktop.After(kAnswer, [&box] { box.Ok(); });
    } else {
      box.Ok();  // the welcome notice; an error box would be counted below
    }
  };

  Run([&] {
    // Every page the night opens, in order.
    std::vector<Navigation> want_navigations;
    for (uint64_t a : arena) {
      want_navigations.push_back({a, kArenaPage});
      want_navigations.push_back({a + hold, kInboxPage});
    }
    for (uint64_t t : map_ticks) want_navigations.push_back({t, kFightPage});
    for (size_t i = 0; i < walker_ticks.size(); ++i) {
      want_navigations.push_back({walker_ticks[i], FriendsPage(static_cast<int>(i % kPages) + 1)});
    }
    std::stable_sort(want_navigations.begin(), want_navigations.end());
    for (size_t i = 1; i < want_navigations.size(); ++i) {
      ASSERT_NE(want_navigations[i - 1].time, want_navigations[i].time) << "two pages would open together";
    }

    // Every press: the arena's two, the map fight's button when no page is
    // loading, and when no page is loading at the pipe lighting's tick, a
    // double click on each row and on the light button.
    std::vector<Press> want_presses;
    for (uint64_t a : arena) {
      want_presses.push_back({a + page_wait, Screen(kNick.x, kNick.y)});
      want_presses.push_back({a + page_wait + kBetweenClicks, Screen(kAttack.x, kAttack.y)});
    }
    size_t want_fights = 0, want_lightings = 0;
    for (uint64_t t : map_ticks) {
      if (LoadInProgress(want_navigations, t, kLoad)) continue;
      ++want_fights;
      want_presses.push_back({t, Screen(kFightButton.x, kFightButton.y)});
    }
    for (uint64_t t : pipe_ticks) {
      if (LoadInProgress(want_navigations, t, kLoad)) continue;
      ++want_lightings;
      for (int row = 1; row <= kRows; ++row) {
        for (int i = 0; i < 2; ++i) {
          want_presses.push_back({t, Screen(RowPoint(row).x, RowPoint(row).y)});
          want_presses.push_back({t, Screen(kLightButton.x, kLightButton.y)});
        }
      }
    }
    std::sort(want_presses.begin(), want_presses.end(), PressOrder);
    // Each walker page is still loading at the pipe lighting's next tick, and
    // each later arena cycle's inbox at the next map fight's.
    ASSERT_EQ(want_lightings, pipe_ticks.size() - walker_ticks.size() - (arena.size() - 1));
    ASSERT_EQ(want_fights, map_ticks.size() - (arena.size() - 1));

    RecordProperty("arena_cycles", static_cast<int>(arena.size()));
    RecordProperty("map_fights", static_cast<int>(want_fights));
    RecordProperty("walker_pages", static_cast<int>(walker_ticks.size()));
    RecordProperty("pipe_lightings", static_cast<int>(want_lightings));
    RecordProperty("presses", static_cast<int>(want_presses.size()));

    // The night.
    C("Edit2").EditText(std::to_string(kNick.x));
    C("Edit3").EditText(std::to_string(kNick.y));
    C("Edit4").EditText(std::to_string(kAttack.x));
    C("Edit5").EditText(std::to_string(kAttack.y));
    C("LabeledEdit1").EditText(std::to_string(kPages));
    Tick("CheckBox1");
    Tick("CheckBox2");
    RunUntil(kWalkerTicked);
    ASSERT_EQ(desktop.Now(), kWalkerTicked);
    ASSERT_TRUE(desktop.OpenBoxes().empty());
    Tick("CheckBox3");
    RunUntil(kNight);

    // Pages, by kind and exactly.
    EXPECT_EQ(seen.NavigationsTo(kArenaPage), arena.size());
    EXPECT_EQ(seen.NavigationsTo(kInboxPage), arena.size());
    EXPECT_EQ(seen.NavigationsTo(kFightPage), map_ticks.size());
    for (int page = 1; page <= kPages + 1; ++page) {
      const size_t pages = page > kPages ? 0 : (walker_ticks.size() + static_cast<size_t>(kPages - page)) / kPages;
      EXPECT_EQ(seen.NavigationsTo(FriendsPage(page)), pages) << "friends page " << page;
    }
    EXPECT_EQ(seen.navigations.size(), want_navigations.size());
    EXPECT_TRUE(seen.navigations == want_navigations) << "the pages opened, or their times, differ";
    EXPECT_EQ(desktop.Navigations().size(), want_navigations.size());

    // Presses, by kind and exactly.
    EXPECT_EQ(seen.PressesAt(Screen(kNick.x, kNick.y)), arena.size());
    EXPECT_EQ(seen.PressesAt(Screen(kAttack.x, kAttack.y)), arena.size());
    EXPECT_EQ(seen.PressesAt(Screen(kFightButton.x, kFightButton.y)), want_fights);
    for (int row = 1; row <= kRows; ++row) {
      EXPECT_EQ(seen.PressesAt(Screen(RowPoint(row).x, RowPoint(row).y)), 2 * want_lightings) << "row " << row;
    }
    EXPECT_EQ(seen.PressesAt(Screen(kLightButton.x, kLightButton.y)), 2 * kRows * want_lightings);
    auto presses = seen.presses;
    std::sort(presses.begin(), presses.end(), PressOrder);
    EXPECT_EQ(presses.size(), want_presses.size());
    EXPECT_TRUE(presses == want_presses) << "the presses, or their times, differ";
    EXPECT_EQ(seen.releases, static_cast<int64_t>(seen.presses.size()));
    EXPECT_EQ(seen.unpaired_releases, 0);

    // The pointer was at the user's spot at every sample and after every cycle.
    EXPECT_GT(seen.samples, static_cast<int64_t>(kNight / 10 / 2));
    EXPECT_EQ(seen.misplaced_samples, 0) << seen.first_misplaced;
    EXPECT_EQ(C("Label1").ShownText(), std::to_string(desktop.PointerPos().x - desktop.ClientOrigin().x));
    EXPECT_EQ(C("Label2").ShownText(), std::to_string(desktop.PointerPos().y - desktop.ClientOrigin().y));
  });

  // Boxes: the welcome notice, then one notice per arena cycle, each answered
  // 9 s after it opened; no error box.
  const auto& boxes = desktop.Boxes();
  ASSERT_EQ(boxes.size(), 1 + arena.size());
  EXPECT_EQ(boxes[0].kind, SimBox::Notice);
  for (size_t i = 0; i < arena.size(); ++i) {
    const SimBox& box = boxes[i + 1];
    SCOPED_TRACE("arena cycle at " + std::to_string(arena[i]) + " ms");
    EXPECT_EQ(box.kind, SimBox::Notice);
    EXPECT_EQ(box.text, kNextFightNotice);
    EXPECT_EQ(box.opened_at, arena[i] + hold);
    EXPECT_EQ(box.closed_at, arena[i] + hold + kAnswer);
  }
  EXPECT_EQ(most_boxes_open, 1u);
}

// --- Half an hour of a position that does not convert ----------------------

// The name's x position reads "abc": every arena cycle stops with the
// conversion error right after its page has loaded, before any press, and the
// user leaves each error box open for five minutes. Timer1 keeps its first
// interval (the cycle never reaches its end), and its ticks while the box is
// open do not run the cycle again; the next cycle comes at its first tick
// after the box closes. The map fights go on meanwhile, box or not.
constexpr uint64_t kHalfHour = 30 * kMinute;
constexpr uint64_t kErrorLoad = 2500;      // pages load in 2.5 s
constexpr uint64_t kErrorOpen = 5 * kMinute;

TEST_F(SoakTest, PositionThatDoesNotConvertGivesOneErrorBoxAtATime) {
  const uint64_t page_wait = std::max(kLeastPageWait, kErrorLoad);
  std::vector<uint64_t> arena;
  for (uint64_t t = kArenaFirstInterval; t <= kHalfHour;) {
    arena.push_back(t);
    const uint64_t closed = t + page_wait + kErrorOpen;
    ASSERT_NE(closed % kArenaFirstInterval, 0u) << "a tick would fall due as the box closes";
    t = (closed / kArenaFirstInterval + 1) * kArenaFirstInterval;
  }
  std::vector<uint64_t> map_ticks;
  for (uint64_t t = kMapInterval; t <= kHalfHour; t += kMapInterval) {
    map_ticks.push_back(t);
    for (uint64_t a : arena) ASSERT_FALSE(Inside(t, a, a + page_wait)) << "a tick at " << t << " would be held back";
  }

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
    std::vector<Navigation> want_navigations;
    for (uint64_t a : arena) want_navigations.push_back({a, kArenaPage});
    for (uint64_t t : map_ticks) want_navigations.push_back({t, kFightPage});
    std::sort(want_navigations.begin(), want_navigations.end());
    size_t want_fights = 0;
    for (uint64_t t : map_ticks) want_fights += LoadInProgress(want_navigations, t, kErrorLoad) ? 0 : 1;

    RecordProperty("error_boxes", static_cast<int>(arena.size()));
    RecordProperty("map_fights", static_cast<int>(want_fights));
    C("Edit2").EditText("abc");
    C("Edit3").EditText("245");
    C("Edit4").EditText("610");
    C("Edit5").EditText("330");
    Tick("CheckBox1");
    Tick("CheckBox2");
    RunUntil(kHalfHour);

    EXPECT_EQ(seen.NavigationsTo(kArenaPage), arena.size());
    EXPECT_EQ(seen.NavigationsTo(kInboxPage), 0u) << "no cycle reaches the inbox";
    EXPECT_TRUE(seen.navigations == want_navigations) << "the pages opened, or their times, differ";
    EXPECT_EQ(seen.presses.size(), want_fights) << "only the map fights press";
    EXPECT_EQ(seen.PressesAt(Screen(kFightButton.x, kFightButton.y)), want_fights);
    EXPECT_EQ(seen.misplaced_samples, 0) << seen.first_misplaced;
    EXPECT_EQ(Form1->Timer1->Interval(), kArenaFirstInterval);
  });

  // The welcome notice, then one error box per cycle, never two at once.
  const auto& boxes = desktop.Boxes();
  ASSERT_EQ(boxes.size(), 1 + arena.size());
  EXPECT_EQ(boxes[0].kind, SimBox::Notice);
  for (size_t i = 0; i < arena.size(); ++i) {
    const SimBox& box = boxes[i + 1];
    SCOPED_TRACE("arena cycle at " + std::to_string(arena[i]) + " ms");
    EXPECT_EQ(box.kind, SimBox::Error);
    EXPECT_EQ(box.text, "'abc' is not a valid integer value.");
    EXPECT_EQ(box.opened_at, arena[i] + page_wait);
    EXPECT_EQ(box.closed_at, arena[i] + page_wait + kErrorOpen);
    if (i > 0) {
      EXPECT_GE(box.opened_at, boxes[i].closed_at) << "a box opened while another was open";
    }
  }
  EXPECT_EQ(most_boxes_open, 1u);
}

}  // namespace
}  // namespace rediv::testing
