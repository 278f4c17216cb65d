// system.cpp - screen metrics, cursor, module handle, clocks, debugger output.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "layer.h"
#include "user_internal.h"

namespace {
struct ModuleTag {
  int unused;
} gModule;
DWORD gLastError = 0;
bool gCursorHidden = false;
}  // namespace

namespace platform {
void ResetSystem() {
  gLastError = 0;
  gCursorHidden = false;
}
}  // namespace platform

int GetSystemMetrics(int index) {
  backend::Backend* b = platform::OpenBackend();
  if (!b) return 0;
  int w = 0, h = 0;
  b->DesktopSize(&w, &h);
  switch (index) {
    case SM_CXSCREEN:
      return w;
    case SM_CYSCREEN:
      return h;
    default:
      return 0;
  }
}

// There is only one cursor shape, the system's arrow; NULL hides it.
HCURSOR SetCursor(HCURSOR cursor) {
  static struct HICON__ arrow;
  HCURSOR previous = gCursorHidden ? nullptr : &arrow;
  gCursorHidden = cursor == nullptr;
  if (backend::Backend* b = platform::OpenBackend()) b->ShowCursor(!gCursorHidden);
  return previous;
}

HMODULE GetModuleHandleA(LPCSTR name) {
  if (name) return nullptr;
  return reinterpret_cast<HMODULE>(&gModule);
}

DWORD GetTickCount(void) { return platform::NowMs(); }
DWORD timeGetTime(void) { return platform::NowMs(); }

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}

int lstrlenA(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

DWORD GetLastError(void) { return gLastError; }
void SetLastError(DWORD code) { gLastError = code; }
