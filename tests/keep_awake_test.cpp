// The desktop is kept awake while at least one activity is ticked, and let go
// when all are clear or the program ends.
#include <ostream>
#include <string>
#include <vector>

#include "shell/cycle_state.h"
#include "program_fixture.h"

namespace rediv::testing {
namespace {

struct Step {
  const char* box;          // toggled by the user
  std::vector<bool> calls;  // every keep_awake call so far
};
struct AwakeCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<bool> at_end;  // the calls once the program has ended
};
void PrintTo(const AwakeCase& c, std::ostream* os) { *os << c.name; }

class KeepAwakeTest : public ProgramTest, public ::testing::WithParamInterface<AwakeCase> {};

TEST_P(KeepAwakeTest, AwakeWhileAnyActivityIsTickedAndLetGoAtTheEnd) {
  const AwakeCase& c = GetParam();
  Run([&] {
    EXPECT_TRUE(desktop.keep_awake_calls.empty()) << "nothing is ticked at the start";
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      C(step.box).Click();
      EXPECT_EQ(desktop.keep_awake_calls, step.calls) << "after step " << i << " (" << step.box << ")";
      desktop.Advance(25000);  // the activities' turns come and go meanwhile
    }
  });
  EXPECT_EQ(desktop.keep_awake_calls, c.at_end);
}

INSTANTIATE_TEST_SUITE_P(
    KeepAwake, KeepAwakeTest,
    ::testing::Values(
        AwakeCase{"NeverTicked", {}, {}},
        AwakeCase{"OneOnAndOff", {{"CheckBox1", {true}}, {"CheckBox1", {true, false}}}, {true, false}},
        AwakeCase{"TwoOverlapping",
                  {{"CheckBox2", {true}}, {"CheckBox3", {true}}, {"CheckBox2", {true}}, {"CheckBox3", {true, false}}},
                  {true, false}},
        AwakeCase{"AllThreeThenAgain",
                  {{"CheckBox3", {true}},
                   {"CheckBox1", {true}},
                   {"CheckBox3", {true}},
                   {"CheckBox2", {true}},
                   {"CheckBox1", {true}},
                   {"CheckBox2", {true, false}},
                   {"CheckBox2", {true, false, true}}},
                  {true, false, true, false}},
        AwakeCase{"TickedAtTheEnd", {{"CheckBox2", {true}}, {"CheckBox1", {true}}}, {true, false}}),
    [](const auto& p) { return std::string(p.param.name); });

using KeepAwakeBoxTest = ProgramTest;

TEST_F(KeepAwakeBoxTest, TheWalkerStillStartsWithItsBox) {
  Run([&] {
    szlugstron = 7;
    C("CheckBox3").Click();
    EXPECT_TRUE(desktop.KeptAwake());
    EXPECT_TRUE(Form1->Timer5->Enabled());
    EXPECT_EQ(Form1->Timer5->Interval(), 20000u);
    EXPECT_EQ(szlugstron, 1);
  });
}

}  // namespace
}  // namespace rediv::testing
