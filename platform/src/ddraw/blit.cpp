// blit.cpp - colour fills and copies between surfaces: what they draw, told to the frame cache, and the pixel loops.
#include <algorithm>
#include <cstring>

#include "ddraw/surface.h"

namespace ddraw {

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

uint32_t Surface::Get(int x, int y) const {
  const uint8_t* row = buf_.memory.data() + static_cast<ptrdiff_t>(y) * pitch_;
  return bpp_ == 16 ? reinterpret_cast<const uint16_t*>(row)[x] : reinterpret_cast<const uint32_t*>(row)[x];
}

void Surface::FillRect(const RECT& r, uint32_t value) {
  for (LONG y = r.top; y < r.bottom; ++y) {
    uint8_t* row = buf_.memory.data() + static_cast<ptrdiff_t>(y) * pitch_;
    if (bpp_ == 16)
      std::fill(reinterpret_cast<uint16_t*>(row) + r.left, reinterpret_cast<uint16_t*>(row) + r.right,
                static_cast<uint16_t>(value));
    else
      std::fill(reinterpret_cast<uint32_t*>(row) + r.left, reinterpret_cast<uint32_t*>(row) + r.right, value);
  }
}

void Surface::CopyPixels(const RECT& d, const Surface& src, const RECT& s, bool keyed) {
  bool useKey = keyed && src.hasKey_;
  int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
  bool same = dw == sw && dh == sh;
  for (int row = 0; row < dh; ++row) {
    int sy = s.top + (same ? row : static_cast<int>(static_cast<int64_t>(row) * sh / dh));
    uint8_t* drow = buf_.memory.data() + static_cast<ptrdiff_t>(d.top + row) * pitch_;
    if (bpp_ == 32 && same) {
      // The common case, a sprite blit: straight 32-bit rows.
      uint32_t* out = reinterpret_cast<uint32_t*>(drow) + d.left;
      const uint32_t* in =
          reinterpret_cast<const uint32_t*>(src.buf_.memory.data() + static_cast<ptrdiff_t>(sy) * src.pitch_) + s.left;
      if (!useKey) {
        std::memcpy(out, in, sizeof(uint32_t) * static_cast<size_t>(dw));
        continue;
      }
      const uint32_t low = src.keyLow_, span = src.keyHigh_ - src.keyLow_;
      for (int col = 0; col < dw; ++col) {
        uint32_t v = in[col];
        out[col] = v - low <= span ? out[col] : v;
      }
      continue;
    }
    for (int col = 0; col < dw; ++col) {
      int sx = s.left + (same ? col : static_cast<int>(static_cast<int64_t>(col) * sw / dw));
      uint32_t v = src.Get(sx, sy);
      if (useKey && v >= src.keyLow_ && v <= src.keyHigh_) continue;
      if (bpp_ == 16)
        reinterpret_cast<uint16_t*>(drow)[d.left + col] = static_cast<uint16_t>(v);
      else
        reinterpret_cast<uint32_t*>(drow)[d.left + col] = v;
    }
  }
}

}  // namespace ddraw
