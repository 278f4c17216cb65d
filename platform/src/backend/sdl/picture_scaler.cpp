// picture_scaler.cpp - the window surface's own scaler.
#include "picture_scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace backend {

namespace {

// The common factors with the repeat count known to the compiler, which then
// writes each source pixel's copies as one vector store.
template <int K>
void ExpandRow(const uint32_t* src, int srcWidth, uint32_t* dst) {
  // Each source pixel advances dst by K, so with K = 3 source pixel 2 fills dst[6] to dst[8].
  for (int sx = 0; sx < srcWidth; ++sx, dst += K) {
    const uint32_t v = src[sx];
    for (int j = 0; j < K; ++j) dst[j] = v;
  }
}

}  // namespace

// Rebuilds the table only when either width differs from the last call. Source 4 wide shown 2
// wide: column 0 takes 1 * 4 / 4 = 1 and column 1 takes 3 * 4 / 4 = 3. Entries stay below srcWidth
// and never decrease, which ScaleArea's binary searches depend on.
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

// Nothing is clipped here, so the placement must already lie inside dst; Scale checks that with
// Fits before calling.
void PictureScaler::ClearBorders(uint32_t* dst, int dstWidth, int dstHeight, int dstPitch,
                                 const Placement& at) {
  auto row = [&](int y) { return dst + static_cast<std::ptrdiff_t>(y) * dstPitch; };
  for (int y = 0; y < at.y; ++y) std::fill_n(row(y), dstWidth, 0u);
  for (int y = at.y + at.height; y < dstHeight; ++y) std::fill_n(row(y), dstWidth, 0u);
  // Beside the picture only the two side strips are filled: with dstWidth 10, x 2 and width 6,
  // columns 0 to 1 and 8 to 9.
  for (int y = at.y; y < at.y + at.height; ++y) {
    std::fill_n(row(y), at.x, 0u);
    std::fill_n(row(y) + at.x + at.width, dstWidth - at.x - at.width, 0u);
  }
}

namespace {

bool Fits(const uint32_t* src, int srcWidth, int srcHeight, int dstWidth, int dstHeight,
          const Placement& at) {
  return src && srcWidth > 0 && srcHeight > 0 && at.width > 0 && at.height > 0 && at.x >= 0 &&
         at.y >= 0 && at.x + at.width <= dstWidth && at.y + at.height <= dstHeight;
}

}  // namespace

void PictureScaler::Scale(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch,
                          uint32_t* dst, int dstWidth, int dstHeight, int dstPitch,
                          const Placement& at, bool clearBorders) {
  Rect covered;
  ScaleArea(src, srcWidth, srcHeight, srcPitch, dst, dstWidth, dstHeight, dstPitch, at,
            Rect{0, 0, srcWidth, srcHeight}, &covered);
  // When the placement does not fit, ScaleArea has already blackened all of dst, and these borders
  // would reach outside it.
  if (clearBorders && dst && Fits(src, srcWidth, srcHeight, dstWidth, dstHeight, at))
    ClearBorders(dst, dstWidth, dstHeight, dstPitch, at);
}

