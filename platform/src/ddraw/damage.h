// damage.h - where a surface was written since it was last cleared to one colour, and which parts of two frames differ.
#pragma once

#include <windows.h>

#include <cstdint>

#include "backend/backend.h"

namespace ddraw {

// The parts of a pixel buffer written since it was last cleared: a few
// rectangles, merged into one box when there would be too many.
struct Damage {
  static constexpr int MAX_RECTS = 32;
  RECT rects[MAX_RECTS];
  int count = 0;
  // Adds the rectangle, clipped to a width x height buffer.
  void Add(LONG left, LONG top, LONG right, LONG bottom, int width, int height);
  void Clear() { count = 0; }
};

// Most rectangles ChangedRects gives.
constexpr int MAX_CHANGED = 2 * Damage::MAX_RECTS;

// Where frame `now` differs from frame `before`, two buffers of one size and
// pitch (bytes) that each were cleared to the same colour and then drawn
// within their damage: the rows of each damage rectangle whose pixels differ,
// as rectangles in pixels, overlapping ones merged where that covers fewer
// pixels. Returns their number (0: the same picture); writes at most
// MAX_CHANGED into out.
int ChangedRects(const uint8_t* now, const Damage& nowDamage, const uint8_t* before, const Damage& beforeDamage,
                 int pitch, int bytesPerPixel, backend::Rect* out);

}  // namespace ddraw
