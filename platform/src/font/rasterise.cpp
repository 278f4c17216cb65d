// rasterise.cpp - glyphs of a sized face rendered by FreeType, cut to the character cell, cached.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

#include "font/font_internal.h"
#include "font/report.h"

namespace platform::font {
namespace {

// Code points of cp1252's 0x80..0x9F; the five bytes the code page leaves
// unassigned map to the C1 control of the same value, as Windows converts them.
constexpr uint16_t CP1252_HIGH[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

FT_ULong CharCode(const FontFile& file, unsigned char ch) {
  if (file.encoding == FT_ENCODING_UNICODE) {
    return ch >= 0x80 && ch < 0xA0 ? CP1252_HIGH[ch - 0x80] : ch;
  }
  // Symbol fonts place their single-byte characters at U+F000 upwards.
  if (file.encoding == FT_ENCODING_MS_SYMBOL) return 0xF000u | ch;
  return ch;
}

}  // namespace

void RenderGlyph(SizedFace* sized, unsigned char ch) {
  Glyph& glyph = sized->glyphs[ch];
  glyph = Glyph{};
  const Style& style = *sized->style;
  FT_Face face = style.file->face;
  FT_Activate_Size(sized->size);
  FT_UInt index = FT_Get_Char_Index(face, CharCode(*style.file, ch));
  // The font's own hinting (or FreeType's auto-hinter for a font without any)
  // snaps stems to whole pixels, which keeps 12-pixel text crisp; light hinting
  // would leave almost no pixel at full coverage at that size.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) return;
  FT_GlyphSlot slot = face->glyph;
  FT_Pos advance = slot->advance.x;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (style.embolden) {
      // Widen strokes sideways only, so the glyph stays within its cell.
      FT_Pos strength = std::max<FT_Pos>(FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24, 32);
      FT_Outline_EmboldenXY(&slot->outline, strength, 0);
      advance += strength;
    }
    if (style.transform) FT_Outline_Transform(&slot->outline, &style.matrix);
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;

  glyph.advance = RoundPixels(advance);
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return;
  // Like Windows, cut the glyph to the character cell: hinting and rounding
  // can push an accent or a descender a row past the font's declared extent,
  // and text must stay within the rows its cell covers.
  int top = sized->ascent - slot->bitmap_top;
  int firstRow = std::max(0, -top);
  int endRow = std::min(static_cast<int>(bitmap.rows), sized->cellHeight - top);
  if (firstRow >= endRow) return;
  int width = static_cast<int>(bitmap.width);
  int height = endRow - firstRow;
  auto pixels = std::make_unique<uint8_t[]>(static_cast<size_t>(width) * height);
  int levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
  // A negative pitch means the buffer's rows run bottom-up.
  const unsigned char* firstLine =
      bitmap.pitch >= 0 ? bitmap.buffer
                        : bitmap.buffer + static_cast<ptrdiff_t>(bitmap.rows - 1) * -bitmap.pitch;
  for (int row = 0; row < height; ++row) {
    const unsigned char* src = firstLine + static_cast<ptrdiff_t>(firstRow + row) * bitmap.pitch;
    uint8_t* dst = pixels.get() + static_cast<size_t>(row) * width;
    for (int col = 0; col < width; ++col) {
      dst[col] = levels == 255 ? src[col] : static_cast<uint8_t>(src[col] * 255 / levels);
    }
  }
  glyph.left = slot->bitmap_left;
  glyph.top = top + firstRow;
  glyph.width = width;
  glyph.height = height;
  glyph.coverage = pixels.get();
  sized->coverage[ch] = std::move(pixels);
}

void RenderGlyphOnce(SizedFace* face, unsigned char ch) {
  face->rendered[ch] = true;
  try {
    RenderGlyph(face, ch);
  } catch (const std::bad_alloc&) {
    ExitOutOfMemory();
  }
}

const Glyph* GetGlyph(SizedFace* face, unsigned char ch) { return face ? CachedGlyph(face, ch) : nullptr; }

}  // namespace platform::font
