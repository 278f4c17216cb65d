// layer_fixture.h - a test fixture that runs the Win32 layer on a fresh fake back-end.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "backend/fake/fake_backend.h"
#include "layer.h"

class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UseBackend(&fake);
    platform::ResetUserState();
  }
  void TearDown() override {
    platform::ResetUserState();
    platform::UseBackend(nullptr);
  }

  // Takes every waiting message without dispatching it.
  std::vector<MSG> Drain() {
    std::vector<MSG> out;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) out.push_back(m);
    return out;
  }
  // Takes and dispatches every waiting message; returns how many; stops at WM_QUIT.
  int Pump(bool* quit = nullptr, int* exitCode = nullptr) {
    int n = 0;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        if (quit) *quit = true;
        if (exitCode) *exitCode = static_cast<int>(m.wParam);
        break;
      }
      TranslateMessage(&m);
      DispatchMessageA(&m);
      ++n;
    }
    return n;
  }
  // Moves the clock in steps of 1 ms, dispatching what comes due, as a
  // running message loop would.
  void Run(int ms, bool* quit = nullptr) {
    for (int i = 0; i < ms; ++i) {
      fake.Advance(1);
      Pump(quit);
    }
  }

  // A plain top-level window of its own class, whose procedure does only
  // default processing; null when it could not be made.
  static LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
  static HWND MakePlainWindow(const char* className) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = className;
    if (RegisterClassExA(&wc) == 0) return nullptr;
    return CreateWindowExA(0, className, "Korvane", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  }

  backend::FakeBackend fake;
};
