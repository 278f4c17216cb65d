// rect_merge.h - when two changed rectangles go out better as the one box around them.
#pragma once

#include "backend/backend.h"

namespace backend {

// Merges rectangles in place wherever the box around two of them holds no
// more pixels than the two do apart: they overlap, or they touch along a
// whole side, so the box sends the same pixels or fewer in one piece.
// Rectangles that merely cross or lie apart stay as they are. Returns the
// new count; the rectangles are in rects[0..count-1], in no promised order.
// Empty rectangles take part as any other; callers drop them first.
int MergeRects(Rect* rects, int count);

}  // namespace backend
