// picture_scaler_test.cpp - where the picture lands in a window, and which pixels it paints.
#include "backend/sdl/picture_scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace backend {
namespace {

// Checks the two steps of showing a picture: PlacePicture chooses factor, position and size, and
// PictureScaler paints by that placement. A factor of 0 means shrinking. Picture builds sources
// with distinct pixels and target buffers start with a stale value, so wrong samples, padding that
// leaks in and untouched pixels can all be told apart. A placement has to fit the window it is
// used with.
struct PlaceCase {
  int windowW, windowH;
  int factor, x, y, width, height;
};

TEST(PlacePicture, LargestWholeFactorCentredElseShrinkKeepingAspect) {
  // Halves and shrunk sizes round down. 1279x959 gives factor 1 at ((1279 - 640) / 2, (959 - 480)
  // / 2) = (319, 239). 600x200 is limited by height: width 200 * 640 / 480 = 266, x = (600 - 266)
  // / 2 = 167.
  const PlaceCase cases[] = {
      {640, 480, 1, 0, 0, 640, 480},       // exact
      {1024, 768, 1, 192, 144, 640, 480},  // factor 1 with borders all round
      {1280, 960, 2, 0, 0, 1280, 960},
      {1279, 959, 1, 319, 239, 640, 480},  // one pixel short of factor 2
      {1920, 1080, 2, 320, 60, 1280, 960},
      {2560, 1440, 3, 320, 0, 1920, 1440},
      {3840, 2160, 4, 640, 120, 2560, 1920},
      {1280, 480, 1, 320, 0, 640, 480},    // wide: height limits
      {320, 240, 0, 0, 0, 320, 240},       // smaller: shrink
      {400, 400, 0, 0, 50, 400, 300},      // shrink, width limits
      {600, 200, 0, 167, 0, 266, 200},     // shrink, height limits
      {0, 480, 0, 0, 0, 0, 0},             // nothing to draw into
  };
  for (const PlaceCase& c : cases) {
    Placement p = PlacePicture(640, 480, c.windowW, c.windowH);
    SCOPED_TRACE(testing::Message() << c.windowW << "x" << c.windowH);
    EXPECT_EQ(p.factor, c.factor);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
  }
}

constexpr uint32_t STALE = 0xDEADBEEF;  // what the window held before

// A picture whose every pixel differs, with padding beyond its width that
// must never show.
std::vector<uint32_t> Picture(int w, int h, int pitch) {
  // Pixel (2, 1) becomes 0x020003. Adding 1 to both coordinates keeps every picture pixel
  // non-zero, so none can pass for a black border.
  std::vector<uint32_t> p(static_cast<size_t>(pitch) * h, 0x00FF00FFu);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[static_cast<size_t>(y) * pitch + x] = 0x010000u * (y + 1) + (x + 1);
  return p;
}

TEST(PictureScaler, WholeFactorRepeatsEachPixelAndBlackensBorders) {
  // 3x2 at factor 3 is 9x6. The one spare row halves to an offset of 0, so the whole border is row
  // 6 at the bottom.
  const int w = 3, h = 2, pitch = 5, winW = 9, winH = 7;
  std::vector<uint32_t> src = Picture(w, h, pitch);
  std::vector<uint32_t> dst(static_cast<size_t>(winW) * winH, STALE);
  Placement at = PlacePicture(w, h, winW, winH);
  ASSERT_EQ(at.factor, 3);
  ASSERT_EQ(at.x, 0);
  ASSERT_EQ(at.y, 0);
  PictureScaler scaler;
  scaler.Scale(src.data(), w, h, pitch, dst.data(), winW, winH, winW, at, true);
  for (int y = 0; y < winH; ++y)
    for (int x = 0; x < winW; ++x) {
      // Source rows are found by pitch, not width; stepping by width would read the padding.
      uint32_t want = y < 6 ? src[static_cast<size_t>(y / 3) * pitch + x / 3] : 0u;
      EXPECT_EQ(dst[static_cast<size_t>(y) * winW + x], want) << x << "," << y;
    }
}

TEST(PictureScaler, BordersAreLeftAloneUnlessAsked) {
  const int w = 2, h = 2, winW = 6, winH = 4;
  std::vector<uint32_t> src = Picture(w, h, w);
  Placement at = PlacePicture(w, h, winW, winH);  // factor 2 at (1, 0)
  ASSERT_EQ(at.factor, 2);
  ASSERT_EQ(at.x, 1);
  for (bool clear : {true, false}) {
    std::vector<uint32_t> dst(static_cast<size_t>(winW) * winH, STALE);
    PictureScaler scaler;
    scaler.Scale(src.data(), w, h, w, dst.data(), winW, winH, winW, at, clear);
    // The picture fills columns 1 to 4 and all rows, leaving columns 0 and 5 as border. Column 4
    // shows source column (4 - 1) / 2 = 1.
    for (int y = 0; y < winH; ++y) {
      EXPECT_EQ(dst[static_cast<size_t>(y) * winW + 0], clear ? 0u : STALE);
      EXPECT_EQ(dst[static_cast<size_t>(y) * winW + 5], clear ? 0u : STALE);
      EXPECT_EQ(dst[static_cast<size_t>(y) * winW + 1], src[static_cast<size_t>(y / 2) * w]);
      EXPECT_EQ(dst[static_cast<size_t>(y) * winW + 4], src[static_cast<size_t>(y / 2) * w + 1]);
    }
  }
}

TEST(PictureScaler, ShrinkSamplesTheNearestSourcePixel) {
  const int w = 4, h = 4, pitch = 6, winW = 2, winH = 3;
  std::vector<uint32_t> src = Picture(w, h, pitch);
  std::vector<uint32_t> dst(static_cast<size_t>(winW) * winH, STALE);
  Placement at = PlacePicture(w, h, winW, winH);  // 2x2 at (0, 0), one black row below
  ASSERT_EQ(at.factor, 0);
  ASSERT_EQ(at.width, 2);
  ASSERT_EQ(at.height, 2);
  PictureScaler scaler;
  scaler.Scale(src.data(), w, h, pitch, dst.data(), winW, winH, winW, at, true);
  auto s = [&](int x, int y) { return src[static_cast<size_t>(y) * pitch + x]; };
  // Samples are taken at pixel centres: target 0 reads source (2 * 0 + 1) * 4 / (2 * 2) = 1 and
  // target 1 reads 3. The two zeros are the black row below.
  const uint32_t want[] = {s(1, 1), s(3, 1), s(1, 3), s(3, 3), 0u, 0u};
  for (size_t i = 0; i < dst.size(); ++i) EXPECT_EQ(dst[i], want[i]) << i;
}

TEST(PictureScaler, PlacementOutsideTheWindowOnlyClears) {
  const int winW = 4, winH = 4;
  std::vector<uint32_t> src = Picture(4, 4, 4);
  std::vector<uint32_t> dst(static_cast<size_t>(winW) * winH, STALE);
  // This placement is 8x8 and the window 4x4, so nothing of the picture is drawn. The window turns
  // black even though clearing was not requested.
  Placement at = PlacePicture(4, 4, 8, 8);  // made for a bigger window
  PictureScaler scaler;
  scaler.Scale(src.data(), 4, 4, 4, dst.data(), winW, winH, winW, at, false);
  for (uint32_t v : dst) EXPECT_EQ(v, 0u);
}

// Drawing an area gives exactly the pixels a whole drawing gives inside the
// window rectangle it reports, and touches nothing outside it.
TEST(PictureScaler, ScaleAreaDrawsOnlyTheWindowPixelsOfThatArea) {
  struct Case {
    const char* what;
    int w, h, winW, winH;
    Rect area;
    // Right and bottom are exclusive. With factor 3 the 3x2 picture sits at (1, 1), so source
    // column 2 covers x from 1 + 2 * 3 = 7 up to 10. When 8 shrinks to 4, the sampled columns are
    // 1, 3, 5 and 7; area 2..6 holds 3 and 5, giving targets 1 and 2, while 2..3 holds none and
    // stays empty.
    Rect covered;  // expected, in window pixels
  } cases[] = {
      {"factor 2, middle", 4, 4, 8, 8, {1, 1, 3, 2}, {2, 2, 6, 4}},
      {"factor 3 with borders", 3, 2, 11, 8, {2, 0, 3, 2}, {7, 1, 10, 7}},
      {"factor 1, clipped to the picture", 4, 3, 6, 3, {-5, 2, 9, 9}, {1, 2, 5, 3}},
      {"shrink", 8, 8, 4, 4, {2, 0, 6, 4}, {1, 0, 3, 2}},
      {"shrink, between samples", 8, 8, 4, 4, {2, 2, 3, 3}, {}},
      {"outside the picture", 4, 4, 8, 8, {4, 0, 6, 4}, {}},
      {"empty", 4, 4, 8, 8, {1, 1, 1, 3}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> src = Picture(c.w, c.h, c.w + 1);
    Placement at = PlacePicture(c.w, c.h, c.winW, c.winH);
    std::vector<uint32_t> whole(static_cast<size_t>(c.winW) * c.winH, STALE);
    PictureScaler scaler;
    // Borders are not cleared here, so they stay stale in both buffers.
    scaler.Scale(src.data(), c.w, c.h, c.w + 1, whole.data(), c.winW, c.winH, c.winW, at, false);
    std::vector<uint32_t> part(whole.size(), STALE);
    Rect covered;
    scaler.ScaleArea(src.data(), c.w, c.h, c.w + 1, part.data(), c.winW, c.winH, c.winW, at, c.area,
                     &covered);
    EXPECT_EQ(covered.left, c.covered.left);
    EXPECT_EQ(covered.top, c.covered.top);
    EXPECT_EQ(covered.right, c.covered.right);
    EXPECT_EQ(covered.bottom, c.covered.bottom);
    for (int y = 0; y < c.winH; ++y)
      for (int x = 0; x < c.winW; ++x) {
        // Uses the reported rectangle, already checked above; an empty one makes every pixel count
        // as outside and therefore stale.
        bool inside = x >= covered.left && x < covered.right && y >= covered.top && y < covered.bottom;
        size_t i = static_cast<size_t>(y) * c.winW + x;
        ASSERT_EQ(part[i], inside ? whole[i] : STALE) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace backend
