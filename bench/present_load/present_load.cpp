// present_load.cpp - drives the SDL back-end like the game's loop for a while, to measure its CPU time and wake-ups.
//
// Usage: sdl_present_load [seconds] [--pad] [--idle] [--whole] [--size WxH]
//   (KORVANE_RENDERER picks the presentation path, as in the game)
// Each refresh a picture of WxH (default 640x480) is presented: by default
// a sprite moves every 4th frame and a counter changes each second, each
// change handed over as its rectangles; with --idle nothing changes. With
// --pad an SDL virtual game controller is attached, opened and read every
// 10 ms, as the game polls it. With --whole each changed frame is handed
// over as "unknown changes", so the whole picture is sent. Waiting is done by WaitForInput up to the
// next poll or refresh. Prints the frames shown, the process's CPU use and
// its voluntary context switches per second (how often it slept and woke).
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backend/sdl/sdl_backend.h"

namespace {

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

void Fill(std::vector<uint32_t>& p, int pitch, backend::Rect r, uint32_t colour) {
  for (int y = r.top; y < r.bottom; ++y)
    std::fill_n(&p[static_cast<size_t>(y) * pitch + r.left], r.right - r.left, colour);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10.0;
  bool withPad = false, idle = false, whole = false;
  int width = 640, height = 480;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--pad") == 0) {
      withPad = true;
    } else if (std::strcmp(argv[i], "--idle") == 0) {
      idle = true;
    } else if (std::strcmp(argv[i], "--whole") == 0) {
      whole = true;
    } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 128 || height < 64) {
        std::fprintf(stderr, "bad size %s\n", argv[i]);
        return 2;
      }
    } else {
      seconds = std::atof(argv[i]);
    }
  }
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
  sdl.SetMode(width, height);

  int padId = -1;
  if (withPad) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "present load pad";
    if (SDL_JoystickAttachVirtualEx(&d) < 0 || sdl.PadCount() < 1 || (padId = sdl.PadOpen(0)) < 0) {
      std::fprintf(stderr, "no virtual pad: %s\n", SDL_GetError());
      return 1;
    }
  }

  std::vector<uint32_t> picture(static_cast<size_t>(width) * height, 0x00FFFFFFu);
  const uint64_t period = 1000000 / static_cast<uint64_t>(sdl.RefreshHz());
  const uint64_t pollPeriod = 10000;
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const uint64_t start = sdl.NowMicros();
  const uint64_t end = start + static_cast<uint64_t>(seconds * 1e6);
  uint64_t nextFrame = start, nextPoll = start + pollPeriod, frames = 0, polls = 0, failedPolls = 0;
  backend::Rect sprite{0, 200, 64, 264}, counter{8, 8, 40, 24};
  sdl.Present(picture.data(), width, height, width, nullptr, -1);
  bool closed = false;
  while (!closed && sdl.NowMicros() < end) {
    backend::Event e;
    while (sdl.PollEvent(&e)) closed = closed || e.type == backend::EventType::CLOSE_REQUEST;
    uint64_t now = sdl.NowMicros();
    if (padId >= 0 && now >= nextPoll) {
      backend::PadSample s;
      if (sdl.PadRead(padId, &s)) ++polls; else ++failedPolls;
      nextPoll += pollPeriod;
      if (nextPoll <= now) nextPoll = now + pollPeriod;
    }
    if (now >= nextFrame) {
      backend::Rect changed[4];
      int count = 0;
      if (!idle) {
        if (frames % 4 == 0) {
          changed[count++] = sprite;
          Fill(picture, width, sprite, 0x00FFFFFFu);
          int x = static_cast<int>(frames / 4 % static_cast<uint64_t>(width - 64));
          sprite = backend::Rect{x, 200, x + 64, 264};
          Fill(picture, width, sprite, 0x000000FFu);
          changed[count++] = sprite;
        }
        if (frames % 60 == 0) {
          Fill(picture, width, counter, static_cast<uint32_t>(frames / 60) * 0x00102030u);
          changed[count++] = counter;
        }
      }
      sdl.Present(picture.data(), width, height, width, changed, whole && count > 0 ? -1 : count);
      ++frames;
      nextFrame += period;
      if (nextFrame <= now) nextFrame = now + period;
    }
    uint64_t wake = nextFrame;
    if (padId >= 0) wake = std::min(wake, nextPoll);
    if (sdl.PresentWaitsForRefresh() && wake == nextFrame) continue;
    sdl.WaitForInput(wake);
  }
  const double elapsed = (sdl.NowMicros() - start) / 1e6;
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  const double cpu = Seconds(after.ru_utime) + Seconds(after.ru_stime) - Seconds(before.ru_utime) -
                     Seconds(before.ru_stime);
  int w = 0, h = 0;
  sdl.DesktopSize(&w, &h);
  std::printf("desktop %dx%d at %d Hz, picture %dx%d, vsync in present: %s, pad: %s\n", w, h,
              sdl.RefreshHz(), width, height, sdl.PresentWaitsForRefresh() ? "yes" : "no",
              withPad ? "yes" : "no");
  std::printf("%llu frames and %llu pad reads (%llu failed) in %.1f s: %.2f %% of a core, %.0f wake-ups a second\n",
              static_cast<unsigned long long>(frames), static_cast<unsigned long long>(polls),
              static_cast<unsigned long long>(failedPolls), elapsed, 100.0 * cpu / elapsed,
              static_cast<double>(after.ru_nvcsw - before.ru_nvcsw) / elapsed);
  return 0;
}
