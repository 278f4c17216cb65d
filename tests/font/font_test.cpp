// font_test.cpp - contract tests of the font module: lookup, caching, metrics, drawing, clipping, allocation.
#include "font/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "font/alloc_count.h"

namespace {

// Exercises the font module from outside, through its public functions. The drawing tests render
// text into a Canvas, a plain block of 32-bit pixels, and judge the result by the metrics and
// coverage that GetGlyph reports, by the ink bounds InkOf finds, or by a second canvas drawn with
// more room. Faces and glyphs stay cached between calls, so tests share them, and the allocation
// tests depend on which sizes have been asked for earlier.
constexpr uint32_t WHITE = 0xFFFFFF;
const char ROW[] = "Left   X:      0, Y:      0";

// Pitch counts pixels, not bytes, and is the width plus the slack columns that end each row. Only
// the first width columns belong to the picture.
struct Canvas {
  int width, height, pitch;
  std::vector<uint32_t> pixels;

  Canvas(int w, int h, uint32_t fill = WHITE, int slack = 0)
      : width(w), height(h), pitch(w + slack), pixels(static_cast<size_t>(w + slack) * h, fill) {}
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * pitch + x]; }
  // Width and pitch go in separately, so clipping happens at width even when the rows are longer.
  // Returns the advance in pixels, not the width of the ink.
  int Draw(platform::font::SizedFace* face, int x, int y, const char* text, uint32_t rgb) {
    return platform::font::DrawText(face, pixels.data(), width, height, pitch, x, y, text,
                          static_cast<int>(std::strlen(text)), rgb);
  }
};

// Inclusive bounds of the pixels that differ from the background.
struct Ink {
  // An empty box starts inside out, so the first differing pixel wins every min and max. One pixel
  // at (5, 9) gives left = right = 5, top = bottom = 9 and a Height of 9 - 9 + 1 = 1.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
  int Height() const { return Empty() ? 0 : bottom - top + 1; }
};

