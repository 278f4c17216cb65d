// sprites_test.cpp - the game's embedded art: formats, sizes, white backgrounds, the icon group.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/bmp_reader.h"
#include "resources/resources.h"

namespace {

using platform::FindResourceById;
using platform::Resource;
using platform::ResourceType;

// Looks up the embedded bitmaps and the icon group by type and number, and checks both their raw
// bytes and their decoded pixels. The header tests read fields at fixed offsets through U16 and
// U32, while the picture tests go through Load, which finds a bitmap and decodes it into a pixel
// array. SPRITES gives the expected number and size of each bitmap and drives the first two tests.
// The last two compare the two target pictures with each other and walk the icon directory to the
// images it names.
constexpr uint32_t WHITE = 0xFFFFFF;

// Puts four little-endian bytes together one at a time, so neither alignment nor the host's byte
// order matters: 36 00 00 00 gives 54. The top byte is widened to unsigned before the shift, since
// 0x80 or more would not fit a signed int there.
uint32_t U32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint32_t U16(const unsigned char* p) { return p[0] | (p[1] << 8); }

struct Sprite {
  int id;
  const char* role;
  int width, height;
};
const Sprite SPRITES[] = {
    {113, "LeftMalletRaised", 69, 94},   {112, "LeftMalletStriking", 119, 101},
    {115, "RightMalletRaised", 49, 100}, {114, "RightMalletStriking", 128, 107},
    {123, "TargetNormal", 61, 100},      {124, "TargetHit", 61, 100},
};

// A missing or undecodable bitmap is recorded as a failure but a Bitmap is still returned, so
// callers must check the sizes before they index its pixels.
platform::image::Bitmap Load(int id) {
  platform::image::Bitmap b;
  const Resource* r = FindResourceById(ResourceType::BITMAP, id);
  EXPECT_NE(r, nullptr) << "bitmap " << id;
  if (r != nullptr) {
    EXPECT_TRUE(platform::image::DecodeBmp(r->data, r->size, &b)) << "bitmap " << id;
  }
  return b;
}

// Off white by a few levels on some channel, as anti-aliasing on white leaves.
bool NearWhite(uint32_t p) {
  if (p == WHITE) return false;
  // Each channel must be at least 248: 0xFFF8FF counts as near white, 0xFFF7FF as drawn. White
  // itself was turned away above, so a pixel falls into exactly one of white, fringe and drawn.
  for (int shift : {0, 8, 16}) {
    if (((p >> shift) & 0xFF) < 248) return false;
  }
  return true;
}

TEST(Sprites, AreUncompressedBottomUp24BitBitmapsWithoutPalette) {
  for (const Sprite& s : SPRITES) {
    SCOPED_TRACE(s.role);
    const Resource* r = FindResourceById(ResourceType::BITMAP, s.id);
    ASSERT_NE(r, nullptr);
    // Has to stop the test: the fixed offsets below reach up to byte 49.
    ASSERT_GE(r->size, 54u);
    const unsigned char* h = r->data;
    EXPECT_EQ(h[0], 'B');
    EXPECT_EQ(h[1], 'M');
    EXPECT_EQ(U32(h + 10), 54u) << "pixels right after the headers: no palette";
    EXPECT_EQ(U32(h + 14), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(static_cast<int32_t>(U32(h + 18)), s.width);
    EXPECT_EQ(static_cast<int32_t>(U32(h + 22)), s.height) << "positive: bottom-up";
    EXPECT_EQ(U16(h + 28), 24u);
    EXPECT_EQ(U32(h + 30), 0u) << "BI_RGB";
    EXPECT_EQ(U32(h + 46), 0u) << "no colour table";
    // Rows are padded to a multiple of four bytes. A width of 69 takes 207 bytes, and (207 + 3) /
    // 4 * 4 makes that 208.
    const size_t stride = (static_cast<size_t>(s.width) * 3 + 3) / 4 * 4;
    EXPECT_EQ(r->size, 54 + stride * s.height);
  }
}

TEST(Sprites, StandOnWhiteWithANearWhiteFringeAndClearEdges) {
  for (const Sprite& s : SPRITES) {
    SCOPED_TRACE(s.role);
    const platform::image::Bitmap b = Load(s.id);
    ASSERT_EQ(b.width, s.width);
    ASSERT_EQ(b.height, s.height);
    int white = 0, fringe = 0, drawn = 0;
    for (int y = 0; y < b.height; ++y) {
      for (int x = 0; x < b.width; ++x) {
        const uint32_t p = b.pixels[static_cast<size_t>(y) * b.width + x];
        const bool edge = x == 0 || y == 0 || x == b.width - 1 || y == b.height - 1;
        if (edge) {
          EXPECT_EQ(p, WHITE) << "at " << x << "," << y;
        }
        white += p == WHITE;
        fringe += NearWhite(p);
        drawn += p != WHITE && !NearWhite(p);
      }
    }
    const int total = b.width * b.height;
    // Shares are compared in whole numbers. For a 61x100 sprite that means more than 2440 white
    // pixels, more than 610 drawn ones and more than 161 in the fringe.
    EXPECT_GT(white * 10, total * 4) << "white background";
    EXPECT_GT(drawn * 10, total) << "a picture, not a blank";
    EXPECT_GT(fringe, b.width + b.height) << "fringe around the outline";
  }
}

TEST(Sprites, TargetHitDiffersFromTargetNormalOnlyFaintlyAlongTheLeftOutline) {
  const platform::image::Bitmap normal = Load(123);
  const platform::image::Bitmap hit = Load(124);
  ASSERT_EQ(normal.pixels.size(), hit.pixels.size());
  ASSERT_EQ(normal.width, hit.width);
  int differing = 0;
  for (size_t i = 0; i < normal.pixels.size(); ++i) {
    if (normal.pixels[i] == hit.pixels[i]) continue;
    ++differing;
    // Pixels lie row by row, so with a width of 61 index 130 is column 8 of row 2. The limit 61 /
    // 3 allows columns 0 to 19.
    const int x = static_cast<int>(i % normal.width);
    EXPECT_LT(x, normal.width / 3) << "pixel " << x << "," << i / normal.width;
  }
  EXPECT_GT(differing, 20);
  // Together with the line above, 21 to 304 of the 6100 pixels may differ, so two identical
  // pictures fail as well.
  EXPECT_LT(differing, static_cast<int>(normal.pixels.size()) / 20);
}

// The group directory names one ICON per image, as windres would lay it out.
TEST(Icon, GroupHoldsSixteenAnd256ColourImagesAtThreeSizes) {
  const Resource* group = FindResourceById(ResourceType::ICON_GROUP, 102);
  ASSERT_NE(group, nullptr);
  ASSERT_GE(group->size, 6u);
  const unsigned char* g = group->data;
  EXPECT_EQ(U16(g), 0u);
  EXPECT_EQ(U16(g + 2), 1u);
  const uint32_t count = U16(g + 4);
  // A 6-byte header and 14 bytes per entry, 90 bytes for six images. The exact match also keeps
  // the entry reads below inside the resource.
  ASSERT_EQ(group->size, 6 + 14 * count);
  std::vector<std::string> seen;
  for (uint32_t k = 0; k < count; ++k) {
    const unsigned char* e = g + 6 + 14 * k;
    const int size = e[0], bpp = static_cast<int>(U16(e + 6)), id = static_cast<int>(U16(e + 12));
    SCOPED_TRACE("image " + std::to_string(k));
    EXPECT_EQ(e[1], size);
    // The colour count is a single byte, which cannot hold 256, so the 8-bit images have 0 there.
    EXPECT_EQ(e[2], bpp == 4 ? 16 : 0);
    const Resource* image = FindResourceById(ResourceType::ICON, id);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size, U32(e + 8));
    ASSERT_GE(image->size, 40u);
    EXPECT_EQ(U32(image->data), 40u);
    EXPECT_EQ(static_cast<int>(U32(image->data + 4)), size);
    EXPECT_EQ(static_cast<int>(U32(image->data + 8)), 2 * size) << "colour bits and mask";
    EXPECT_EQ(static_cast<int>(U16(image->data + 14)), bpp);
    seen.push_back(std::to_string(size) + "x" + std::to_string(bpp));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"16x4", "16x8", "32x4", "32x8", "48x4", "48x8"}));
}

}  // namespace
