// font.h - font faces found through fontconfig, glyphs rasterised by FreeType, text blended into pixels.
//
// face_cache.cpp finds and opens faces, rasterise.cpp renders their glyphs,
// blend.cpp draws text and blends every pixel of it the layer writes.
#pragma once

#include <cstdint>

// Every call here is made on the layer's one thread and runs there; nothing is
// locked. The one other thread is WarmUp's: it only starts fontconfig, which
// nothing else in the process calls, and the first face lookup joins it
// before calling fontconfig itself. Faces and glyphs are cached for the life
// of the process, so after the first frame the text path touches no file and
// allocates nothing. No call throws: when memory runs out, the process ends
// with one line on standard error and exit code 1.
namespace platform::font {

struct Glyph {
  int left;    // bitmap's left edge relative to the pen x
  int top;     // bitmap's top row relative to the top of the character cell (>= 0)
  int width, height;
  int advance;               // pen advance in whole pixels
  const uint8_t* coverage;   // width*height bytes, 0..255, row stride = width; null when empty
};

// A face rendered at one size; owned and cached by this module, it lives
// until the process exits.
class SizedFace;

// The face closest to family (compared without regard to case; null or "" asks
// for the system's default), weight (GDI weights: 0 = normal, 400 normal, 700
// bold) and italic, at a size given by cellHeight:
//   > 0  the character cell (ascent + descent) is cellHeight pixels, so text
//        drawn at y occupies rows y .. y+cellHeight-1;
//   < 0  the em height is -cellHeight pixels;
//   0    a 16-pixel cell.
// Sizes beyond 1024 pixels are limited to 1024. An absent family gives the
// closest installed one (for example a sans-serif for "Tahoma"); a missing
// weight or slant is synthesised. The first call for a key opens the font; each
// later call for the same (family, cellHeight, weight, italic) returns the same
// pointer without file access or allocation. When fontconfig offers nothing
// usable, the face is the DejaVu Sans the program carries (cut to the
// characters GetGlyph draws), so text is drawn all the same. The first such
// request in the process is reported in one line on standard error, "korvane:
// no usable font for ..." with the request, what fontconfig offered for it
// (the file it matched and why it could not be used, or that it matched
// nothing) and that the carried face draws instead. Null only when FreeType
// cannot start or the carried face cannot be used either (the failure is
// cached too, and reported in the same line without the last part).
SizedFace* GetFace(const char* family, int cellHeight, int weight, bool italic);

// Starts reading fontconfig's configuration on a thread of its own, so that
// it overlaps other start-up work; the first GetFace waits for it. Optional,
// and only the first call does anything. When the thread cannot be created,
// nothing is started and the first GetFace starts fontconfig on the calling
// thread instead.
void WarmUp();

// Height of the character cell in pixels; 0 for a null face.
int CellHeight(const SizedFace* face);

// The glyph of a single-byte character in the Windows-1252 code page
// (0x20..0x7E as ASCII, 0x80..0xFF per cp1252), anti-aliased and cut to the
// character cell (rows 0 .. CellHeight-1), as Windows cuts it. Rendered on
// first use and cached; the pointer stays valid for the life of the process.
// A character the face lacks gets the face's missing-glyph shape. Null only
// for a null face.
const Glyph* GetGlyph(SizedFace* face, unsigned char ch);

// Draws length bytes of text with the character cell's top-left corner at
// (x, y) into a 32-bit 0x00RRGGBB buffer of width x height pixels whose rows
// are pitch pixels apart. Each glyph's coverage a blends the colour rgb
// (0x00RRGGBB) over the pixel: out = dst + (rgb - dst) * a / 255 per channel,
// rounded, so a = 255 gives rgb exactly and a = 0 leaves the pixel as it was;
// the top byte is kept. No background is drawn. Nothing outside the buffer is
// written. Returns the total advance in pixels; with a null pixel buffer it
// only measures. Returns 0 for a null face or text.
int DrawText(SizedFace* face, uint32_t* pixels, int width, int height, int pitch, int x, int y,
             const char* text, int length, uint32_t rgb);

// One pixel of text: colour moved over dst by coverage alpha (0..255) as
// DrawText blends, per byte of the three low bytes, dst's top byte kept. The
// byte order does not matter, so it serves a COLORREF as well as 0x00RRGGBB.
uint32_t BlendPixel(uint32_t dst, uint32_t colour, uint32_t alpha);

}  // namespace platform::font
