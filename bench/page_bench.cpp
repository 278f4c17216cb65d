// page_bench.cpp - one whole frame of each overlay page (default, controller page, stick view) on the fake back-end, side by side.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cmath>

#include "backend/fake/fake_backend.h"
#include "bench_display.h"
#include "controller.h"
#include "display.h"
#include "game.h"
#include "layer.h"
#include "render.h"
#include "stick_view.h"

namespace {

// state.range(0): 0 the default frame, 1 the controller page, 2 the stick
// view. The pad meter holds a full ring of polls round a circle and the
// stick view a reach in every direction, so that every page draws all it can.
void BM_PageFrame(benchmark::State& state) {
  backend::FakeBackend fake;
  if (!benchdisplay::StartDisplay(&fake, state)) return;
  controllerInput.SetSensitivity(100);
  game.leftTargetSlot = 1;
  game.rightTargetSlot = 2;
  game.score = 12;
  game.controllerPage = state.range(0) == 1;
  game.stickView = state.range(0) == 2;
  ResetPadMeter(&padMeter);
  DWORD now = timeGetTime();
  for (int i = 0; i < POLL_HISTORY_SIZE; ++i) {
    DIJOYSTATE2 s = RestingSample();
    double a = i * 2 * 3.14159265358979 / 180;
    s.lX = static_cast<LONG>(400 + 360 * std::cos(a));
    s.lY = static_cast<LONG>(1000 - 900 * std::sin(a));
    s.lZ = 400;
    s.lRz = 1000;
    PollNote note = {now - static_cast<DWORD>(10 * (POLL_HISTORY_SIZE - i)), true, &s, {0, 0}, {false, false},
                     {false, false}};
    MeterPoll(&padMeter, note);
  }
  stickView = StickView{};
  stickView.open = true;
  stickView.reach[0] = MeasureReach(padMeter.history, SIDE_LEFT, now, STICK_TRACE_MS);
  for (int i = 0; i < 10; ++i) RenderFrame();  // warm the glyph caches
  for (auto _ : state) RenderFrame();
  ReleaseDisplay();
  stickView = StickView{};
  game = GameState{};
  platform::ResetUserState();
  platform::UseBackend(nullptr);
}
BENCHMARK(BM_PageFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
