// blend.cpp - text blended into 32-bit pixels: the one blender of the layer's text.
#include <algorithm>
#include <cstdint>

#include "font/font.h"
#include "font/font_internal.h"

namespace platform::font {
namespace {

// The three channels of 0x00RRGGBB, each moved into its own 16-bit lane, so
// that one multiply scales all of them.
uint64_t Spread(uint32_t rgb) {
  return (rgb & 0xFFu) | (static_cast<uint64_t>(rgb & 0xFF00u) << 8) |
         (static_cast<uint64_t>(rgb & 0xFF0000u) << 16);
}

uint32_t Gather(uint64_t lanes) {
  return static_cast<uint32_t>((lanes & 0xFFu) | ((lanes >> 8) & 0xFF00u) | ((lanes >> 16) & 0xFF0000u));
}

constexpr uint64_t LANE_BYTES = 0x000000FF00FF00FFull;
constexpr uint64_t LANE_HALVES = 0x0000007F007F007Full;
constexpr uint64_t LANE_ONES = 0x0000000100010001ull;

// Per channel (src * a + dst * (255 - a) + 127) / 255, which is dst moved
// towards src by a/255, rounded, and exact at a = 0 and a = 255. A lane never
// exceeds 255 * 255 + 127, where (x + 1 + (x >> 8)) >> 8 equals x / 255.
uint32_t Blend(uint64_t srcLanes, uint32_t dst, uint32_t alpha) {
  uint64_t lanes = srcLanes * alpha + Spread(dst) * (255 - alpha) + LANE_HALVES;
  lanes = ((lanes + LANE_ONES + ((lanes >> 8) & LANE_BYTES)) >> 8) & LANE_BYTES;
  return (dst & 0xFF000000u) | Gather(lanes);
}

void BlendGlyph(const Glyph& glyph, uint32_t* pixels, int width, int height, int pitch,
                long long glyphX, long long glyphY, uint32_t rgb) {
  long long x0 = std::max(glyphX, 0LL);
  long long y0 = std::max(glyphY, 0LL);
  long long x1 = std::min(glyphX + glyph.width, static_cast<long long>(width));
  long long y1 = std::min(glyphY + glyph.height, static_cast<long long>(height));
  if (x0 >= x1 || y0 >= y1) return;
  const uint64_t srcLanes = Spread(rgb);
  for (long long row = y0; row < y1; ++row) {
    const uint8_t* coverage = glyph.coverage + (row - glyphY) * glyph.width + (x0 - glyphX);
    uint32_t* dst = pixels + row * pitch + x0;
    // Most of a glyph's box is empty or solid: skip the one, store the other.
    for (long long n = x1 - x0; n > 0; --n, ++dst, ++coverage) {
      uint32_t alpha = *coverage;
      if (alpha == 0) continue;
      *dst = alpha == 255 ? (*dst & 0xFF000000u) | rgb : Blend(srcLanes, *dst, alpha);
    }
  }
}

}  // namespace

uint32_t BlendPixel(uint32_t dst, uint32_t rgb, uint32_t alpha) {
  if (alpha == 0) return dst;
  if (alpha >= 255) return (dst & 0xFF000000u) | (rgb & 0x00FFFFFFu);
  return Blend(Spread(rgb & 0x00FFFFFFu), dst, alpha);
}

int DrawText(SizedFace* face, uint32_t* pixels, int width, int height, int pitch, int x, int y,
             const char* text, int length, uint32_t rgb) {
  if (!face || !text) return 0;
  bool drawing = pixels && width > 0 && height > 0 && pitch >= width;
  rgb &= 0x00FFFFFFu;
  long long pen = x;
  for (int i = 0; i < length; ++i) {
    const Glyph& glyph = *CachedGlyph(face, static_cast<unsigned char>(text[i]));
    if (drawing && glyph.coverage) {
      BlendGlyph(glyph, pixels, width, height, pitch, pen + glyph.left,
                 static_cast<long long>(y) + glyph.top, rgb);
    }
    pen += glyph.advance;
  }
  return static_cast<int>(pen - x);
}

}  // namespace platform::font
