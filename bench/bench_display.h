// bench_display.h - the game's display on a fresh fake back-end, as the frame benchmarks start it.
#pragma once

#include <benchmark/benchmark.h>
#include <windows.h>

#include "backend/fake/fake_backend.h"
#include "display.h"
#include "game.h"
#include "layer.h"

namespace benchdisplay {

inline LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// Puts the layer on fake (frames not captured), makes the main window, the
// slot tables and the display. False, with the benchmark marked as failed,
// when the display cannot be set up.
inline bool StartDisplay(backend::FakeBackend* fake, benchmark::State& state) {
  fake->SetCapture(false);
  platform::UseBackend(fake);
  platform::ResetUserState();
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "Bench";
  RegisterClassExA(&wc);
  mainWindow = CreateWindowExA(0, "Bench", "Korvane", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  FillSlotTables();
  if (!InitDisplay()) {
    state.SkipWithError("no display");
    return false;
  }
  return true;
}

}  // namespace benchdisplay
