// overlay_text.cpp - prints the score and the last key's code as the game draws them, for each value a run may show, so that a screenshot's overlay can be read back.
//
// Built like the conformance programs: on our layer and with mingw-w64, so
// each build is read with its own text rasteriser. Prints one line a value:
//   <score|key> <value> <width> <height> <rrggbb of each pixel, row by row>
// of a white box whose top left stands where the game's text starts: the
// score at (310, 225), the last key's code at (5, 140).
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "layout.h"

int ConformanceMain();

#ifdef _WIN32
int main() { return ConformanceMain(); }
#endif

namespace {

struct Text {
  const char* name;
  int height;        // the font's cell height, as the overlay draws it
  COLORREF colour;
  int width, rows;   // the box read back
  int highest;       // values 0 to this
};
const Text TEXTS[] = {
    // From (310, 225) to the right target's column and below the digits.
    {"score", SCORE_TEXT_HEIGHT, RGB(255, 0, 0), 76, 75, 30},
    // The overlay's last row, up to the left mallet's column.
    {"key", OVERLAY_TEXT_HEIGHT, RGB(0, 0, 0), 60, 15, 255},
};
const int MOST_W = 76, MOST_H = 75;

}  // namespace

int ConformanceMain() {
  BITMAPINFO info;
  memset(&info, 0, sizeof(info));
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = MOST_W;
  info.bmiHeader.biHeight = -MOST_H;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  if (!bitmap || !dc) {
    fprintf(stderr, "overlay_text: cannot make a bitmap to draw on\n");
    return 1;
  }
  HGDIOBJ previous = SelectObject(dc, bitmap);
  SetBkMode(dc, TRANSPARENT);
  char text[16];
  for (const Text& t : TEXTS) {
    // The game's font (display/render.cpp's OverlayFont).
    HFONT font = CreateFontA(t.height, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, OVERLAY_FACE);
    HGDIOBJ previousFont = SelectObject(dc, font);
    SetTextColor(dc, t.colour);
    for (int value = 0; value <= t.highest; ++value) {
      for (int y = 0; y < t.rows; ++y)
        for (int x = 0; x < t.width; ++x) SetPixel(dc, x, y, RGB(255, 255, 255));
      snprintf(text, sizeof(text), "%i", value);
      TextOutA(dc, 0, 0, text, lstrlenA(text));
      printf("%s %d %d %d ", t.name, value, t.width, t.rows);
      for (int y = 0; y < t.rows; ++y)
        for (int x = 0; x < t.width; ++x) {
          COLORREF c = GetPixel(dc, x, y);
          printf("%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
        }
      printf("\n");
    }
    SelectObject(dc, previousFont);
    DeleteObject(font);
  }
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return 0;
}
