// score_text.cpp - prints the score as the game draws it, for each value a run may reach, so that a screenshot's score can be read back.
//
// Built like the conformance programs: on our layer and with mingw-w64, so
// each build is read with its own text rasteriser. Prints one line a value:
//   score <value> <width> <height> <rrggbb of each pixel, row by row>
// of a white box whose top left stands where the game's score starts.
#include <windows.h>

#include <stdio.h>
#include <string.h>

int ConformanceMain();

#ifdef _WIN32
int main() { return ConformanceMain(); }
#endif

namespace {

const int WIDTH = 76, HEIGHT = 75;  // from (310, 225) to the right target's column and below the digits
const int HIGHEST = 30;

}  // namespace

int ConformanceMain() {
  BITMAPINFO info;
  memset(&info, 0, sizeof(info));
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = WIDTH;
  info.bmiHeader.biHeight = -HEIGHT;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  if (!bitmap || !dc) {
    fprintf(stderr, "score_text: cannot make a bitmap to draw on\n");
    return 1;
  }
  HGDIOBJ previous = SelectObject(dc, bitmap);
  // The game's score font and colour (display/render.cpp).
  HFONT font = CreateFontA(56, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Tahoma");
  HGDIOBJ previousFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 0, 0));
  char text[16];
  for (int value = 0; value <= HIGHEST; ++value) {
    for (int y = 0; y < HEIGHT; ++y)
      for (int x = 0; x < WIDTH; ++x) SetPixel(dc, x, y, RGB(255, 255, 255));
    snprintf(text, sizeof(text), "%i", value);
    TextOutA(dc, 0, 0, text, lstrlenA(text));
    printf("score %d %d %d ", value, WIDTH, HEIGHT);
    for (int y = 0; y < HEIGHT; ++y)
      for (int x = 0; x < WIDTH; ++x) {
        COLORREF c = GetPixel(dc, x, y);
        printf("%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
      }
    printf("\n");
  }
  SelectObject(dc, previousFont);
  DeleteObject(font);
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return 0;
}
