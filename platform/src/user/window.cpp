// window.cpp - window classes, windows, default processing and sent messages.
#include <windows.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "layer.h"
#include "names.h"
#include "user_internal.h"

namespace platform {
namespace {

// Registered classes and live windows sit in two tables, and a message is delivered by calling the
// window's procedure directly on the sender's stack. CreateWindowExA finds the class, files a
// record under a new handle and only then sends the creation messages; DestroyWindow sends its
// teardown messages before it erases that record. Procedures may call back into these functions in
// the middle of a send, so the state is set before sending and creation looks its handle up again
// afterwards.
struct ClassRecord {
  WNDCLASSEXA wc;
  std::string name;
};

// Never destroyed, as all the layer's state (see layer.h).
std::vector<ClassRecord>& Classes() {
  static auto* const c = new std::vector<ClassRecord>;
  return *c;
}
std::map<HWND, std::unique_ptr<Window>>& Windows() {
  static auto* const w = new std::map<HWND, std::unique_ptr<Window>>;
  return *w;
}
// Rises by 4 per window (0x10010, 0x10014, ...) and is not put back by ResetWindows, so a handle
// kept from before a reset does not match a newer window.
uintptr_t gNextHandle = 0x10010;

ClassRecord* FindClass(const char* name) {
  if (!name) return nullptr;
  for (auto& c : Classes())
    if (SameName(c.name.c_str(), name)) return &c;
  return nullptr;
}

}  // namespace

Window* FindWindowRecord(HWND window) {
  auto it = Windows().find(window);
  return it == Windows().end() ? nullptr : it->second.get();
}

HWND InputWindow() {
  // The map is ordered by handle and handles grow, so the first match is the oldest window not yet
  // being destroyed.
  for (auto& [handle, w] : Windows())
    if (!w->destroying) return handle;
  return nullptr;
}

void ResetWindows() {
  backend::Backend* b = CurrentBackend();
  // No messages are sent here: the records go without their procedures hearing of it.
  for (auto& [handle, w] : Windows()) {
    if (w->backendWindow && b) b->DestroyWindow();
    LiveAdd(Live::WINDOW, -1);
  }
  Windows().clear();
  Classes().clear();
}

}  // namespace platform

using platform::FindWindowRecord;
using platform::Window;

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpfnWndProc || !wc->lpszClassName ||
      IS_INTRESOURCE(wc->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (platform::FindClass(wc->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  platform::Classes().push_back({*wc, wc->lpszClassName});
  platform::Classes().back().wc.lpszClassName = nullptr;  // the caller's string may go away
  // The size is read after the push, so the first class gets 0xC001.
  return static_cast<ATOM>(0xC000 + platform::Classes().size());
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  platform::ClassRecord* cls = platform::FindClass(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  std::string why;
  backend::Backend* b = platform::OpenBackend(&why);
  if (!b) {
    platform::SetLastErrorText(ERROR_DEVICE_NOT_CONNECTED, why);
    return nullptr;
  }
  // A top-level window is the back-end's one window; the game never has more.
  bool ownsBackendWindow = !parent && platform::InputWindow() == nullptr;
  if (ownsBackendWindow && !b->CreateWindow(title ? title : "")) {
    SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    return nullptr;
  }

  HWND handle = reinterpret_cast<HWND>(platform::gNextHandle);
  platform::gNextHandle += 4;
  auto rec = std::make_unique<Window>();
  // All that is needed from cls is copied before the first message: a procedure that registers
  // another class can grow the vector and leave cls dangling.
  rec->proc = cls->wc.lpfnWndProc;
  rec->className = cls->name;
  rec->title = title ? title : "";
  rec->style = style;
  rec->backendWindow = ownsBackendWindow;
  // Must come before WM_NCCREATE, since SendMessageA finds the procedure through this table and
  // answers 0 for an unknown handle, which would count as a refusal.
  platform::Windows()[handle] = std::move(rec);
  platform::LiveAdd(platform::Live::WINDOW, 1);

  CREATESTRUCTA cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = title;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  LPARAM lp = reinterpret_cast<LPARAM>(&cs);
  // WM_NCCREATE refuses with 0 and WM_CREATE with -1; after the first refusal WM_CREATE is not
  // sent at all.
  if (!SendMessageA(handle, WM_NCCREATE, 0, lp) || SendMessageA(handle, WM_CREATE, 0, lp) == -1) {
    // The procedure may already have destroyed the window, so the record is looked up afresh. The
    // mark makes DestroyWindow skip WM_DESTROY.
    if (Window* w = FindWindowRecord(handle)) w->refused = true;
    DestroyWindow(handle);
    return nullptr;
  }
  if (!IsWindow(handle)) return nullptr;  // destroyed from inside WM_CREATE
  if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
  return handle;
}

BOOL IsWindow(HWND window) { return FindWindowRecord(window) != nullptr; }

BOOL DestroyWindow(HWND window) {
  Window* w = FindWindowRecord(window);
  // A nested call, say from WM_DESTROY, returns FALSE here instead of erasing the record the outer
  // call is still using.
  if (!w || w->destroying) return FALSE;
  w->destroying = true;
  if (w->visible) ShowWindow(window, SW_HIDE);
  if (!w->refused) SendMessageA(window, WM_DESTROY, 0, 0);
  SendMessageA(window, WM_NCDESTROY, 0, 0);
  // Runs after the last message, so timers set and messages posted during teardown are dropped
  // too.
  platform::KillWindowTimers(window);
  platform::DropWindowMessages(window);
  if (w->backendWindow) {
    if (backend::Backend* b = platform::CurrentBackend()) b->DestroyWindow();
  }
  platform::Windows().erase(window);
  platform::LiveAdd(platform::Live::WINDOW, -1);
  return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  bool was = w->visible;
  bool show = command != SW_HIDE;
  // Messages go out only on a real change; showing a visible window just returns TRUE, its earlier
  // state.
  if (show != was) {
    w->visible = show;
    if (show)
      w->style |= WS_VISIBLE;
    else
      w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (w->backendWindow) {
      if (backend::Backend* b = platform::CurrentBackend()) b->ShowWindow(show);
    }
    SendMessageA(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // A window that covers the desktop has the pointer over it as soon as it
    // shows; Windows asks it for its cursor then.
    if (show) SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELONG(HTCLIENT, WM_MOUSEMOVE));
  }
  return was ? TRUE : FALSE;
}

// The layer keeps no update regions: every frame is presented whole through
// DirectDraw, so there is never anything to paint here.
BOOL UpdateWindow(HWND window) { return IsWindow(window); }

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindowRecord(window);
  if (!w || !w->proc) return 0;
  return w->proc(window, message, wParam, lParam);
}

// Closing is a chain: Alt+F4 becomes WM_SYSCOMMAND, then WM_CLOSE, then DestroyWindow. Both
// messages pass through the window's procedure, which can stop the close by not handing them on.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 is the keyboard's way of asking the window to close.
      if (wParam == VK_F4 && (lParam & (LPARAM{1} << KF_ALTDOWN_BIT)))
        SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are masked off before comparing, so 0xF063 still counts
      // as SC_CLOSE (0xF060).
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    default:
      return 0;
  }
}
