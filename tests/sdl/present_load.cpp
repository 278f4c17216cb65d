// present_load.cpp - presents a moving 640x480 picture at the display's rate, to measure a presentation path.
//
// Usage: sdl_present_load [seconds]   (KORVANE_RENDERER picks the path, as in the game)
// Prints frames shown and the time spent in Present (the picture's drawing
// is not counted); run it under
// /usr/bin/time -v for CPU time and peak memory.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "backend/sdl/sdl_backend.h"

namespace {

uint64_t CpuMicros() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000 + static_cast<uint64_t>(ts.tv_nsec) / 1000;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  backend::SdlBackend sdl;
  std::string why;
  if (!sdl.Open(&why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  if (!sdl.CreateWindow("present load")) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  sdl.ShowWindow(true);
  sdl.ShowCursor(false);
  sdl.SetMode(640, 480);
  std::vector<uint32_t> picture(640 * 480);
  const uint64_t period = 1000000 / static_cast<uint64_t>(sdl.RefreshHz());
  const uint64_t start = sdl.NowMicros();
  const uint64_t end = start + static_cast<uint64_t>(seconds * 1e6);
  uint64_t next = start, presentMicros = 0, presentCpu = 0, frames = 0;
  bool closed = false;
  while (!closed && sdl.NowMicros() < end) {
    backend::Event e;
    while (sdl.PollEvent(&e)) closed = closed || e.type == backend::EventType::CLOSE_REQUEST;
    // Like the game: the whole picture redrawn each frame, white with a
    // sprite that moves every 4th frame and a counter that changes each second.
    std::fill(picture.begin(), picture.end(), 0x00FFFFFFu);
    const int sx = static_cast<int>(frames / 4 % 576);
    for (int y = 200; y < 264; ++y) std::fill_n(&picture[static_cast<size_t>(y) * 640 + sx], 64, 0x000000FFu);
    for (int y = 8; y < 24; ++y)
      std::fill_n(&picture[static_cast<size_t>(y) * 640 + 8], 32, static_cast<uint32_t>(frames / 60) * 0x00102030u);
    uint64_t before = sdl.NowMicros(), cpuBefore = CpuMicros();
    sdl.Present(picture.data(), 640, 480, 640);
    presentMicros += sdl.NowMicros() - before;
    presentCpu += CpuMicros() - cpuBefore;
    ++frames;
    if (!sdl.PresentWaitsForRefresh()) {
      next += period;
      sdl.WaitUntil(next);
    }
  }
  int w = 0, h = 0;
  sdl.DesktopSize(&w, &h);
  std::printf("desktop %dx%d at %d Hz, vsync in present: %s\n", w, h, sdl.RefreshHz(),
              sdl.PresentWaitsForRefresh() ? "yes" : "no");
  const double n = frames ? static_cast<double>(frames) : 1.0;
  std::printf("%llu frames in %.1f s, Present %.3f ms a frame (%.3f ms of CPU)\n",
              static_cast<unsigned long long>(frames), (sdl.NowMicros() - start) / 1e6,
              presentMicros / 1000.0 / n, presentCpu / 1000.0 / n);
  return 0;
}
