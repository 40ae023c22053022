// Micro-benchmarks of the program's hot paths: the X/Y readout, which runs
// every 10 ms for the whole night, and the conversion of the settings' texts.
//
//   cmake --build build/linux --target rediv_bench && build/linux/rediv_bench
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/sim/desktop.h"
#include "shell/RedivBot.h"
#include "shell/Unit1.h"
#include "ui/exceptions.h"
#include "ui/sysutils.h"

namespace {

using rediv::platform::Point;
using rediv::platform::sim::SimDesktop;

constexpr const char* kSite = "http://127.0.0.1:8000";

// The simulated desktop logs every pointer query; the log is emptied this
// often so that its growth does not become part of the measurement.
constexpr int64_t kClearOpsEvery = 4096;

// Starts the whole program on a simulated desktop and runs body inside its
// main loop; the program ends when body returns.
void InProgram(const std::function<void(SimDesktop&)>& body) {
  SimDesktop desktop;
  desktop.on_box = [](rediv::platform::sim::SimBox& box) { box.Ok(); };
  desktop.on_main_loop = [&] { body(desktop); };
  rediv::RedivBot(desktop, kSite);
}

// A closed path over the browser pane on which every step changes both
// coordinates, so that each sample redraws both readout labels.
std::array<Point, 64> PointerPath(Point origin) {
  std::array<Point, 64> path{};
  for (size_t i = 0; i < path.size(); ++i) {
    const int k = static_cast<int>(i);
    path[i] = {origin.x + 100 + 7 * k, origin.y + 80 + 5 * (k % 32) + (k >= 32 ? 3 : 0)};
  }
  return path;
}

void ReportRedraws(benchmark::State& state, SimDesktop& desktop, int before_x, int before_y) {
  const int redraws = desktop.Control("Label1").label_updates - before_x +
                      desktop.Control("Label2").label_updates - before_y;
  state.counters["redraws/tick"] = benchmark::Counter(redraws, benchmark::Counter::kAvgIterations);
}

// Samples the readout with the pointer still or moving along a path;
// `sample` makes one sample.
template <class Sample>
void SampleReadout(benchmark::State& state, bool moving, Sample sample) {
  InProgram([&](SimDesktop& desktop) {
    const auto path = PointerPath(desktop.ClientOrigin());
    desktop.MoveUserPointer(path[0]);
    const int before_x = desktop.Control("Label1").label_updates;
    const int before_y = desktop.Control("Label2").label_updates;
    int64_t ticks = 0;
    for (auto _ : state) {
      if (moving) desktop.MoveUserPointer(path[static_cast<size_t>(ticks) % path.size()]);
      sample(desktop);
      if (++ticks % kClearOpsEvery == 0) desktop.ClearOps();
    }
    ReportRedraws(state, desktop, before_x, before_y);
  });
}

// One readout sample, TForm1::Timer2Timer called directly.
void BM_ReadoutTick(benchmark::State& state, bool moving) {
  SampleReadout(state, moving, [](SimDesktop&) { rediv::Form1->Timer2Timer(); });
}
BENCHMARK_CAPTURE(BM_ReadoutTick, still_pointer, false);
BENCHMARK_CAPTURE(BM_ReadoutTick, moving_pointer, true);

// The same sample as the program's loop delivers it: 10 ms of simulated time,
// through the desktop's timer, the widget layer's timer and its error guard.
// No activity is ticked, so the other timers' ticks (once a second and less)
// return at once.
void BM_ReadoutTimer(benchmark::State& state, bool moving) {
  SampleReadout(state, moving, [](SimDesktop& desktop) { desktop.Advance(10); });
}
BENCHMARK_CAPTURE(BM_ReadoutTimer, still_pointer, false);
BENCHMARK_CAPTURE(BM_ReadoutTimer, moving_pointer, true);

void BM_StrToInt(benchmark::State& state, const char* input) {
  const std::string text = input;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rediv::ui::StrToInt(text));
  }
}
BENCHMARK_CAPTURE(BM_StrToInt, zero, "0");
BENCHMARK_CAPTURE(BM_StrToInt, blanks_and_decimal, "  1234");
BENCHMARK_CAPTURE(BM_StrToInt, hex_max, "$7FFFFFFF");

// A text that does not convert: the error is raised and caught each time.
void BM_StrToIntInvalid(benchmark::State& state, const char* input) {
  const std::string text = input;
  int64_t raised = 0;
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(rediv::ui::StrToInt(text));
    } catch (const rediv::ui::EConvertError& error) {
      benchmark::DoNotOptimize(error.what());
      ++raised;
    }
  }
  if (raised != state.iterations()) state.SkipWithError("the invalid text converted");
}
BENCHMARK_CAPTURE(BM_StrToIntInvalid, letters_after_digits, "12ab");

}  // namespace

BENCHMARK_MAIN();
