// damage.cpp - damage rectangles and the rows two frames differ in.
#include "ddraw/damage.h"

#include <algorithm>
#include <cstring>

#include "backend/common/rect_merge.h"

namespace platform::ddraw {
namespace {

// Records where a pixel buffer was drawn on and uses that to find the rows in which two frames
// differ without comparing whole buffers. Damage::Add collects clipped rectangles,
// DrawingLog::SameAs compares two frames by their drawings alone, and ChangedRects compares
// pixels, but only inside the collected damage. Covers serves both Add and ChangedRects;
// coinciding edges count as covered.
bool Covers(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

bool Drawing::operator==(const Drawing& o) const {
  auto same = [](const RECT& x, const RECT& y) {
    return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
  };
  if (kind != o.kind || a != o.a || b != o.b || c != o.c || !same(box, o.box)) return false;
  if (kind == COPY && !same(source, o.source)) return false;
  // The lengths are compared first, so memcmp reads only characters both texts have; a length must
  // not exceed MAX_TEXT here.
  if (kind == TEXT && (textLength != o.textLength || std::memcmp(text, o.text, static_cast<size_t>(textLength)) != 0))
    return false;
  return true;
}

bool DrawingLog::SameAs(const DrawingLog& other) const {
  // An unknown log equals nothing, not even itself; two known, empty logs are equal.
  if (!known || !other.known || count != other.count) return false;
  for (int i = 0; i < count; ++i)
    if (!(entries[i] == other.entries[i])) return false;
  return true;
}

void Damage::Add(LONG left, LONG top, LONG right, LONG bottom, int width, int height) {
  left = std::max<LONG>(left, 0);
  top = std::max<LONG>(top, 0);
  right = std::min<LONG>(right, width);
  bottom = std::min<LONG>(bottom, height);
  // With width 640, a span of -5..10 becomes 0..10, while 700..720 becomes 700..640 and is dropped
  // as empty.
  if (left >= right || top >= bottom) return;
  RECT r{left, top, right, bottom};
  for (int i = 0; i < count; ++i)
    if (Covers(rects[i], r)) return;  // a game draws the same places again and again
  // A full list collapses into one bounding box, leaving room for the new rectangle as the second
  // entry. The box may take in untouched pixels, which costs time but misses no change.
  if (count == MAX_RECTS) {
    RECT box = rects[0];
    for (int i = 1; i < count; ++i) {
      box.left = std::min(box.left, rects[i].left);
      box.top = std::min(box.top, rects[i].top);
      box.right = std::max(box.right, rects[i].right);
      box.bottom = std::max(box.bottom, rects[i].bottom);
    }
    rects[0] = box;
    count = 1;
  }
  rects[count++] = r;
}

int ChangedRects(const uint8_t* now, const Damage& nowDamage, const uint8_t* before, const Damage& beforeDamage,
                 int pitch, int bytesPerPixel, backend::Rect* out) {
  // A game draws much the same things at the same places every frame, so
  // most of the old damage lies within the new: compare that only once.
  auto coveredByNow = [&nowDamage](const RECT& r) {
    for (int i = 0; i < nowDamage.count; ++i)
      if (Covers(nowDamage.rects[i], r)) return true;
    return false;
  };
  int count = 0;
  // Both lists are needed: something drawn before and absent now lies only in the old damage.
  for (const Damage* d : {&nowDamage, &beforeDamage}) {
    for (int i = 0; i < d->count; ++i) {
      const RECT& r = d->rects[i];
      if (d == &beforeDamage && coveredByNow(r)) continue;
      size_t bytes = static_cast<size_t>(r.right - r.left) * static_cast<size_t>(bytesPerPixel);
      LONG first = -1, last = -1;
      for (LONG y = r.top; y < r.bottom; ++y) {
        size_t at = static_cast<size_t>(y) * static_cast<size_t>(pitch) +
                    static_cast<size_t>(r.left) * static_cast<size_t>(bytesPerPixel);
        if (std::memcmp(now + at, before + at, bytes) == 0) continue;
        // Equal rows between two differing ones are included: if only rows 10 and 14 differ, the
        // result spans 10 to 15, bottom excluded.
        if (first < 0) first = y;
        last = y;
      }
      if (first >= 0) out[count++] = backend::Rect{r.left, first, r.right, last + 1};
    }
  }
  return backend::MergeRects(out, count);
}

}  // namespace platform::ddraw
