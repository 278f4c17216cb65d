// game_fixture.h - the game's own main window, display and loop on the fake back-end, with fake pads.
#pragma once

#include <windows.h>

#include <cstdio>

#include "controller.h"
#include "display.h"
#include "game.h"
#include "main_window.h"
#include "render.h"
#include "support/display_fixture.h"
#include "support/game_state.h"

class GameTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ResetGameGlobals();
  }
  void TearDown() override {
    controllerInput.Release();
    notifyWindow = nullptr;
    DisplayTest::TearDown();
  }

  // A pad the fake back-end offers from now on; add it before Start so that
  // window creation opens it.
  int AddPad(const char* name, bool gamepad = true) {
    backend::PadInfo info;
    std::snprintf(info.name, sizeof(info.name), "%s", name);
    for (int i = 0; i < 16; ++i) info.guid[i] = static_cast<uint8_t>(0x40 + i);
    info.isGamepad = gamepad;
    return gamepad ? fake.AddPad(info, backend::PAD_AXIS_COUNT, backend::PAD_BUTTON_COUNT, 0)
                   : fake.AddPad(info, backend::PAD_MAX_AXES, backend::PAD_MAX_BUTTONS, backend::PAD_MAX_HATS);
  }

  // Creates the main window with the game's own procedure, which opens the
  // controller and starts the timers, and sets up the display, as WinMain does.
  void Start() {
    CreateMainWindow();
    ASSERT_TRUE(InitDisplay());
  }
  // The main window alone, without a display. It takes the place of the
  // plain window DisplayTest made, which would otherwise get the keys.
  void CreateMainWindow() {
    if (mainWindow) DestroyWindow(mainWindow);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_CLASSDC;
    wc.lpfnWndProc = MainWindowProc;
    wc.lpszClassName = MAIN_WINDOW_CLASS;
    ASSERT_NE(RegisterClassExA(&wc), 0);
    mainWindow = CreateWindowExA(0, MAIN_WINDOW_CLASS, MAIN_WINDOW_TITLE, WS_POPUP | WS_MAXIMIZE, 0, 0, 640, 480,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mainWindow, nullptr);
  }

  // The game's loop for ms on the fake clock: a message when one waits, a
  // frame otherwise; the frames' flips move the clock on.
  void Play(DWORD ms) {
    DWORD start = timeGetTime();
    MSG m;
    while (timeGetTime() - start < ms) {
      if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) return;
        TranslateMessage(&m);
        DispatchMessageA(&m);
      } else {
        RenderFrame();
      }
    }
  }

  // Sends a key-down to the main window, as a key press does.
  void Key(int vk) { SendMessageA(mainWindow, WM_KEYDOWN, static_cast<WPARAM>(vk), 0); }

  // Keeps the rate row as it is in the frames that follow.
  void HoldRate() { frameRate.lastUpdate = GetTickCount(); }
};
