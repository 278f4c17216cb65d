// user_internal.h - what the window, message and timer files share inside the layer.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

struct Window {
  WNDPROC proc = nullptr;
  std::string className;
  std::string title;
  DWORD style = 0;
  bool visible = false;
  bool destroying = false;
  bool refused = false;        // its creation was refused: it only ever gets WM_NCDESTROY
  bool backendWindow = false;  // this window owns the back-end's window
};

// The live window behind a handle, or null.
Window* FindWindowRecord(HWND window);
// The first top-level window alive, which receives input and close requests.
HWND InputWindow();
// Stops every timer of a window that is being destroyed.
void KillWindowTimers(HWND window);
// Drops queued messages addressed to a window that is being destroyed.
void DropWindowMessages(HWND window);
// Sets the last error, with the text FormatMessageA gives for it.
void SetLastErrorText(DWORD code, const std::string& text);
// Milliseconds on the layer's clock.
DWORD NowMs();

// Parts of ResetUserState (layer.h).
void ResetWindows();
void ResetMessages();
void ResetSystem();

}  // namespace platform
