// gdi_conformance.cpp - bitmaps, memory contexts, stretch copies, pixels and text as the game relies on them, on our layer and on Windows.
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "check.h"

namespace {

using conformance::Case;

// The bitmap of conformance.rc: 5 x 4, 24 bits, every pixel different.
const int GRADIENT_ID = 201;
const int GRADIENT_W = 5, GRADIENT_H = 4;
COLORREF Gradient(int x, int y) { return RGB(40 * x + 10, 50 * y + 20, 200 - 30 * x - 10 * y); }

// The same picture as a .bmp file's bytes: bottom-up rows of blue, green, red, padded to 4 bytes.
std::vector<unsigned char> GradientFile() {
  const int row = (GRADIENT_W * 3 + 3) / 4 * 4, data = row * GRADIENT_H;
  std::vector<unsigned char> f(54 + data, 0);
  auto put32 = [&f](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, static_cast<uint32_t>(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, GRADIENT_W);
  put32(22, GRADIENT_H);
  f[26] = 1;   // planes
  f[28] = 24;  // bits per pixel
  put32(34, static_cast<uint32_t>(data));
  for (int y = 0; y < GRADIENT_H; ++y)
    for (int x = 0; x < GRADIENT_W; ++x) {
      COLORREF c = Gradient(x, y);
      size_t at = 54 + static_cast<size_t>(GRADIENT_H - 1 - y) * row + x * 3;
      f[at] = GetBValue(c);
      f[at + 1] = GetGValue(c);
      f[at + 2] = GetRValue(c);
    }
  return f;
}

// A DIB section of the given depth, top-down unless asked; its pixels at *bits.
HBITMAP MakeDib(int w, int h, int bpp, void** bits, bool bottomUp = false) {
  BITMAPINFO info;
  memset(&info, 0, sizeof(info));
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = bottomUp ? h : -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bpp);
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// Such a bitmap filled with one colour, and a memory context drawing into it.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  void* bits = nullptr;

  Canvas(int w, int h, int bpp, COLORREF fill, bool bottomUp = false) {
    bitmap = MakeDib(w, h, bpp, &bits, bottomUp);
    dc = CreateCompatibleDC(nullptr);
    if (bitmap && dc) {
      previous = SelectObject(dc, bitmap);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixel(dc, x, y, fill);
    }
  }
  ~Canvas() {
    if (dc) {
      if (previous) SelectObject(dc, previous);
      DeleteDC(dc);
    }
    if (bitmap) DeleteObject(bitmap);
  }
  bool Ok() const { return bitmap && dc && previous; }
};

// The number of pixels of the context that differ from what `expected` gives.
template <typename Expected>
int Mismatches(HDC dc, int w, int h, Expected expected) {
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (GetPixel(dc, x, y) != expected(x, y)) {
        if (wrong == 0) printf("  first difference at (%d, %d): 0x%06lx, expected 0x%06lx\n", x, y,
                               static_cast<unsigned long>(GetPixel(dc, x, y)),
                               static_cast<unsigned long>(expected(x, y)));
        ++wrong;
      }
  return wrong;
}

void ContextsAndObjects() {
  Case("CreateCompatibleDC");
  HDC dc = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(nullptr);
  if (!CHECK(dc != nullptr && second != nullptr)) return;
  void* bits;
  HBITMAP a = MakeDib(3, 2, 32, &bits), b = MakeDib(2, 2, 32, &bits);
  if (!CHECK(a != nullptr && b != nullptr)) return;

  Case("SelectObject");
  // A new memory context holds a 1 x 1 bitmap of its own until another is selected.
  HGDIOBJ initial = SelectObject(dc, a);
  if (!CHECK(initial != nullptr)) return;
  BITMAP bm;
  memset(&bm, 0, sizeof(bm));
  CHECK(GetObjectA(initial, sizeof(bm), &bm) == sizeof(bm) && bm.bmWidth == 1 && bm.bmHeight == 1);
  CHECK_EQ(SelectObject(dc, b), static_cast<HGDIOBJ>(a));  // what it replaces
  CHECK_EQ(SelectObject(second, b), static_cast<HGDIOBJ>(nullptr));  // one context at a time

  Case("DeleteObject of a selected bitmap");
  CHECK_DIVERGES(WINE, !DeleteObject(b), "Wine answers TRUE and deletes it once it is deselected");
  CHECK(DeleteObject(a));  // free
  HBITMAP c = MakeDib(1, 1, 32, &bits);
  CHECK_EQ(SelectObject(dc, c), static_cast<HGDIOBJ>(b));
  CHECK_DIVERGES(WINE, DeleteObject(b), "Wine deleted it when it was deselected");
  CHECK(!DeleteObject(b));  // gone
  CHECK(DeleteDC(dc));      // which lets go of c
  CHECK(DeleteObject(c));

  Case("a memory context's first bitmap selected again");
  HBITMAP d = MakeDib(1, 1, 32, &bits);
  HGDIOBJ first = SelectObject(second, d);
  CHECK(SelectObject(second, first) == d);
  CHECK(DeleteDC(second));
  CHECK(DeleteObject(d));
  Case("");
}

void Loading() {
  HINSTANCE module = GetModuleHandleA(nullptr);
  const char* path = "conformance_gradient.bmp";
  std::vector<unsigned char> file = GradientFile();
  FILE* f = fopen(path, "wb");
  if (!CHECK(f != nullptr)) return;
  fwrite(file.data(), 1, file.size(), f);
  fclose(f);

  struct Load {
    const char* name;
    LPCSTR resource;
    UINT flags;
    bool found;
  } loads[] = {
      {"integer id", MAKEINTRESOURCEA(GRADIENT_ID), LR_CREATEDIBSECTION, true},
      {"\"#201\"", "#201", LR_CREATEDIBSECTION, true},
      {"file", path, LR_CREATEDIBSECTION | LR_LOADFROMFILE, true},
      {"missing id", MAKEINTRESOURCEA(999), LR_CREATEDIBSECTION, false},
      {"missing \"#999\"", "#999", LR_CREATEDIBSECTION, false},
      {"missing file", "no_such_file.bmp", LR_CREATEDIBSECTION | LR_LOADFROMFILE, false},
  };
  for (const Load& l : loads) {
    Case("LoadImageA: %s", l.name);
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(module, l.resource, IMAGE_BITMAP, 0, 0, l.flags));
    CHECK_EQ(bitmap != nullptr, l.found);
    if (!bitmap) continue;
    BITMAP bm;
    memset(&bm, 0, sizeof(bm));
    CHECK_EQ(GetObjectA(bitmap, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
    CHECK_EQ(bm.bmWidth, GRADIENT_W);
    CHECK_EQ(bm.bmHeight, GRADIENT_H);
    CHECK_EQ(bm.bmBitsPixel, 24);
    CHECK_EQ(bm.bmPlanes, 1);
    CHECK_EQ(bm.bmWidthBytes, 16);  // 15 bytes of pixels, padded to 4
    CHECK(bm.bmBits != nullptr);
    if (bm.bmBits) {
      // A 24-bit DIB section keeps the file's rows: bottom-up, blue, green, red.
      const unsigned char* first = static_cast<const unsigned char*>(bm.bmBits);
      COLORREF c = Gradient(0, GRADIENT_H - 1);
      CHECK(first[0] == GetBValue(c) && first[1] == GetGValue(c) && first[2] == GetRValue(c));
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    CHECK_EQ(Mismatches(dc, GRADIENT_W, GRADIENT_H, Gradient), 0);
    CHECK_EQ(GetPixel(dc, GRADIENT_W, 0), static_cast<COLORREF>(CLR_INVALID));
    CHECK_EQ(GetPixel(dc, 0, -1), static_cast<COLORREF>(CLR_INVALID));
    SelectObject(dc, old);
    DeleteDC(dc);
    CHECK(DeleteObject(bitmap));
  }
  remove(path);

  Case("GetObjectA with too small a buffer");
  HBITMAP bitmap = static_cast<HBITMAP>(
      LoadImageA(module, MAKEINTRESOURCEA(GRADIENT_ID), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  BITMAP bm;
  CHECK_EQ(GetObjectA(bitmap, 4, &bm), 0);
  DeleteObject(bitmap);
  Case("");
}

// A DIB section's bits are what GetObjectA says they are: a pixel read from
// bmBits at the depth and row width it reports (rows bottom-up unless the
// section was made top-down) is the pixel GDI drew there.
COLORREF FromBits(const BITMAP& bm, bool bottomUp, int x, int y) {
  const unsigned char* row =
      static_cast<const unsigned char*>(bm.bmBits) + static_cast<size_t>(bottomUp ? bm.bmHeight - 1 - y : y) * bm.bmWidthBytes;
  switch (bm.bmBitsPixel) {
    case 32:
    case 24: {
      const unsigned char* p = row + x * (bm.bmBitsPixel / 8);
      return RGB(p[2], p[1], p[0]);
    }
    case 16: {
      WORD v = reinterpret_cast<const WORD*>(row)[x];
      auto five = [](int f) { return (f << 3) | (f >> 2); };
      return RGB(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
    }
    default:
      return CLR_INVALID;
  }
}

void BitsAsDeclared() {
  struct Section {
    const char* name;
    int bpp;
    bool bottomUp;  // made with a positive height, or loaded
    bool loaded;    // the resource bitmap, as the game loads its sprites
    int widthBytes;  // for 5 pixels
  } sections[] = {
      {"24 bits, bottom-up", 24, true, false, 16}, {"24 bits, top-down", 24, false, false, 16},
      {"32 bits, bottom-up", 32, true, false, 20}, {"32 bits, top-down", 32, false, false, 20},
      {"16 bits, bottom-up", 16, true, false, 12}, {"the resource bitmap", 24, true, true, 16},
  };
  for (const Section& s : sections) {
    Case("bmBits as GetObjectA declares them: %s", s.name);
    HBITMAP bitmap = nullptr;
    if (s.loaded) {
      bitmap = static_cast<HBITMAP>(
          LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(GRADIENT_ID), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    } else {
      BITMAPINFO info;
      memset(&info, 0, sizeof(info));
      info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info.bmiHeader.biWidth = GRADIENT_W;
      info.bmiHeader.biHeight = s.bottomUp ? GRADIENT_H : -GRADIENT_H;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = static_cast<WORD>(s.bpp);
      info.bmiHeader.biCompression = BI_RGB;
      void* bits = nullptr;
      bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
      BITMAP bm;
      memset(&bm, 0, sizeof(bm));
      if (bitmap && GetObjectA(bitmap, sizeof(bm), &bm)) CHECK(bm.bmBits == bits);
    }
    if (!CHECK(bitmap != nullptr)) continue;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    if (!s.loaded)
      for (int y = 0; y < GRADIENT_H; ++y)
        for (int x = 0; x < GRADIENT_W; ++x) SetPixel(dc, x, y, Gradient(x, y));
    BITMAP bm;
    memset(&bm, 0, sizeof(bm));
    CHECK_EQ(GetObjectA(bitmap, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
    CHECK_EQ(bm.bmBitsPixel, s.bpp);
    CHECK_EQ(bm.bmWidthBytes, s.widthBytes);
    CHECK_EQ(bm.bmHeight, GRADIENT_H);
    if (CHECK(bm.bmBits != nullptr)) {
      int wrong = 0;
      for (int y = 0; y < GRADIENT_H; ++y)
        for (int x = 0; x < GRADIENT_W; ++x) wrong += FromBits(bm, s.bottomUp, x, y) != GetPixel(dc, x, y);
      CHECK_EQ(wrong, 0);
      if (s.bpp != 16) CHECK_EQ(FromBits(bm, s.bottomUp, 3, 1), Gradient(3, 1));  // exactly, at 24 and 32 bits
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    CHECK(DeleteObject(bitmap));
  }
  Case("");
}

// The copy source: 4 x 3 pixels, each different.
COLORREF Fine(int x, int y) { return RGB(30 + 60 * x, 40 + 70 * y, 200 - 40 * x - 30 * y); }
const COLORREF BACKGROUND = RGB(1, 2, 3);

void StretchCopies() {
  Canvas fine(4, 3, 32, BACKGROUND);
  Canvas coarse(8, 6, 32, BACKGROUND);  // fine enlarged twice: 2 x 2 blocks
  if (!CHECK(fine.Ok() && coarse.Ok())) return;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) SetPixel(fine.dc, x, y, Fine(x, y));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) SetPixel(coarse.dc, x, y, Fine(x / 2, y / 2));

  struct Copy {
    const char* name;
    bool fromCoarse;
    int x, y, w, h;     // destination rectangle in an 8 x 6 canvas
    int sx, sy, sw, sh;  // source rectangle
    // Which source pixel of fine lands on (dx, dy), or false for none.
    bool (*source)(int dx, int dy, int* fx, int* fy);
  } copies[] = {
      {"same size", false, 1, 2, 4, 3, 0, 0, 4, 3,
       [](int dx, int dy, int* fx, int* fy) { *fx = dx - 1, *fy = dy - 2; return dx >= 1 && dx < 5 && dy >= 2 && dy < 5; }},
      {"enlarging twice", false, 0, 0, 8, 6, 0, 0, 4, 3,
       [](int dx, int dy, int* fx, int* fy) { *fx = dx / 2, *fy = dy / 2; return true; }},
      {"shrinking by half", true, 2, 1, 4, 3, 0, 0, 8, 6,
       [](int dx, int dy, int* fx, int* fy) { *fx = dx - 2, *fy = dy - 1; return dx >= 2 && dx < 6 && dy >= 1 && dy < 4; }},
      {"sub-rectangle", false, 0, 0, 2, 2, 1, 1, 2, 2,
       [](int dx, int dy, int* fx, int* fy) { *fx = dx + 1, *fy = dy + 1; return dx < 2 && dy < 2; }},
      // A negative size runs back from the point given, which is inside.
      {"mirrored left to right", false, 3, 0, -4, 3, 0, 0, 4, 3,
       [](int dx, int dy, int* fx, int* fy) { *fx = 3 - dx, *fy = dy; return dx < 4 && dy < 3; }},
      {"mirrored top to bottom", false, 0, 2, 4, -3, 0, 0, 4, 3,
       [](int dx, int dy, int* fx, int* fy) { *fx = dx, *fy = 2 - dy; return dx < 4 && dy < 3; }},
      {"mirrored source", false, 0, 0, 4, 3, 3, 0, -4, 3,
       [](int dx, int dy, int* fx, int* fy) { *fx = 3 - dx, *fy = dy; return dx < 4 && dy < 3; }},
      {"source partly outside its bitmap", false, 0, 0, 4, 3, 2, 1, 4, 3,
       [](int dx, int dy, int* fx, int* fy) { *fx = dx + 2, *fy = dy + 1; return dx < 2 && dy < 2; }},
      {"clipped at the top left", false, -1, -2, 4, 3, 0, 0, 4, 3,
       [](int dx, int dy, int* fx, int* fy) { *fx = dx + 1, *fy = dy + 2; return dx < 3 && dy < 1; }},
      {"enlarged, clipped at the bottom right", false, 6, 4, 8, 6, 0, 0, 4, 3,
       [](int dx, int dy, int* fx, int* fy) { *fx = (dx - 6) / 2, *fy = (dy - 4) / 2; return dx >= 6 && dy >= 4; }},
  };
  for (const Copy& c : copies) {
    Case("StretchBlt: %s", c.name);
    Canvas dest(8, 6, 32, BACKGROUND);
    if (!CHECK(dest.Ok())) continue;
    CHECK(StretchBlt(dest.dc, c.x, c.y, c.w, c.h, c.fromCoarse ? coarse.dc : fine.dc, c.sx, c.sy, c.sw, c.sh,
                     SRCCOPY));
    CHECK_EQ(Mismatches(dest.dc, 8, 6, [&c](int x, int y) {
               int fx, fy;
               return c.source(x, y, &fx, &fy) ? Fine(fx, fy) : BACKGROUND;
             }),
             0);
  }

  Case("BitBlt");
  Canvas dest(8, 6, 32, BACKGROUND);
  CHECK(BitBlt(dest.dc, 5, 4, 4, 3, fine.dc, 0, 0, SRCCOPY));
  CHECK_EQ(Mismatches(dest.dc, 8, 6, [](int x, int y) {
             return x >= 5 && y >= 4 ? Fine(x - 5, y - 4) : BACKGROUND;
           }),
           0);
  Case("");
}

void Pixels() {
  struct Pixel {
    COLORREF set;
    COLORREF at16;  // what a 16-bit (5-5-5) bitmap keeps of it, each 5 bits read back as (v << 3) | (v >> 2)
    WORD raw16;     // as stored
  } pixels[] = {
      {RGB(0, 0, 0), RGB(0, 0, 0), 0x0000},
      {RGB(255, 255, 255), RGB(255, 255, 255), 0x7FFF},
      {RGB(255, 0, 0), RGB(255, 0, 0), 0x7C00},
      {RGB(0, 255, 0), RGB(0, 255, 0), 0x03E0},
      {RGB(0, 0, 255), RGB(0, 0, 255), 0x001F},
      {RGB(0x12, 0x34, 0x56), RGB(0x10, 0x31, 0x52), 0x08CA},
      {RGB(7, 8, 9), RGB(0, 8, 8), 0x0021},
  };
  for (const Pixel& p : pixels) {
    Case("32 bits: 0x%06lx", static_cast<unsigned long>(p.set));
    Canvas c32(2, 2, 32, RGB(0, 0, 0));
    if (!CHECK(c32.Ok())) continue;
    CHECK_EQ(SetPixel(c32.dc, 1, 1, p.set), p.set);
    CHECK_EQ(GetPixel(c32.dc, 1, 1), p.set);
    CHECK_EQ(GetPixel(c32.dc, 0, 1), RGB(0, 0, 0));  // only that one

    Case("16 bits: 0x%06lx", static_cast<unsigned long>(p.set));
    Canvas c16(2, 2, 16, RGB(255, 255, 255));
    if (!CHECK(c16.Ok())) continue;
    COLORREF stored = SetPixel(c16.dc, 0, 0, p.set);
    CHECK_EQ(GetPixel(c16.dc, 0, 0), stored);
    CHECK_EQ(stored, p.at16);
    const WORD* row = static_cast<const WORD*>(c16.bits);
    CHECK(row[0] == p.raw16 && row[1] == 0x7FFF);
  }
  Case("outside the bitmap");
  Canvas c(2, 2, 32, RGB(0, 0, 0));
  CHECK_EQ(GetPixel(c.dc, 2, 0), static_cast<COLORREF>(CLR_INVALID));
  CHECK_EQ_DIVERGES(WINE, SetPixel(c.dc, -1, 0, RGB(9, 9, 9)), static_cast<COLORREF>(CLR_INVALID),
                    "Wine answers the colour for a pixel it did not set");
  Case("");
}

// Text as the overlay draws it: a 16-pixel cell of "Tahoma" (whatever face
// stands in for it), red on a blue field with a transparent background, in
// a top-down and a bottom-up bitmap.
void Text(bool bottomUp) {
  const COLORREF FIELD = RGB(0, 0, 255), INK = RGB(255, 0, 0);
  const int W = 64, H = 32, X = 10, Y = 6, CELL = 16;
  Canvas c(W, H, 32, FIELD, bottomUp);
  if (!CHECK(c.Ok())) return;
  Case("CreateFontA, %s", bottomUp ? "bottom-up" : "top-down");
  HFONT font = CreateFontA(CELL, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
  if (!CHECK(font != nullptr)) return;
  HGDIOBJ oldFont = SelectObject(c.dc, font);
  CHECK(oldFont != nullptr);
  CHECK_EQ(SetBkMode(c.dc, TRANSPARENT), OPAQUE);  // the default
  CHECK_EQ(SetTextColor(c.dc, INK), RGB(0, 0, 0));
  CHECK_EQ(SetTextColor(c.dc, INK), INK);

  Case("TextOutA with a transparent background, %s", bottomUp ? "bottom-up" : "top-down");
  CHECK(TextOutA(c.dc, X, Y, "Hg", 2));
  int ink = 0, exact = 0, left = W, right = -1, top = H, bottom = -1, notBlend = 0;
  int hLeftColumnTop = H, hBottom = -1;  // the H alone: its first stem
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      COLORREF p = GetPixel(c.dc, x, y);
      if (p == FIELD) continue;
      ++ink;
      exact += p == INK;
      // Red over blue, anti-aliased or not, keeps green at 0 and red + blue near 255.
      int sum = GetRValue(p) + GetBValue(p);
      if (GetGValue(p) != 0 || sum < 240 || sum > 270) ++notBlend;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < top) top = y;
      if (y > bottom) bottom = y;
      if (x < X + 4) {
        if (y < hLeftColumnTop) hLeftColumnTop = y;
        if (y > hBottom) hBottom = y;
      }
    }
  CHECK(ink > 20);
  CHECK(exact > 0);      // fully covered pixels are exactly the text colour
  CHECK_EQ(notBlend, 0);  // no background box, nothing but the ink
  // All of it inside the cell that starts at (X, Y); fonts differ, so only
  // roughly where inside.
  CHECK(left >= X && left <= X + 3);
  CHECK(top >= Y && top <= Y + 5);
  CHECK(bottom < Y + CELL);
  CHECK(right < X + 2 * CELL);
  CHECK(hBottom >= Y + 9 && hBottom <= Y + 13);  // the baseline, about four fifths down
  CHECK(bottom > hBottom + 1);                   // the g's tail goes below it
  CHECK(hLeftColumnTop <= top + 1);              // the H is as tall as anything

  CHECK_EQ(SelectObject(c.dc, oldFont), static_cast<HGDIOBJ>(font));  // the context's own font back
  CHECK(DeleteObject(font));
  Case("");
}

}  // namespace

int ConformanceMain() {
  ContextsAndObjects();
  Loading();
  BitsAsDeclared();
  StretchCopies();
  Pixels();
  Text(false);
  Text(true);
  return conformance::Summary("gdi_conformance");
}