Ink InkOf(const Canvas& canvas, uint32_t background = WHITE) {
  Ink ink;
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      if (canvas.At(x, y) == background) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

platform::font::SizedFace* Tahoma(int cellHeight, int weight = 0, bool italic = false) {
  return platform::font::GetFace("Tahoma", cellHeight, weight, italic);
}

// The row just below the ink of 'H', which stands on the baseline: where the
// face puts its baseline in the cell, as text is drawn.
int Baseline(platform::font::SizedFace* face) {
  const platform::font::Glyph* h = platform::font::GetGlyph(face, 'H');
  // A null face yields a null glyph and so 0, which fails the callers' lower bounds instead of
  // crashing.
  return h ? h->top + h->height : 0;
}

long CoverageSum(platform::font::SizedFace* face, const char* text) {
  long sum = 0;
  for (const char* c = text; *c; ++c) {
    const platform::font::Glyph* glyph = platform::font::GetGlyph(face, static_cast<unsigned char>(*c));
    for (int i = 0; i < glyph->width * glyph->height; ++i) sum += glyph->coverage[i];
  }
  return sum;
}

TEST(FontFace, TahomaResolvesToARealFace) {
  platform::font::SizedFace* face = Tahoma(12);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(platform::font::CellHeight(face), 12);
  EXPECT_GT(Baseline(face), 6);
  EXPECT_LT(Baseline(face), 12);
  const platform::font::Glyph* h = platform::font::GetGlyph(face, 'H');
  ASSERT_NE(h, nullptr);
  EXPECT_GT(h->width, 0);
  EXPECT_GT(h->height, 0);
  EXPECT_GT(h->advance, 0);
  ASSERT_NE(h->coverage, nullptr);
  // Coverage is one byte per pixel, rows packed without padding, so width * height spans it all. A
  // peak above 128 means at least one pixel is more than half covered.
  EXPECT_GT(*std::max_element(h->coverage, h->coverage + h->width * h->height), 128);
}

// A face's identity is its pointer: requests that mean the same font must meet in one cache entry,
// and different ones must not.
TEST(FontFace, SameKeyGivesSamePointerOtherKeysOthers) {
  platform::font::SizedFace* base = Tahoma(12);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(Tahoma(12), base);
  EXPECT_EQ(platform::font::GetFace("TAHOMA", 12, 0, false), base) << "face names ignore case, as in GDI";
  EXPECT_EQ(Tahoma(12, 400), base) << "weight 0 (don't care) draws as normal";

  struct Case {
    int cellHeight, weight;
    bool italic;
  };
  const Case others[] = {{56, 0, false}, {-12, 0, false}, {12, 700, false}, {12, 0, true}};
  for (const Case& c : others) {
    platform::font::SizedFace* face = Tahoma(c.cellHeight, c.weight, c.italic);
    ASSERT_NE(face, nullptr) << c.cellHeight << " " << c.weight << " " << c.italic;
    EXPECT_NE(face, base) << c.cellHeight << " " << c.weight << " " << c.italic;
    EXPECT_EQ(Tahoma(c.cellHeight, c.weight, c.italic), face);
  }
}

TEST(FontFace, SizeRequests) {
  struct Case {
    int request;
    int minCell, maxCell;
  };
  const Case cases[] = {
      {12, 12, 12},          // a positive height is the cell
      {0, 16, 16},           // the default
      {-20, 21, 30},         // a negative height is the em; the cell is taller
      {5000, 1024, 1024},    // limited
  };
  for (const Case& c : cases) {
    platform::font::SizedFace* face = Tahoma(c.request);
    ASSERT_NE(face, nullptr) << c.request;
    EXPECT_GE(platform::font::CellHeight(face), c.minCell) << c.request;
    EXPECT_LE(platform::font::CellHeight(face), c.maxCell) << c.request;
    EXPECT_GT(Baseline(face), platform::font::CellHeight(face) / 2) << c.request;
    EXPECT_LT(Baseline(face), platform::font::CellHeight(face)) << c.request;
  }
}

TEST(FontFace, BoldIsHeavierAndItalicLeansRight) {
  platform::font::SizedFace* normal = Tahoma(24);
  platform::font::SizedFace* bold = Tahoma(24, 700);
  platform::font::SizedFace* italic = Tahoma(24, 0, true);
  ASSERT_TRUE(normal && bold && italic);
  EXPECT_GT(CoverageSum(bold, "Hello"), CoverageSum(normal, "Hello") * 5 / 4);

  // The centre of the stroke of 'l' lies further right at its top than at its foot.
  auto strokeCentre = [](const platform::font::Glyph* g, int row) {
    long weighted = 0, total = 0;
    for (int x = 0; x < g->width; ++x) {
      weighted += static_cast<long>(x) * g->coverage[row * g->width + x];
      total += g->coverage[row * g->width + x];
    }
    return total ? static_cast<double>(weighted) / total : -1.0;
  };
  const platform::font::Glyph* upright = platform::font::GetGlyph(normal, 'l');
  const platform::font::Glyph* leaning = platform::font::GetGlyph(italic, 'l');
  // Rows 1 and height - 2 are compared to skip the outermost rows, which may be only faintly
  // covered. Above a height of 4 they lie at least two rows apart: at 5 they are rows 1 and 3.
  ASSERT_GT(leaning->height, 4);
  EXPECT_GT(strokeCentre(leaning, 1) - strokeCentre(leaning, leaning->height - 2), 1.5);
  EXPECT_LT(std::abs(strokeCentre(upright, 1) - strokeCentre(upright, upright->height - 2)), 0.5);
}

TEST(FontDraw, ColourOverWhiteStaysInGlyphBoxes) {
  platform::font::SizedFace* face = Tahoma(12);
  ASSERT_NE(face, nullptr);
  const uint32_t colour = 0x2040C0;
  const int x = 5, y = 5;
  Canvas canvas(220, 30);
  int advance = canvas.Draw(face, x, y, ROW, colour);

  // Marks the pixels of each glyph's box, laid out by hand from the metrics. The index has no
  // bounds check, so the canvas must be big enough for the whole line.
  std::vector<bool> inBox(canvas.pixels.size(), false);
  int pen = x;
  for (const char* c = ROW; *c; ++c) {
    const platform::font::Glyph* g = platform::font::GetGlyph(face, static_cast<unsigned char>(*c));
    for (int row = 0; row < g->height; ++row) {
      for (int col = 0; col < g->width; ++col) {
        inBox[static_cast<size_t>(y + g->top + row) * canvas.pitch + pen + g->left + col] = true;
      }
    }
    // Only the advance moves the pen, in whole pixels; left shifts the box but not the pen.
    // Kerning inside DrawText would make the totals below differ.
    pen += g->advance;
  }
  EXPECT_EQ(advance, pen - x);
  EXPECT_EQ(platform::font::DrawText(face, nullptr, 0, 0, 0, x, y, ROW, static_cast<int>(std::strlen(ROW)), colour),
            advance)
      << "measuring without pixels gives the same advance";

  int exact = 0, between = 0;
  for (size_t i = 0; i < canvas.pixels.size(); ++i) {
    uint32_t p = canvas.pixels[i];
    if (!inBox[i]) {
      ASSERT_EQ(p, WHITE) << "pixel " << i % canvas.pitch << "," << i / canvas.pitch << " outside every glyph";
      continue;
    }
    if (p == colour) ++exact;
    else if (p != WHITE) ++between;
  }
  EXPECT_GT(exact, 10);
  EXPECT_GT(between, 10) << "edges are anti-aliased";
}

TEST(FontDraw, BlendFollowsCoverage) {
  platform::font::SizedFace* face = Tahoma(40);
  ASSERT_NE(face, nullptr);
  const platform::font::Glyph* g = platform::font::GetGlyph(face, 'W');
  const uint32_t background = 0xAB30A060;  // the top byte must survive
  // Against the background, red rises from 0x30 to 0xC0 while green falls from 0xA0 to 0x10, so
  // the blend is tried in both directions.
  const uint32_t colour = 0xC01090;
  Canvas canvas(g->width + 40, platform::font::CellHeight(face) + 10, background);
  // Cancels the glyph's own left offset, so its box starts at column 10 whatever that offset is.
  const int x = 10 - g->left, y = 5;
  canvas.Draw(face, x, y, "W", colour);

  int partial = 0;
  for (int row = 0; row < g->height; ++row) {
    for (int col = 0; col < g->width; ++col) {
      int a = g->coverage[row * g->width + col];
      uint32_t p = canvas.At(x + g->left + col, y + g->top + row);
      ASSERT_EQ(p >> 24, background >> 24);
      if (a == 0) {
        ASSERT_EQ(p, background);
      } else if (a == 255) {
        ASSERT_EQ(p & 0xFFFFFF, colour);
      } else {
        ++partial;
        for (int shift = 0; shift <= 16; shift += 8) {
          int d = (background >> shift) & 0xFF, s = (colour >> shift) & 0xFF, o = (p >> shift) & 0xFF;
          // Red at coverage 128: 48 + 144 * 128 / 255 = 120.28, so 120 is the one value accepted.
          // The 1e-9 only absorbs floating-point error.
          double expected = d + (s - d) * a / 255.0;
          ASSERT_LE(std::abs(o - expected), 0.5 + 1e-9) << "coverage " << a << " channel " << shift;
        }
      }
    }
  }
  EXPECT_GT(partial, 0);
}

// The one blend every text pixel of the layer goes through (32-bit surfaces
// in DrawText, other depths pixel by pixel): the nearest value to dst moved
// by alpha/255 towards the colour, darkening as well as lightening, in any
// byte order, the top byte kept.
TEST(FontDraw, BlendPixelIsTheNearestValueBothWays) {
  // Steps of 3 and 17 both land exactly on 255, so the two ends of each range are included.
  for (int a = 0; a <= 255; a += 3) {
    for (int d = 0; d <= 255; d += 17) {
      for (int c : {0, 1, 77, 128, 254, 255}) {
        // Green runs opposite to red and blue, so one call covers a rising and a falling channel:
        // d = 0 and c = 255 take red from 0 up and green from 255 down.
        uint32_t dst = 0x5A000000u | static_cast<uint32_t>(d) << 16 | static_cast<uint32_t>(255 - d) << 8 |
                       static_cast<uint32_t>(d);
        uint32_t colour = static_cast<uint32_t>(c) << 16 | static_cast<uint32_t>(255 - c) << 8 |
                          static_cast<uint32_t>(c);
        uint32_t out = platform::font::BlendPixel(dst, colour, static_cast<uint32_t>(a));
        ASSERT_EQ(out >> 24, 0x5Au);
        for (int shift = 0; shift <= 16; shift += 8) {
          int dd = (dst >> shift) & 0xFF, cc = (colour >> shift) & 0xFF, o = (out >> shift) & 0xFF;
          double exact = dd + (cc - dd) * a / 255.0;
          ASSERT_LE(std::abs(o - exact), 0.5 + 1e-9) << "a " << a << " dst " << dd << " colour " << cc;
        }
      }
    }
  }
}

TEST(FontDraw, InkLiesInTheCellAndStartsAtX) {
  struct Case {
    int cellHeight;
    const char* text;
  };
  // 0xC9, a capital E with an acute accent, reaches high in the cell and the letters after it hang
  // low. The escape ends before g, which is not a hex digit.
  const Case cases[] = {
      {12, "\xC9gjpqy|[]"}, {16, ROW}, {56, "\xC9gjpqy|[]"}, {56, "0123456789"}, {-20, "\xC9gjpqy|[]"},
  };
  for (const Case& c : cases) {
    platform::font::SizedFace* face = Tahoma(c.cellHeight);
    ASSERT_NE(face, nullptr);
    const int cell = platform::font::CellHeight(face), x = 7, y = 9;
    Canvas canvas(600, cell + 2 * y);
    canvas.Draw(face, x, y, c.text, 0x000000);
    Ink ink = InkOf(canvas);
    ASSERT_FALSE(ink.Empty()) << c.text;
    EXPECT_GE(ink.top, y) << c.cellHeight << " " << c.text;
    EXPECT_LE(ink.bottom, y + cell - 1) << c.cellHeight << " " << c.text;
    EXPECT_GE(ink.Height(), cell / 2) << c.cellHeight << " " << c.text;
    // The first glyph may overhang x by one pixel or start a little later; for a cell of 56 the
    // upper limit is 7 + 11 + 1 = 19.
    EXPECT_GE(ink.left, x - 1) << c.cellHeight << " " << c.text;
    EXPECT_LE(ink.left, x + cell / 5 + 1) << c.cellHeight << " " << c.text;
  }
}

TEST(FontDraw, LargeCellIsMuchTaller) {
  Canvas small(200, 40), large(400, 100);
  small.Draw(Tahoma(12), 0, 0, "0123", 0);
  large.Draw(Tahoma(56), 0, 0, "0123", 0);
  int smallHeight = InkOf(small).Height(), largeHeight = InkOf(large).Height();
  // Rules out an empty drawing, for which the ratio below would mean little. The cells differ by
  // 56 / 12, about 4.7, and the ink must differ by about 3.5 or more: a small height of 9 needs at
  // least 32.
  ASSERT_GT(smallHeight, 4);
  EXPECT_GT(largeHeight, smallHeight * 7 / 2);
}

TEST(FontDraw, Windows1252Characters) {
  platform::font::SizedFace* face = Tahoma(24);
  ASSERT_NE(face, nullptr);
  // 0x80 is the euro sign in cp1252; 0x81 is unassigned and shows the missing glyph.
  const platform::font::Glyph* euro = platform::font::GetGlyph(face, 0x80);
  const platform::font::Glyph* missing = platform::font::GetGlyph(face, 0x81);
  ASSERT_GT(euro->width * euro->height, 0);
  // Sizes are compared first, so memcmp runs only on bitmaps of equal length and stays inside
  // both.
  bool same = euro->width == missing->width && euro->height == missing->height &&
              std::memcmp(euro->coverage, missing->coverage, euro->width * euro->height) == 0;
  EXPECT_FALSE(same);
  // 0xE9 is e-acute: its accent reaches above the plain e.
  EXPECT_LT(platform::font::GetGlyph(face, 0xE9)->top, platform::font::GetGlyph(face, 'e')->top - 2);
  const platform::font::Glyph* space = platform::font::GetGlyph(face, ' ');
  EXPECT_GT(space->advance, 0);
  EXPECT_EQ(space->width * space->height, 0);
}

TEST(FontDraw, ClipsAtEveryEdgeLikeALargerBuffer) {
  platform::font::SizedFace* face = Tahoma(12);
  ASSERT_NE(face, nullptr);
  // The margin must exceed the largest shift to the left: x = -300 becomes 100, so the line still
  // starts inside the big canvas.
  const int width = 40, height = 14, margin = 400, slack = 8;
  const uint32_t SENTINEL = 0x00ABCDEF;
  struct Case {
    int x, y;
  };
  // Text across the top-left and bottom-right corners, mostly off the left, with one cell row left
  // at the top (y = -11 covers -11 to 0) or at the bottom (y = 13), and wholly below the buffer.
  const Case cases[] = {{-6, -4}, {30, 8}, {-120, 3}, {5, -11}, {5, 13}, {-300, 0}, {39, -5}, {5, 500}};
  for (const Case& c : cases) {
    // Exactly sized, so that AddressSanitizer sees any write past the end.
    Canvas tight(width, height);
    tight.Draw(face, c.x, c.y, ROW, 0x102030);
    // With spare pixels at the end of each row that must stay untouched.
    Canvas padded(width, height, WHITE, slack);
    for (int y = 0; y < height; ++y) {
      for (int x = width; x < width + slack; ++x) padded.pixels[static_cast<size_t>(y) * padded.pitch + x] = SENTINEL;
    }
    padded.Draw(face, c.x, c.y, ROW, 0x102030);
    // The same text unclipped.
    Canvas whole(width + 2 * margin, height + 2 * margin);
    whole.Draw(face, c.x + margin, c.y + margin, ROW, 0x102030);

    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        ASSERT_EQ(tight.At(x, y), whole.At(x + margin, y + margin)) << c.x << "," << c.y << " at " << x << "," << y;
        ASSERT_EQ(padded.At(x, y), tight.At(x, y));
      }
      for (int x = width; x < width + slack; ++x) ASSERT_EQ(padded.At(x, y), SENTINEL) << c.x << "," << c.y;
    }
  }
}

