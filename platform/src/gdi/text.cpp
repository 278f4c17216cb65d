// text.cpp - fonts and text output, drawn by the font module into the context's pixels.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "font/font.h"
#include "gdi_internal.h"

namespace platform::gdi {

font::SizedFace* DefaultFace() {
  static font::SizedFace* face = font::GetFace("Sans", 16, FW_NORMAL, false);
  return face;
}

font::SizedFace* FaceOf(Font* f) {
  if (!f) return DefaultFace();
  if (!f->lookedUp) {
    // The module caches faces by name and size, so a font made afresh every
    // frame finds its face again without touching the disk.
    f->sized = font::GetFace(f->face.c_str(), f->height, f->weight, f->italic);
    f->lookedUp = true;
  }
  return f->sized ? f->sized : DefaultFace();
}

}  // namespace platform::gdi

HFONT CreateFontA(int height, int, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD, DWORD,
                  DWORD, DWORD, LPCSTR face) {
  platform::gdi::Font* f = platform::gdi::NewFont();
  f->height = height;
  f->weight = weight;
  f->italic = italic != 0;
  f->face = face ? face : "";
  return reinterpret_cast<HFONT>(static_cast<platform::gdi::Object*>(f));
}

int SetBkMode(HDC handle, int mode) {
  platform::gdi::DC* dc = platform::gdi::FindDC(handle);
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

COLORREF SetTextColor(HDC handle, COLORREF color) {
  platform::gdi::DC* dc = platform::gdi::FindDC(handle);
  if (!dc) return CLR_INVALID;
  COLORREF previous = dc->textColor;
  dc->textColor = color & 0x00FFFFFF;
  return previous;
}

BOOL TextOutA(HDC handle, int x, int y, LPCSTR text, int length) {
  platform::gdi::DC* dc = platform::gdi::FindDC(handle);
  if (!dc || (!text && length > 0) || length < 0) return FALSE;
  platform::gdi::PixelTarget t = dc->Target();
  platform::font::SizedFace* face = platform::gdi::FaceOf(dc->font);
  if (t.Empty() || !face || length == 0) return TRUE;

  // What the text covers, which the target is told: every glyph's box and,
  // when opaque, its cell.
  LONG left = x, right = x, pen = x, top = y, bottom = static_cast<LONG>(y) + platform::font::CellHeight(face);
  for (int i = 0; i < length; ++i) {
    const platform::font::Glyph* g = platform::font::GetGlyph(face, static_cast<unsigned char>(text[i]));
    if (!g) continue;
    left = std::min<LONG>(left, pen + g->left);
    right = std::max<LONG>(right, std::max<LONG>(pen + g->left + g->width, pen + g->advance));
    top = std::min<LONG>(top, static_cast<LONG>(y) + g->top);
    bottom = std::max<LONG>(bottom, static_cast<LONG>(y) + g->top + g->height);
    pen += g->advance;
  }
  platform::gdi::PixelTarget out =
      t.WriteText(RECT{left, top, right, bottom}, platform::gdi::TextRun{face, dc->textColor, dc->bkMode, x, y, text, length});
  if (out.Empty()) return TRUE;  // the surface shows this very text already
  platform::gdi::PaintText(out, face, dc->textColor, dc->bkMode, x, y, text, length);
  return TRUE;
}

namespace platform::gdi {

void PaintText(const PixelTarget& target, const void* faceHandle, COLORREF colour, int bkMode, int x, int y,
               const char* text, int length) {
  auto* face = static_cast<font::SizedFace*>(const_cast<void*>(faceHandle));
  const PixelTarget& t = target;
  if (bkMode == OPAQUE) {
    // An opaque background box in white, the default background colour.
    int advance = font::DrawText(face, nullptr, 0, 0, 0, x, y, text, length, 0);  // measures only
    for (int row = 0; row < font::CellHeight(face); ++row)
      for (int col = 0; col < advance; ++col) WritePixel(t, x + col, y + row, RGB(255, 255, 255));
  }
  if (t.bpp == 32 && t.pitch > 0) {
    font::DrawText(face, reinterpret_cast<uint32_t*>(t.Bits()), t.width, t.height, t.pitch / 4, x, y, text, length,
                   ColorToRaw(32, colour));
    return;
  }
  // Other depths blend pixel by pixel through the colour conversions, with the same blend.
  int pen = x;
  for (int i = 0; i < length; ++i) {
    const font::Glyph* g = font::GetGlyph(face, static_cast<unsigned char>(text[i]));
    if (!g) continue;
    for (int row = 0; row < g->height; ++row) {
      for (int col = 0; col < g->width; ++col) {
        int a = g->coverage[row * g->width + col];
        int px = pen + g->left + col, py = y + g->top + row;
        if (a == 0) continue;
        COLORREF d = ReadPixel(t, px, py);
        if (d == CLR_INVALID) continue;
        WritePixel(t, px, py, font::BlendPixel(d, colour, static_cast<uint32_t>(a)));
      }
    }
    pen += g->advance;
  }
}

}  // namespace platform::gdi
