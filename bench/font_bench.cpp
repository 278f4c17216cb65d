// font_bench.cpp - cost of the overlay's text per frame: ten 12-pixel rows and the 56-pixel score.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "font/font.h"

namespace {

const char* const ROWS[10] = {
    "Rate:  60.00 fps",           "Left   X:      0, Y:      0", "Right  X:      0, Y:      0",
    "Left State   X: Left, Y: Up", "Right State  X: Left, Y: Up", "Left Button Down    = No",
    "Right Button Down   = No",   "Select Button Down  = No",   "Start Button Down   = No", "0"};

int Draw(platform::font::SizedFace* face, std::vector<uint32_t>& frame, int x, int y, const char* text, uint32_t rgb) {
  return platform::font::DrawText(face, frame.data(), 640, 480, 640, x, y, text, static_cast<int>(std::strlen(text)), rgb);
}

// What the overlay asks of the font module each frame, after the first:
// look up the small face, draw the rows, look up the large one, draw the score.
void BM_OverlayFrame(benchmark::State& state) {
  std::vector<uint32_t> frame(640 * 480, 0xFFFFFF);
  for (auto _ : state) {
    platform::font::SizedFace* small = platform::font::GetFace("Tahoma", 12, 0, false);
    int advance = 0;
    for (int i = 0; i < 10; ++i) advance += Draw(small, frame, 5, 5 + 15 * i, ROWS[i], 0x000000);
    platform::font::SizedFace* large = platform::font::GetFace("Tahoma", 56, 0, false);
    advance += Draw(large, frame, 310, 225, "123", 0xFF0000);
    benchmark::DoNotOptimize(advance);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OverlayFrame);

// The lookup alone, which the game repeats twice a frame.
void BM_CachedFaceLookup(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::font::GetFace("Tahoma", 12, 0, false));
    benchmark::DoNotOptimize(platform::font::GetFace("Tahoma", 56, 0, false));
  }
}
BENCHMARK(BM_CachedFaceLookup);

// The first use of a font: a fontconfig match, a new size of the already open
// file and the rendering of one row's glyphs. Each iteration asks for a weight
// never asked for before (every weight is its own key), at the overlay's size.
void BM_FirstUseOfAFont(benchmark::State& state) {
  static int weight = 1;
  std::vector<uint32_t> frame(640 * 480, 0xFFFFFF);
  for (auto _ : state) {
    platform::font::SizedFace* face = platform::font::GetFace("Tahoma", 12, weight++, false);
    benchmark::DoNotOptimize(Draw(face, frame, 5, 5, ROWS[1], 0));
  }
}
// 100 iterations a run keeps a dozen repetitions within the 1000 weights.
BENCHMARK(BM_FirstUseOfAFont)->Iterations(100);

}  // namespace
