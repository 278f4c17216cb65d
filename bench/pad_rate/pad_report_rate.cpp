// pad_report_rate.cpp - what the controller page shows of a pad changed every 8 ms, in the whole game.
//
// A measurement, not a test: it prints figures and is not run by ctest.
// Run: build/bench/pad_rate/pad_report_rate
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sdl_game/whole_game.h"

namespace wholegame {
namespace {

class PadRate : public WholeGame {};

// A thread of its own changes the virtual pad every 8 ms, as a 125 Hz pad
// would, while the game polls it every 10 ms; after a second and a half the script
// reads what the page shows (the same functions over the same polls at the
// same clock) and prints the range of it over four seconds.
TEST_P(PadRate, ReportRateShownForAPadChangedEvery8ms) {
  std::atomic<bool> running{true};
  std::thread driver([this, &running] {
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; running; ++i) {
      next += std::chrono::milliseconds(8);
      std::this_thread::sleep_until(next);
      // A new value each time, far enough from the last to read differently on 0..800.
      pad_.Axis(GetParam().leftX, static_cast<int16_t>((i % 64) * 1000 - 32000));
    }
  });
  struct Figures {
    int steps = 0;
    std::vector<int> rates;
    std::vector<DWORD> medians, spreads;
  };
  auto f = std::make_shared<Figures>();
  script_.Add({"the page's report rate over four seconds", nullptr, [f]() -> Outcome {
                 // The first second and a half fills the page's windows.
                 if (++f->steps > 75 && f->steps % 5 == 0) {
                   DWORD now = timeGetTime();
                   IntervalStats s = PollIntervals(padMeter.history, now, PAGE_RATE_WINDOW_MS);
                   f->rates.push_back(CountSampleChanges(padMeter.history, now, PAGE_RATE_WINDOW_MS));
                   f->medians.push_back(s.median);
                   f->spreads.push_back(s.most - s.least);
                 }
                 return f->steps >= 75 + 200 ? Done() : Outcome{Outcome::WAIT, "measuring"};
               }});
  script_.Add(gamescript::EscEndsTheGame());
  RunScript();
  running = false;
  driver.join();
  ASSERT_FALSE(f->rates.empty());
  auto range = [](auto v) {
    std::sort(v.begin(), v.end());
    return std::to_string(v.front()) + " / " + std::to_string(v[v.size() / 2]) + " / " + std::to_string(v.back());
  };
  std::printf("%s, pad changed every 8 ms, %zu readings of the page (min / median / max):\n"
              "  changes a second over the last second: %s\n  poll interval median, ms: %s\n"
              "  poll interval spread, ms: %s\n",
              GetParam().name, f->rates.size(), range(f->rates).c_str(), range(f->medians).c_str(),
              range(f->spreads).c_str());
}

INSTANTIATE_TEST_SUITE_P(Controllers, PadRate, testing::Values(GAMEPAD, JOYSTICK),
                         [](const testing::TestParamInfo<Controls>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wholegame
