/* win/types.h - the base types and handle types of the Win32 interface, with their Windows sizes. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#define WINAPI
#define CALLBACK

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

/* Windows is LLP64: LONG and DWORD stay 32-bit on 64-bit systems. */
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef char CHAR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;

typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
/* Pointer-sized, so a message parameter can carry a pointer; a copy in a DWORD would lose the
   upper half on 64-bit systems. */
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
/* Signed, so that a code with bit 31 set is negative, which is what SUCCEEDED and FAILED test. */
typedef LONG HRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;

/* Handles are distinct pointer types, so that passing the wrong kind does not compile. */
#define KORVANE_DECLARE_HANDLE(name) \
  struct name##__ {                  \
    int unused;                      \
  };                                 \
  typedef struct name##__* name
typedef void* HANDLE;
KORVANE_DECLARE_HANDLE(HWND);
KORVANE_DECLARE_HANDLE(HINSTANCE);
KORVANE_DECLARE_HANDLE(HDC);
KORVANE_DECLARE_HANDLE(HBITMAP);
KORVANE_DECLARE_HANDLE(HFONT);
KORVANE_DECLARE_HANDLE(HBRUSH);
KORVANE_DECLARE_HANDLE(HICON);
KORVANE_DECLARE_HANDLE(HMENU);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
/* Untyped, so bitmaps and fonts both pass without a cast, but a returned one must be cast back in
   C++. */
typedef void* HGDIOBJ;

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT;

typedef struct tagSIZE {
  LONG cx;
  LONG cy;
} SIZE;

typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *LPRECT;

#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
/* Red is the low byte: RGB(1, 2, 3) is 0x00030201, the reverse of a 0x00RRGGBB pixel, so one must
   be converted before use as the other. */
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

/* HRESULT results. */
#define S_OK ((HRESULT)0)
/* A success code: SUCCEEDED(S_FALSE) is true, so a comparison with S_OK is needed to tell the two
   apart. */
#define S_FALSE ((HRESULT)1)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
/* The unsigned shift keeps the severity bit from overflowing a signed int; the cast then cuts to
   32 bits. MAKE_HRESULT(1, 0x876, 100) gives 0x88760064, negative and so a failure. */
#define MAKE_HRESULT(sev, fac, code) \
  ((HRESULT)(((unsigned long)(sev) << 31) | ((unsigned long)(fac) << 16) | ((unsigned long)(code))))