void PictureScaler::ScaleArea(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch,
                              uint32_t* dst, int dstWidth, int dstHeight, int dstPitch,
                              const Placement& at, Rect area, Rect* covered) {
  *covered = Rect{};
  if (!dst || dstWidth <= 0 || dstHeight <= 0) return;
  auto row = [&](int y) { return dst + static_cast<std::ptrdiff_t>(y) * dstPitch; };
  if (!Fits(src, srcWidth, srcHeight, dstWidth, dstHeight, at)) {
    for (int y = 0; y < dstHeight; ++y) std::fill_n(row(y), dstWidth, 0u);
    *covered = Rect{0, 0, dstWidth, dstHeight};
    return;
  }
  // The clipping keeps every later source read inside the picture; an area left empty by it draws
  // nothing and leaves *covered empty.
  area.left = std::max(area.left, 0);
  area.top = std::max(area.top, 0);
  area.right = std::min(area.right, srcWidth);
  area.bottom = std::min(area.bottom, srcHeight);
  if (area.left >= area.right || area.top >= area.bottom) return;

  int k = at.factor;
  // The factor is used only if the placement's size agrees with it exactly; otherwise the lookup
  // path below handles the sizes as they are.
  if (k >= 1 && at.width == srcWidth * k && at.height == srcHeight * k) {
    const int columns = area.right - area.left;
    const size_t rowBytes = sizeof(uint32_t) * static_cast<size_t>(columns) * k;
    // With at.x = 10, area.left = 5 and k = 3, drawing starts at window column 25.
    const int x0 = at.x + area.left * k;
    *covered = Rect{x0, at.y + area.top * k, x0 + columns * k, at.y + area.bottom * k};
    for (int sy = area.top; sy < area.bottom; ++sy) {
      const uint32_t* s = src + static_cast<std::ptrdiff_t>(sy) * srcPitch + area.left;
      uint32_t* first = row(at.y + sy * k) + x0;
      if (k == 1) {
        std::memcpy(first, s, rowBytes);
        continue;
      }
      switch (k) {
        case 2: ExpandRow<2>(s, columns, first); break;
        case 3: ExpandRow<3>(s, columns, first); break;
        case 4: ExpandRow<4>(s, columns, first); break;
        default: {
          uint32_t* d = first;
          for (int sx = 0; sx < columns; ++sx, d += k) std::fill_n(d, k, s[sx]);
        }
      }
      // The other k - 1 window rows of this source row are copies of the first, so the pixels are
      // widened only once.
      for (int j = 1; j < k; ++j) std::memcpy(row(at.y + sy * k + j) + x0, first, rowBytes);
    }
    return;
  }

  // Shrinking: the window columns and rows whose nearest source pixel lies
  // inside the area.
  PrepareColumns(srcWidth, at.width);
  // The first column at or past each edge gives a half-open range. With columns {1, 3}, an area
  // from 2 to 4 gives x0 = 1 and x1 = 2, while one from 0 to 1 gives an empty range, because
  // source column 0 is not shown at all.
  const int x0 = static_cast<int>(std::lower_bound(columns_.begin(), columns_.end(), area.left) - columns_.begin());
  const int x1 = static_cast<int>(std::lower_bound(columns_.begin(), columns_.end(), area.right) - columns_.begin());
  if (x0 >= x1) return;
  const size_t rowBytes = sizeof(uint32_t) * static_cast<size_t>(x1 - x0);
  int lastSy = -1;
  for (int y = 0; y < at.height; ++y) {
    // The same centre sampling as the columns, in 64 bits so that the product cannot overflow an
    // int. The result never falls as y grows, so the loop can stop at the first row past the area.
    int sy = static_cast<int>((int64_t{2} * y + 1) * srcHeight / (int64_t{2} * at.height));
    if (sy < area.top) continue;
    if (sy >= area.bottom) break;
    // Still empty means this is the first row drawn, which fixes the top and both sides; later
    // rows only move the bottom down.
    if (covered->top == covered->bottom) *covered = Rect{at.x + x0, at.y + y, at.x + x1, at.y + y};
    covered->bottom = at.y + y + 1;
    uint32_t* d = row(at.y + y) + at.x;
    // Neighbouring window rows can share a source row when the height is not reduced. lastSy is
    // set only once a row has been drawn in this call, so the row above already holds these
    // columns.
    if (sy == lastSy) {
      std::memcpy(d + x0, d - dstPitch + x0, rowBytes);
      continue;
    }
    const uint32_t* s = src + static_cast<std::ptrdiff_t>(sy) * srcPitch;
    for (int x = x0; x < x1; ++x) d[x] = s[columns_[static_cast<size_t>(x)]];
    lastSy = sy;
  }
}

}  // namespace backend
