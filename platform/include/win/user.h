/* win/user.h - windows, classes, messages, timers and keys (user32). */
#pragma once

#include "types.h"

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

/* Window messages. */
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
#define WM_SETCURSOR 0x0020
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_USER 0x0400

#define SC_CLOSE 0xF060
#define HTCLIENT 1
#define WM_MOUSEMOVE 0x0200

/* Key-message lParam bits. */
#define KF_ALTDOWN_BIT 29 /* the context code: Alt is held */
#define KF_REPEAT_BIT 30  /* the key was already down */

/* Class and window styles. */
#define CS_CLASSDC 0x0040
#define WS_POPUP 0x80000000L
#define WS_VISIBLE 0x10000000L
#define WS_MAXIMIZE 0x01000000L

/* ShowWindow commands. */
#define SW_HIDE 0
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10

/* PeekMessage options. */
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

/* GetSystemMetrics. */
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

/* Shortest timer period the system grants. */
#define USER_TIMER_MINIMUM 0x0000000A

/* Virtual-key codes. Letters and digits are their upper-case ASCII codes. */
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

typedef struct tagWNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXA;

typedef struct tagCREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTA;

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *LPMSG;

#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

/* Window classes and windows. Registering returns a nonzero atom, or 0 when
   the class exists or the description is incomplete. Creating delivers
   WM_NCCREATE and WM_CREATE to the window procedure before it returns; it
   returns the new window, or NULL when the class is unknown, the display
   cannot be opened, or WM_CREATE answered -1. */
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
/* Sends WM_DESTROY then WM_NCDESTROY, stops the window's timers and frees it.
   FALSE for a window that does not exist. */
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
/* Returns whether the window was visible before. */
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
/* Default processing, narrower than Windows': WM_NCCREATE answers TRUE so
   that creation goes on; Alt+F4 (WM_SYSKEYDOWN) becomes SC_CLOSE, SC_CLOSE
   becomes WM_CLOSE, and WM_CLOSE destroys the window. Every other message is
   answered 0 and does nothing: there is no painting, sizing, menu or
   activation handling. */
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/* Messages. PeekMessageA takes posted messages in order, then input, then
   WM_QUIT, then at most one WM_TIMER of a due timer. Called as a message
   loop calls it (any window, any message, PM_REMOVE) while a flipping
   display shows a frame whose successor is not due yet, it waits for that,
   the next timer or input before it answers FALSE (where the layer differs
   from Windows, whose PeekMessage never waits); in any other form it never
   waits. */
BOOL PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove);
/* Queues WM_CHAR (WM_SYSCHAR) after a key-down only for the keys that type
   the same character on any layout: letters (lower case, as without Shift),
   digits, space, Enter, Esc, Backspace and Tab. No dead keys, no Shift or
   Caps Lock, no other characters. TRUE for every key-down, FALSE otherwise. */
BOOL TranslateMessage(const MSG* msg);
/* A window message goes to its window's procedure; a WM_TIMER that carries
   a callback goes to that callback, but only while that timer still runs. */
LRESULT DispatchMessageA(const MSG* msg);
/* Calls the window procedure directly; 0 for a window that does not exist. */
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

/* Synthesised keyboard input: the key goes into the input queue of the
   window that takes keys, as one from the keyboard would, WM_SYSKEYDOWN /
   WM_SYSKEYUP for F10, Alt itself and any key while a synthesised Alt is
   down, WM_KEYDOWN / WM_KEYUP otherwise. The scan code and extra
   information are not kept. Nothing happens without such a window. */
#define KEYEVENTF_KEYUP 0x0002
void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extraInfo);

/* Timers. With a window, the id names the timer and a second call for a
   running id restarts its period. Without one, id 0 makes a new timer whose
   identifier is returned. 0 on failure. */
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs, TIMERPROC callback);
BOOL KillTimer(HWND window, UINT_PTR id);

int GetSystemMetrics(int index);
/* Returns the previous cursor. SetCursor(NULL) hides the pointer. */
HCURSOR SetCursor(HCURSOR cursor);
