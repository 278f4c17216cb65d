// render_bench.cpp - one whole frame (fill, four sprites, overlay text, flip) on the fake back-end.
#include <benchmark/benchmark.h>
#include <windows.h>

#include "backend/fake/fake_backend.h"
#include "bench_display.h"
#include "display.h"
#include "game.h"
#include "layer.h"
#include "render.h"

namespace {

// state.range(0): 0 draws the same frame every time (what the game does
// between changes), 1 changes the score and the mallet every frame.
void BM_RenderFrame(benchmark::State& state) {
  backend::FakeBackend fake;
  if (!benchdisplay::StartDisplay(&fake, state)) return;
  game.leftTargetSlot = 1;
  game.rightTargetSlot = 2;
  game.leftStriking = true;
  game.leftMalletSlot = 1;
  game.score = 1234;
  for (int i = 0; i < 10; ++i) RenderFrame();  // warm the glyph caches
  bool changing = state.range(0) != 0;
  for (auto _ : state) {
    if (changing) {
      game.score += 1;
      game.rightMalletSlot = game.score % 3;
    }
    RenderFrame();
  }
  ReleaseDisplay();
  platform::ResetUserState();
  platform::UseBackend(nullptr);
}
BENCHMARK(BM_RenderFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
