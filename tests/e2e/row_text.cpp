// row_text.cpp - draws each line of standard input as the overlay draws a row of text, and prints its pixels, so that a screenshot's rows can be read back.
//
// For each line: one line of 640 x 15 pixels, "rrggbb" each, row by row, of
// a white strip with the text written at (5, 0) in the overlay's row font,
// black, by our layer's DirectDraw surface DC as the game draws it.
#include <windows.h>
#include <ddraw.h>

#include <stdio.h>
#include <string.h>

#include "layout.h"

int ConformanceMain();

namespace {

const int WIDTH = 640;
const int HEIGHT = OVERLAY_ROW_STEP;

bool Draw(IDirectDraw7* dd, const char* text) {
  DDSURFACEDESC2 d;
  memset(&d, 0, sizeof(d));
  d.dwSize = sizeof(d);
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  d.dwWidth = WIDTH;
  d.dwHeight = HEIGHT;
  IDirectDrawSurface7* s = nullptr;
  if (dd->CreateSurface(&d, &s, nullptr) != DD_OK) return false;
  DDBLTFX fx;
  memset(&fx, 0, sizeof(fx));
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = 0xFFFFFF;
  s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
  HDC dc = nullptr;
  if (s->GetDC(&dc) == DD_OK) {
    HFONT font = CreateFontA(OVERLAY_TEXT_HEIGHT, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, OVERLAY_FACE);
    HGDIOBJ kept = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, OVERLAY_TEXT_X, 0, text, lstrlenA(text));
    SelectObject(dc, kept);
    s->ReleaseDC(dc);
    DeleteObject(font);
  }
  DDSURFACEDESC2 locked;
  memset(&locked, 0, sizeof(locked));
  locked.dwSize = sizeof(locked);
  bool ok = s->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr) == DD_OK;
  if (ok) {
    for (int r = 0; r < HEIGHT; ++r) {
      const DWORD* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.lpSurface) + r * locked.lPitch);
      for (int c = 0; c < WIDTH; ++c) printf("%06lx%c", static_cast<unsigned long>(row[c] & 0xFFFFFF),
                                             r == HEIGHT - 1 && c == WIDTH - 1 ? '\n' : ' ');
    }
    s->Unlock(nullptr);
  }
  s->Release();
  return ok;
}

}  // namespace

int ConformanceMain() {
  IDirectDraw7* dd = nullptr;
  if (DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr) != DD_OK) return 1;
  dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  char line[1024];
  int failed = 0;
  while (fgets(line, sizeof(line), stdin)) {
    size_t n = strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
    if (!Draw(dd, line)) ++failed;
  }
  dd->Release();
  return failed ? 1 : 0;
}
