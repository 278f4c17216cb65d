// picture_scaler.cpp - the window surface's own scaler.
#include "picture_scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace backend {

Placement PlacePicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight) {
  Placement p;
  if (pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return p;
  int factor = std::min(windowWidth / pictureWidth, windowHeight / pictureHeight);
  if (factor >= 1) {
    p.factor = factor;
    p.width = pictureWidth * factor;
    p.height = pictureHeight * factor;
  } else {
    // Shrink along whichever side is tighter, keeping at least one pixel.
    int64_t byWidth = int64_t{windowWidth} * pictureHeight;
    int64_t byHeight = int64_t{windowHeight} * pictureWidth;
    if (byWidth <= byHeight) {
      p.width = windowWidth;
      p.height = static_cast<int>(byWidth / pictureWidth);
    } else {
      p.height = windowHeight;
      p.width = static_cast<int>(byHeight / pictureHeight);
    }
    p.width = std::max(p.width, 1);
    p.height = std::max(p.height, 1);
  }
  p.x = (windowWidth - p.width) / 2;
  p.y = (windowHeight - p.height) / 2;
  return p;
}

namespace {

// The common factors with the repeat count known to the compiler, which then
// writes each source pixel's copies as one vector store.
template <int K>
void ExpandRow(const uint32_t* src, int srcWidth, uint32_t* dst) {
  for (int sx = 0; sx < srcWidth; ++sx, dst += K) {
    const uint32_t v = src[sx];
    for (int j = 0; j < K; ++j) dst[j] = v;
  }
}

}  // namespace

void PictureScaler::PrepareColumns(int srcWidth, int width) {
  if (columnsFor_ == srcWidth && columnsWidth_ == width) return;
  columns_.resize(static_cast<size_t>(width));
  // Sample at each target pixel's centre so that the picture stays centred.
  for (int x = 0; x < width; ++x)
    columns_[static_cast<size_t>(x)] =
        static_cast<int>((int64_t{2} * x + 1) * srcWidth / (int64_t{2} * width));
  columnsFor_ = srcWidth;
  columnsWidth_ = width;
}

namespace {

uint64_t Rotate(uint64_t v, int by) { return (v << by) | (v >> (64 - by)); }

// Four independent lanes of xor-and-multiply, one 64-bit word (two pixels)
// at a time. Each step is invertible, so a difference confined to one lane
// always survives to the end, and the lanes are merged by rotations, which
// keep it too.
uint64_t RowHash(const uint32_t* row, int width) {
  constexpr uint64_t K = 0x9E3779B97F4A7C15u;
  uint64_t a = 1, b = 2, c = 3, d = 4;
  auto word = [row](int i) {
    uint64_t w;
    std::memcpy(&w, row + 2 * i, sizeof w);
    return w;
  };
  const int words = width / 2;
  int i = 0;
  for (; i + 4 <= words; i += 4) {
    a = (a ^ word(i)) * K;
    b = (b ^ word(i + 1)) * K;
    c = (c ^ word(i + 2)) * K;
    d = (d ^ word(i + 3)) * K;
  }
  for (; i < words; ++i) a = (a ^ word(i)) * K;
  if (width % 2) b = (b ^ row[width - 1]) * K;
  return a ^ Rotate(b, 16) ^ Rotate(c, 32) ^ Rotate(d, 48);
}

}  // namespace

RowSpan ChangedRows::Update(const uint32_t* src, int width, int height, int pitch) {
  bool fresh = width != width_ || height != height_;
  if (fresh) {
    hashes_.resize(static_cast<size_t>(height));
    width_ = width;
    height_ = height;
  }
  RowSpan span;
  for (int y = 0; y < height; ++y) {
    uint64_t h = RowHash(src + static_cast<std::ptrdiff_t>(y) * pitch, width);
    uint64_t& kept = hashes_[static_cast<size_t>(y)];
    if (!fresh && h == kept) continue;
    kept = h;
    if (span.Empty()) span.first = y;
    span.last = y + 1;
  }
  return span;
}

void PictureScaler::Scale(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch,
                          uint32_t* dst, int dstWidth, int dstHeight, int dstPitch,
                          const Placement& at, bool clearBorders) {
  RowSpan covered;
  ScaleRows(src, srcWidth, srcHeight, srcPitch, dst, dstWidth, dstHeight, dstPitch, at,
            clearBorders, RowSpan{0, srcHeight}, &covered);
}

void PictureScaler::ScaleRows(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch,
                              uint32_t* dst, int dstWidth, int dstHeight, int dstPitch,
                              const Placement& at, bool clearBorders, RowSpan rows,
                              RowSpan* covered) {
  *covered = RowSpan{};
  if (!dst || dstWidth <= 0 || dstHeight <= 0) return;
  auto row = [&](int y) { return dst + static_cast<std::ptrdiff_t>(y) * dstPitch; };
  bool fits = src && srcWidth > 0 && srcHeight > 0 && at.width > 0 && at.height > 0 &&
              at.x >= 0 && at.y >= 0 && at.x + at.width <= dstWidth &&
              at.y + at.height <= dstHeight;
  if (!fits) {
    for (int y = 0; y < dstHeight; ++y) std::fill_n(row(y), dstWidth, 0u);
    *covered = RowSpan{0, dstHeight};
    return;
  }
  rows.first = std::max(rows.first, 0);
  rows.last = std::min(rows.last, srcHeight);
  if (clearBorders) {
    for (int y = 0; y < at.y; ++y) std::fill_n(row(y), dstWidth, 0u);
    for (int y = at.y + at.height; y < dstHeight; ++y) std::fill_n(row(y), dstWidth, 0u);
    for (int y = at.y; y < at.y + at.height; ++y) {
      std::fill_n(row(y), at.x, 0u);
      std::fill_n(row(y) + at.x + at.width, dstWidth - at.x - at.width, 0u);
    }
  }

  const size_t rowBytes = sizeof(uint32_t) * static_cast<size_t>(at.width);
  int k = at.factor;
  if (k >= 1 && at.width == srcWidth * k && at.height == srcHeight * k) {
    if (!rows.Empty()) *covered = RowSpan{at.y + rows.first * k, at.y + rows.last * k};
    for (int sy = rows.first; sy < rows.last; ++sy) {
      const uint32_t* s = src + static_cast<std::ptrdiff_t>(sy) * srcPitch;
      uint32_t* first = row(at.y + sy * k) + at.x;
      if (k == 1) {
        std::memcpy(first, s, rowBytes);
        continue;
      }
      switch (k) {
        case 2: ExpandRow<2>(s, srcWidth, first); break;
        case 3: ExpandRow<3>(s, srcWidth, first); break;
        case 4: ExpandRow<4>(s, srcWidth, first); break;
        default: {
          uint32_t* d = first;
          for (int sx = 0; sx < srcWidth; ++sx, d += k) std::fill_n(d, k, s[sx]);
        }
      }
      for (int j = 1; j < k; ++j) std::memcpy(row(at.y + sy * k + j) + at.x, first, rowBytes);
    }
    return;
  }

  PrepareColumns(srcWidth, at.width);
  int lastSy = -1;
  for (int y = 0; y < at.height; ++y) {
    int sy = static_cast<int>((int64_t{2} * y + 1) * srcHeight / (int64_t{2} * at.height));
    if (sy < rows.first) continue;
    if (sy >= rows.last) break;
    if (covered->Empty()) covered->first = at.y + y;
    covered->last = at.y + y + 1;
    uint32_t* d = row(at.y + y) + at.x;
    if (sy == lastSy) {
      std::memcpy(d, d - dstPitch, rowBytes);
      continue;
    }
    const uint32_t* s = src + static_cast<std::ptrdiff_t>(sy) * srcPitch;
    for (int x = 0; x < at.width; ++x) d[x] = s[columns_[static_cast<size_t>(x)]];
    lastSy = sy;
  }
}

}  // namespace backend
