// blit.cpp - colour fills and copies between surfaces: what they draw, told to the frame cache, and the pixel loops.
#include <algorithm>
#include <cstring>

#include "ddraw/surface.h"

namespace platform::ddraw {

void Surface::Fill(const RECT& r, uint32_t value) {
  if (r.left == 0 && r.top == 0 && r.right == width_ && r.bottom == height_) {
    Clear(value);
    return;
  }
  Written();
  ddraw::Drawing d;
  d.kind = ddraw::Drawing::FILL;
  d.box = r;
  d.a = value;
  if (!Skip(d)) FillRect(r, value);
  Record(d, r);
}

void Surface::Copy(const RECT& d, Surface& src, const RECT& s, bool keyed) {
  Written();
  ddraw::Drawing drawing;
  drawing.kind = ddraw::Drawing::COPY;
  drawing.box = d;
  drawing.source = s;
  drawing.sourceSurface = &src;
  drawing.a = src.id_;
  drawing.b = src.version_;
  drawing.c = keyed && src.hasKey_ ? static_cast<uint64_t>(src.keyHigh_) << 32 | src.keyLow_ : ddraw::Drawing::KEY_NONE;
  if (&src == this) {
    // A copy within one surface depends on what it overwrites.
    Settle();
    Record(drawing, d);
    buf_.log->Forget();
  } else {
    if (Skip(drawing)) {
      Record(drawing, d);
      return;
    }
    src.Settle();
    Record(drawing, d);
  }
  CopyPixels(d, src, s, keyed);
}

// The loops work on local copies: their stores of 32-bit pixels could
// otherwise be the rectangle's or the surface's own fields, read again
// on every row.
void Surface::FillRect(const RECT& r, uint32_t value) {
  const LONG left = r.left, right = r.right, top = r.top, bottom = r.bottom;
  const ptrdiff_t pitch = pitch_;
  uint8_t* const base = buf_.memory.data();
  if (bpp_ == 16) {
    for (LONG y = top; y < bottom; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(base + y * pitch);
      std::fill(row + left, row + right, static_cast<uint16_t>(value));
    }
    return;
  }
  for (LONG y = top; y < bottom; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(base + y * pitch);
    std::fill(row + left, row + right, value);
  }
}

void Surface::CopyPixels(const RECT& d, const Surface& src, const RECT& s, bool keyed) {
  const bool useKey = keyed && src.hasKey_;
  const int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
  const int dLeft = d.left, dTop = d.top, sLeft = s.left, sTop = s.top;
  const bool same = dw == sw && dh == sh;
  const ptrdiff_t pitch = pitch_, srcPitch = src.pitch_;
  uint8_t* const base = buf_.memory.data();
  const uint8_t* const srcBase = src.buf_.memory.data();
  const uint32_t low = src.keyLow_, high = src.keyHigh_, span = high - low;
  const bool wide = bpp_ == 32;  // both: copies are between surfaces of one format
  for (int row = 0; row < dh; ++row) {
    int sy = sTop + (same ? row : static_cast<int>(static_cast<int64_t>(row) * sh / dh));
    uint8_t* drow = base + (dTop + row) * pitch;
    const uint8_t* srow = srcBase + sy * srcPitch;
    if (wide && same) {
      // The common case, a sprite blit: straight 32-bit rows.
      uint32_t* out = reinterpret_cast<uint32_t*>(drow) + dLeft;
      const uint32_t* in = reinterpret_cast<const uint32_t*>(srow) + sLeft;
      if (!useKey) {
        std::memcpy(out, in, sizeof(uint32_t) * static_cast<size_t>(dw));
        continue;
      }
      for (int col = 0; col < dw; ++col) {
        uint32_t v = in[col];
        out[col] = v - low <= span ? out[col] : v;
      }
      continue;
    }
    for (int col = 0; col < dw; ++col) {
      int sx = sLeft + (same ? col : static_cast<int>(static_cast<int64_t>(col) * sw / dw));
      uint32_t v = wide ? reinterpret_cast<const uint32_t*>(srow)[sx] : reinterpret_cast<const uint16_t*>(srow)[sx];
      if (useKey && v >= low && v <= high) continue;
      if (wide)
        reinterpret_cast<uint32_t*>(drow)[dLeft + col] = v;
      else
        reinterpret_cast<uint16_t*>(drow)[dLeft + col] = static_cast<uint16_t>(v);
    }
  }
}

}  // namespace platform::ddraw
