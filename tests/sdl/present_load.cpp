// present_load.cpp - presents a moving 640x480 picture at the display's rate, to measure a presentation path.
//
// Usage: sdl_present_load [seconds]   (KORVANE_RENDERER picks the path, as in the game)
// Prints frames shown and the time spent in Present; run it under
// /usr/bin/time -v for CPU time and peak memory.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backend/sdl/sdl_backend.h"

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
  uint64_t next = start, presentMicros = 0, frames = 0;
  bool closed = false;
  while (!closed && sdl.NowMicros() < end) {
    backend::Event e;
    while (sdl.PollEvent(&e)) closed = closed || e.type == backend::EventType::CLOSE_REQUEST;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        picture[static_cast<size_t>(y) * 640 + x] =
            ((x + static_cast<int>(frames)) & 64) ? 0x00FFFFFFu : static_cast<uint32_t>(y) << 8;
    uint64_t before = sdl.NowMicros();
    sdl.Present(picture.data(), 640, 480, 640);
    presentMicros += sdl.NowMicros() - before;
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
  std::printf("%llu frames in %.1f s, Present %.3f ms a frame\n",
              static_cast<unsigned long long>(frames), (sdl.NowMicros() - start) / 1e6,
              frames ? presentMicros / 1000.0 / static_cast<double>(frames) : 0.0);
  return 0;
}
