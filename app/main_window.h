// main_window.h - the main window's procedure and the program's entry point.
#pragma once

#include <windows.h>

// Routes the main window's messages to the game, the display and the controller.
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

extern const char MAIN_WINDOW_CLASS[];
extern const char MAIN_WINDOW_TITLE[];
