// rect_merge.cpp - the one rule for merging changed rectangles.
#include "backend/common/rect_merge.h"

#include <algorithm>
#include <cstdint>

namespace backend {
namespace {

int64_t Area(const Rect& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }

Rect Union(const Rect& a, const Rect& b) {
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

}  // namespace

// A box exactly as big as the two (two halves of one rectangle) merges too:
// the same pixels in one piece cost one send instead of two.
int MergeRects(Rect* rects, int count) {
  for (bool merged = true; merged;) {
    merged = false;
    for (int i = 0; i < count && !merged; ++i) {
      for (int j = i + 1; j < count; ++j) {
        Rect box = Union(rects[i], rects[j]);
        if (Area(box) > Area(rects[i]) + Area(rects[j])) continue;
        rects[i] = box;
        rects[j] = rects[--count];
        merged = true;
        break;
      }
    }
  }
  return count;
}

}  // namespace backend
