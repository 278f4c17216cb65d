// damage.h - where a surface was written since it was last cleared to one colour, and which parts of two frames differ.
#pragma once

#include <windows.h>

#include <cstdint>

#include "backend/backend.h"

namespace platform::ddraw {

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

// One drawing, told exactly enough that the same drawing made again, onto the
// same pixels, is known to give the same pixels.
struct Drawing {
  enum Kind : uint8_t { FILL, COPY, TEXT } kind = FILL;
  RECT box{};  // FILL, COPY: where; TEXT: the point it is drawn at (left, top)
  // FILL: the value. COPY: the source's identity and version, and its key
  // (or KEY_NONE). TEXT: the face and the colour and background mode.
  uint64_t a = 0, b = 0, c = 0;
  RECT source{};                        // COPY
  const void* sourceSurface = nullptr;  // COPY: to copy again from; not part of what the drawing is
  static constexpr int MAX_TEXT = 96;
  int textLength = 0;
  char text[MAX_TEXT];
  static constexpr uint64_t KEY_NONE = ~uint64_t{0};
  bool operator==(const Drawing& other) const;
};

// Every drawing since the buffer was cleared to one colour, in order, while
// each could be told exactly (known); a drawing that cannot be told, or one
// too many, makes the log unknown until the next clear.
struct DrawingLog {
  static constexpr int MAX = 64;
  Drawing entries[MAX];
  int count = 0;
  bool known = true;
  void Clear() {
    count = 0;
    known = true;
  }
  void Add(const Drawing& d) {
    if (!known) return;
    if (count == MAX || (d.kind == Drawing::TEXT && d.textLength > Drawing::MAX_TEXT)) {
      known = false;
      return;
    }
    entries[count++] = d;
  }
  void Forget() { known = false; }
  // Both known and the same drawings in the same order.
  bool SameAs(const DrawingLog& other) const;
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

}  // namespace platform::ddraw