// The overlay's frame: ten small rows, then the score in the large face.
void OverlayFrame(Canvas& canvas) {
  static const char* const rows[10] = {
      "Rate:  60.00 fps",          "Left   X:      0, Y:      0", "Right  X:      0, Y:      0",
      "Left State   X: Left, Y: Up", "Right State  X: Left, Y: Up", "Left Button Down    = No",
      "Right Button Down   = No",  "Select Button Down  = No",   "Start Button Down   = No", "0"};
  platform::font::SizedFace* small = platform::font::GetFace("Tahoma", 12, 0, false);
  for (int i = 0; i < 10; ++i) canvas.Draw(small, 5, 5 + 15 * i, rows[i], 0x000000);
  platform::font::SizedFace* large = platform::font::GetFace("Tahoma", 56, 0, false);
  canvas.Draw(large, 310, 225, "1234567890", 0xFF0000);
}

TEST(FontCache, OverlayFrameAfterWarmUpAllocatesNothing) {
  Canvas canvas(640, 480);
  // The first frame fills the caches, and the canvas already owns its pixels, so the count taken
  // next starts from a warm state.
  OverlayFrame(canvas);
  long before = fonttest::AllocationCount();
  for (int frame = 0; frame < 50; ++frame) OverlayFrame(canvas);
  EXPECT_EQ(fonttest::AllocationCount() - before, 0);
  // Without this, a frame that drew nothing would pass as free of allocations.
  EXPECT_FALSE(InkOf(canvas).Empty());
}

