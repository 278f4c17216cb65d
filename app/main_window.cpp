// main_window.cpp - the entry point, the main window and the message loop.
#include "main_window.h"

#include <cstdio>

#include "controller.h"
#include "display.h"
#include "force_test.h"
#include "game.h"
#include "pad_list.h"
#include "render.h"
#include "stick_view.h"

const char MAIN_WINDOW_CLASS[] = "KorvaneOfPelstrom";
const char MAIN_WINDOW_TITLE[] = "Korvane";

namespace {

const UINT POLL_PERIOD_MS = 10;
const int SENSITIVITY = 100;  // zones over raw 1000..1800 of the vertical axes

// One poll: the sample into the record and the game, then what the
// controller page measures, the strike timing among it.
void PollController() {
  DWORD now = timeGetTime();
  bool leftWas = game.leftStriking, rightWas = game.rightStriking;
  int32_t leftSlot = game.leftMalletSlot, rightSlot = game.rightMalletSlot;
  bool read = controllerInput.ReadState(&controllerState, &controllerSample);
  ApplyControllerState(controllerState);
  // A strike began here if the side strikes now and either did not before
  // or its mallet moved, which ends the strike before.
  PollNote note = {now,
                   read,
                   &controllerSample,
                   {controllerState.leftZone, controllerState.rightZone},
                   {controllerState.leftButton != 0, controllerState.rightButton != 0},
                   {game.leftStriking && (!leftWas || game.leftMalletSlot != leftSlot),
                    game.rightStriking && (!rightWas || game.rightMalletSlot != rightSlot)}};
  MeterPoll(&padMeter, note);
  StickViewPoll();
  TickForceTest(&forceTest, now);
}

// The controller page's keys: F2 plays with the next controller, F3 plays
// the force-feedback test on the one in use. While the page is up its list
// of controllers is taken again every second.
void PageKeys(HWND window, WPARAM key, bool pageWas) {
  if (game.controllerPage && key == VK_F2) {
    StopForceTest(&forceTest);
    MoveToNextController(&controllerInput, window, POLL_PERIOD_MS);
  } else if (game.controllerPage && key == VK_F3) {
    StartForceTest(&forceTest, controllerInput.device, timeGetTime());
  }
  if (game.controllerPage && !pageWas) {
    RefreshPadList(&padList);
    SetTimer(window, TIMER_PAD_LIST, PAD_LIST_PERIOD_MS, nullptr);
  } else if (!game.controllerPage && pageWas) {
    KillTimer(window, TIMER_PAD_LIST);
  }
}

}  // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      controllerInput.Create(window, POLL_PERIOD_MS);
      controllerInput.SetSensitivity(SENSITIVITY);
      StartTargetTimers(window);
      break;
    case WM_DESTROY:
      StopForceTest(&forceTest);
      ReleaseDisplay();
      PostQuitMessage(0);
      return 0;
    case WM_SETCURSOR:
      SetCursor(nullptr);
      break;
    case WM_KEYDOWN: {
      bool pageWas = game.controllerPage;
      HandleKeyDown(wParam);
      PageKeys(window, wParam, pageWas);
      return 0;
    }
    case WM_TIMER:
      if (wParam == TIMER_PAD_LIST) RefreshPadList(&padList);
      HandleTimer(wParam);
      break;
    case WM_CONTROLLER_POLL:
      PollController();
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  FillSlotTables();

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(WNDCLASSEXA);
  wc.style = CS_CLASSDC;
  wc.lpfnWndProc = MainWindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = MAIN_WINDOW_CLASS;
  RegisterClassExA(&wc);

  mainWindow = CreateWindowExA(0, MAIN_WINDOW_CLASS, MAIN_WINDOW_TITLE, WS_POPUP | WS_MAXIMIZE, 0, 0,
                               GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                               nullptr, instance, nullptr);
  // Without a window or a display there is nothing to play on: say why and
  // fail, rather than ending silently as if the player had quit.
  if (!mainWindow) {
    DWORD error = GetLastError();
    char why[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, why,
                                  sizeof(why), nullptr);
    while (length > 0 && (why[length - 1] == '\r' || why[length - 1] == '\n' || why[length - 1] == ' '))
      why[--length] = '\0';
    if (length > 0)
      std::fprintf(stderr, "korvane: cannot create the main window: %s\n", why);
    else
      std::fprintf(stderr, "korvane: cannot create the main window (error %lu)\n", static_cast<unsigned long>(error));
    return 1;
  }
  if (!InitDisplay()) {
    std::fprintf(stderr, "korvane: cannot set up the 640x480x32 display\n");
    return 1;
  }
  ShowWindow(mainWindow, showCommand);
  UpdateWindow(mainWindow);

  MSG msg;
  for (;;) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else {
      RenderFrame();
    }
  }
}
