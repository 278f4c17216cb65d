// system.cpp - screen metrics, cursor, module handle, clocks, debugger output.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "diagnostics.h"
#include "layer.h"
#include "user_internal.h"

namespace {
struct ModuleTag {
  int unused;
} gModule;
DWORD gLastError = 0;
bool gCursorHidden = false;
// What went wrong for the error the layer set last, when it knows more than
// the code says. Never destroyed, as all the layer's state (see layer.h).
std::string& ErrorText() {
  static auto* const text = new std::string;
  return *text;
}
DWORD gErrorTextCode = 0;
}  // namespace

namespace platform {
void ResetSystem() {
  gLastError = 0;
  gCursorHidden = false;
  gErrorTextCode = 0;
  ErrorText().clear();
}

void SetLastErrorText(DWORD code, const std::string& text) {
  gLastError = code;
  gErrorTextCode = code;
  ErrorText() = text;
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
  platform::WriteDiagnostic(text, std::strlen(text));
}

int lstrlenA(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

DWORD GetLastError(void) { return gLastError; }

DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, void*) {
  if (flags != (FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS) || !buffer || size == 0) return 0;
  std::string text;
  if (messageId == gErrorTextCode && !ErrorText().empty()) {
    text = ErrorText();
  } else {
    switch (messageId) {
      case 0: text = "The operation completed successfully."; break;
      case ERROR_INVALID_PARAMETER: text = "The parameter is incorrect."; break;
      case ERROR_DEVICE_NOT_CONNECTED: text = "The device is not connected."; break;
      case ERROR_INVALID_WINDOW_HANDLE: text = "Invalid window handle."; break;
      case ERROR_CANNOT_FIND_WND_CLASS: text = "Cannot find window class."; break;
      case ERROR_CLASS_ALREADY_EXISTS: text = "Class already exists."; break;
      default: return 0;
    }
  }
  text += "\r\n";  // as the system's texts end
  if (text.size() + 1 > size) return 0;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}
void SetLastError(DWORD code) { gLastError = code; }