// Shows that the counter above would see a cache miss.
TEST(FontCache, ColdFaceAndColdGlyphDoAllocate) {
  long before = fonttest::AllocationCount();
  // 37 must stay a size that no test run earlier asks for, or the face is already cached and the
  // count does not move.
  platform::font::SizedFace* face = platform::font::GetFace("Tahoma", 37, 0, false);
  ASSERT_NE(face, nullptr);
  EXPECT_GT(fonttest::AllocationCount() - before, 0) << "new size";
  before = fonttest::AllocationCount();
  // Loading a face does not prepare this glyph: it is made on first request, which is why GetGlyph
  // is counted separately.
  platform::font::GetGlyph(face, 'Q');
  EXPECT_GT(fonttest::AllocationCount() - before, 0) << "new glyph";
  before = fonttest::AllocationCount();
  platform::font::GetFace("Tahoma", 37, 0, false);
  platform::font::GetGlyph(face, 'Q');
  EXPECT_EQ(fonttest::AllocationCount() - before, 0) << "both cached now";
}

TEST(FontFace, NullFaceIsHarmless) {
  uint32_t pixel = WHITE;
  EXPECT_EQ(platform::font::CellHeight(nullptr), 0);
  EXPECT_EQ(platform::font::GetGlyph(nullptr, 'A'), nullptr);
  EXPECT_EQ(platform::font::DrawText(nullptr, &pixel, 1, 1, 1, 0, 0, "A", 1, 0), 0);
  EXPECT_EQ(pixel, WHITE);
}

}  // namespace
