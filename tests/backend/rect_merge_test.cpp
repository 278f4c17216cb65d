// rect_merge_test.cpp - the one rule for merging changed rectangles, where the two old rules differed.
#include "backend/common/rect_merge.h"

#include <gtest/gtest.h>

#include <vector>

namespace backend {
namespace {

// The frame's damage once merged on "no bigger than the two", the window
// surface on "smaller than the two": they parted on a box exactly as big as
// the two, which the one rule merges (the same pixels, one send fewer).
TEST(MergeRects, OneBoxWhereItSendsNoMorePixelsThanTheTwo) {
  const struct {
    const char* what;
    std::vector<Rect> in;
    std::vector<Rect> out;
    bool tie;  // the box holds exactly the two: where the old rules differed
  } cases[] = {
      {"apart", {{0, 0, 10, 10}, {50, 50, 60, 60}}, {{0, 0, 10, 10}, {50, 50, 60, 60}}, false},
      {"side by side", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}, true},
      {"one above the other", {{5, 0, 25, 4}, {5, 4, 25, 9}}, {{5, 0, 25, 9}}, true},
      {"side by side, offset", {{0, 0, 10, 10}, {10, 1, 20, 11}}, {{0, 0, 10, 10}, {10, 1, 20, 11}}, false},
      {"with a gap of one", {{0, 0, 10, 10}, {11, 0, 21, 10}}, {{0, 0, 10, 10}, {11, 0, 21, 10}}, false},
      {"overlapping", {{0, 0, 10, 10}, {5, 0, 15, 10}}, {{0, 0, 15, 10}}, false},
      {"one inside the other", {{0, 0, 20, 20}, {5, 5, 7, 7}}, {{0, 0, 20, 20}}, false},
      {"the same twice", {{3, 3, 9, 9}, {3, 3, 9, 9}}, {{3, 3, 9, 9}}, false},
      {"a chain", {{0, 0, 10, 10}, {40, 0, 50, 10}, {8, 0, 42, 10}}, {{0, 0, 50, 10}}, false},
      {"a row of touching cells", {{0, 0, 4, 4}, {8, 0, 12, 4}, {4, 0, 8, 4}}, {{0, 0, 12, 4}}, true},
      {"crossing bars", {{0, 10, 100, 12}, {49, 0, 51, 100}}, {{0, 10, 100, 12}, {49, 0, 51, 100}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Rect> rects = c.in;
    int n = MergeRects(rects.data(), static_cast<int>(rects.size()));
    ASSERT_EQ(n, static_cast<int>(c.out.size()));
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(rects[i].left, c.out[i].left) << i;
      EXPECT_EQ(rects[i].top, c.out[i].top) << i;
      EXPECT_EQ(rects[i].right, c.out[i].right) << i;
      EXPECT_EQ(rects[i].bottom, c.out[i].bottom) << i;
    }
    // A tie is where a merge on "smaller than the two" kept them apart.
    EXPECT_EQ(c.tie, c.in.size() > c.out.size() && [&] {
      int64_t apart = 0;
      for (const Rect& r : c.in) apart += int64_t{r.right - r.left} * (r.bottom - r.top);
      const Rect& box = c.out[0];
      return int64_t{box.right - box.left} * (box.bottom - box.top) == apart;
    }());
  }
}

}  // namespace
}  // namespace backend
