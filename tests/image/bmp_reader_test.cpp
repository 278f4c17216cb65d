// bmp_reader_test.cpp - what DecodeBmp and DecodeBmpFile accept, produce and refuse.
#include "image/bmp_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "bmp_writer.h"

namespace {

using platform::image::Bitmap;
using platform::image::DecodeBmp;
using testbmp::BI_BITFIELDS;
using testbmp::BmpShape;

// Checks the BMP decoder against files made in memory by testbmp::Write from a BmpShape. Decoded
// pixels are expected as 0xRRGGBB, top row first, whatever the depth, row order or channel masks
// of the file. The refusal test spoils good files, mostly by patching bytes at fixed offsets, and
// the last tests go through a file on disk. Decode uses EXPECT because it returns a value; after a
// failure the caller carries on and compares what it got.
Bitmap Decode(const std::vector<uint8_t>& file) {
  Bitmap b;
  EXPECT_TRUE(DecodeBmp(file.data(), file.size(), &b));
  return b;
}

// 3 x 2 colours; 3 pixels of 24 bits make a 9-byte row padded to 12.
const std::vector<uint32_t> COLOURS = {0xFF0000, 0x00FF00, 0x0000FF,
                                       0x123456, 0xFFFFFF, 0x000001};

TEST(BmpReader, BottomUp24BitRowsComeOutTopRowFirstDespitePadding) {
  BmpShape s;
  s.width = 3;
  s.height = 2;
  s.values = COLOURS;
  std::vector<uint8_t> file = testbmp::Write(s);
  // 14 bytes of file header and 40 of info header, then two rows of 12.
  ASSERT_EQ(file.size(), 54u + 2 * 12);
  Bitmap b = Decode(file);
  EXPECT_EQ(b.width, 3);
  EXPECT_EQ(b.height, 2);
  EXPECT_EQ(b.bitsPerPixel, 24);
  EXPECT_EQ(b.pixels, COLOURS);
}

TEST(BmpReader, TopDown24BitGivesTheSamePicture) {
  BmpShape s;
  s.width = 3;
  // A negative height means the top row is stored first; the decoder must report the size without
  // the sign.
  s.height = -2;
  s.values = COLOURS;
  Bitmap b = Decode(testbmp::Write(s));
  EXPECT_EQ(b.height, 2);
  EXPECT_EQ(b.pixels, COLOURS);
}

TEST(BmpReader, Plain32BitIgnoresTheFourthByte) {
  BmpShape s;
  s.width = 2;
  s.height = 1;
  s.bpp = 32;
  // Only the low 24 bits count: 0xAB and 0x7F are dropped.
  s.values = {0xAB102030, 0x7FFFFFFF};
  Bitmap b = Decode(testbmp::Write(s));
  EXPECT_EQ(b.bitsPerPixel, 32);
  EXPECT_EQ(b.pixels, (std::vector<uint32_t>{0x102030, 0xFFFFFF}));
}

TEST(BmpReader, PalettedDepthsLookUpEveryPixel) {
  const std::vector<uint32_t> palette = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,
                                         0x808080, 0x102030, 0xC0FFEE};
  struct Case {
    int bpp;
    uint32_t headerBytes;
    size_t paletteSize;
  };
  // A 12-byte header is the old core form, whose palette entries take 3 bytes instead of 4 and
  // which has no field for a colour count, hence the full 256.
  for (const Case& c : {Case{1, 40, 2}, Case{4, 40, 8}, Case{8, 40, 8}, Case{8, 12, 256},
                        Case{4, 124, 16}}) {
    SCOPED_TRACE("bpp " + std::to_string(c.bpp) + ", header " + std::to_string(c.headerBytes));
    BmpShape s;
    s.width = 11;  // not a whole number of bytes at 1 and 4 bits, padded at all three
    s.height = 3;
    s.bpp = c.bpp;
    s.headerBytes = c.headerBytes;
    s.palette = palette;
    // Cuts the palette to 2 colours at 1 bit, or fills it up with a grey that no pixel refers to.
    s.palette.resize(c.paletteSize, 0x444444);
    std::vector<uint32_t> want;
    for (int i = 0; i < s.width * s.height; ++i) {
      // The i / 7 term keeps the pattern from simply repeating every 8 pixels. At i = 7 the sum is
      // 36: index 4, blue, with eight colours, and index 0, black, with two.
      s.values.push_back(static_cast<uint32_t>((i * 5 + i / 7) % (c.bpp == 1 ? 2 : 8)));
      want.push_back(palette[s.values.back()]);
    }
    Bitmap b = Decode(testbmp::Write(s));
    EXPECT_EQ(b.bitsPerPixel, c.bpp);
    EXPECT_EQ(b.pixels, want);
  }
}

TEST(BmpReader, SixteenBitsAre555UnlessMasksSayOtherwise) {
  BmpShape s;
  s.width = 3;
  s.height = 1;
  s.bpp = 16;
  // 555: pure red, full white, and mid grey (16 of 31 on each channel).
  s.values = {0x7C00, 0x7FFF, (16u << 10) | (16u << 5) | 16u};
  // Five bits scale by 255 / 31: 16 gives 131.6, rounded to 132 or 0x84.
  EXPECT_EQ(Decode(testbmp::Write(s)).pixels, (std::vector<uint32_t>{0xFF0000, 0xFFFFFF, 0x848484}));

  s.compression = BI_BITFIELDS;
  s.masks = {0xF800, 0x07E0, 0x001F};  // 565: green has 6 bits
  // Six bits scale by 255 / 63: 32 gives 129.52, rounded to 130 or 0x82.
  s.values = {0xF800, 0x07E0, 32u << 5};
  EXPECT_EQ(Decode(testbmp::Write(s)).pixels, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x008200}));
}

TEST(BmpReader, ThirtyTwoBitMasksMayPutChannelsAnywhere) {
  for (uint32_t headerBytes : {40u, 56u, 108u}) {
    SCOPED_TRACE(headerBytes);
    BmpShape s;
    s.width = 2;
    s.height = 1;
    s.bpp = 32;
    s.headerBytes = headerBytes;
    s.compression = BI_BITFIELDS;
    s.masks = {0x000000FF, 0x0000FF00, 0x3FF00000};  // red low, blue in 10 high bits
    // The first pixel has red 0x11 and nothing else. The second has green 0xFF and all ten blue
    // bits set, 1023 of 1023, which scales to 0xFF.
    s.values = {0x00000011, 0x3FF0FF00};
    EXPECT_EQ(Decode(testbmp::Write(s)).pixels, (std::vector<uint32_t>{0x110000, 0x00FFFF}));
  }
}

// Each case spoils a valid file in one way; the reader must refuse it and
// leave the caller's bitmap as it was.
TEST(BmpReader, RefusesBadFilesWithoutTouchingTheOutput) {
  using Bytes = std::vector<uint8_t>;
  const auto Base = [](int bpp) {
    BmpShape s;
    s.width = 4;
    s.height = 2;
    s.bpp = bpp;
    if (bpp <= 8) s.palette = {0x000000, 0xFFFFFF};
    if (bpp == 16 || bpp == 32) {
      s.compression = BI_BITFIELDS;
      s.masks = bpp == 16 ? std::vector<uint32_t>{0xF800, 0x07E0, 0x001F}
                          : std::vector<uint32_t>{0xFF0000, 0xFF00, 0xFF};
    }
    return testbmp::Write(s);
  };
  // Offset and value are captured by copy because the returned function outlives this call.
  const auto Set32 = [](size_t at, uint32_t v) { return [=](Bytes* b) { testbmp::PutU32(b, at, v); }; };
  const auto Set16 = [](size_t at, uint32_t v) { return [=](Bytes* b) { testbmp::PutU16(b, at, v); }; };
  const auto Cut = [](size_t keep) { return [=](Bytes* b) { b->resize(std::min(keep, b->size())); }; };
  struct Case {
    const char* what;
    int bpp;
    std::function<void(Bytes*)> spoil;
  };
  // Offsets into the file: 10 pixel start, 14 header size, 18 width, 22 height, 26 planes, 28 bits
  // per pixel, 30 compression, 46 colours used, 54 the first mask or palette entry. 16384 x 1025
  // is 16793600, just over 2^24 = 16777216; 16384 x 1024 is exactly 2^24, so it passes that limit
  // and must fail for lack of pixel data. A stride of 0x40000001 x 4 bytes would wrap to 4 in 32
  // bits.
  const Case cases[] = {
      {"empty", 24, Cut(0)},
      {"file header cut short", 24, Cut(10)},
      {"info header cut short", 24, Cut(30)},
      {"last row one byte short", 24, [](Bytes* b) { b->pop_back(); }},
      {"not BM", 24, [](Bytes* b) { (*b)[1] = 'A'; }},
      {"unknown header size 64", 24, Set32(14, 64)},
      {"header size past the end", 24, Set32(14, 0x7FFFFFF0)},
      {"pixel offset past the end", 24, Set32(10, 0xFFFFFFFF)},
      {"pixel offset inside the header", 24, Set32(10, 40)},
      {"pixel offset inside the palette", 8, Set32(10, 54 + 4)},
      {"width zero", 24, Set32(18, 0)},
      {"height zero", 24, Set32(22, 0)},
      {"width negative", 24, Set32(18, 0xFFFFFFFC)},
      {"height most negative", 24, Set32(22, 0x80000000)},
      {"width above 16384", 24, Set32(18, 16385)},
      {"height above 16384", 24, Set32(22, 16385)},
      {"more than 2^24 pixels", 24, [](Bytes* b) { testbmp::PutU32(b, 18, 16384); testbmp::PutU32(b, 22, 1025); }},
      {"huge claim in a small file", 24, [](Bytes* b) { testbmp::PutU32(b, 18, 16384); testbmp::PutU32(b, 22, 1024); }},
      {"width whose stride overflows 32 bits", 32, Set32(18, 0x40000001)},
      {"two planes", 24, Set16(26, 2)},
      {"zero bits per pixel", 24, Set16(28, 0)},
      {"2 bits per pixel", 24, Set16(28, 2)},
      {"64 bits per pixel", 24, Set16(28, 64)},
      {"RLE8", 8, Set32(30, 1)},
      {"RLE4", 24, [](Bytes* b) { testbmp::PutU16(b, 28, 4); testbmp::PutU32(b, 30, 2); }},
      {"JPEG", 24, Set32(30, 4)},
      {"PNG", 24, Set32(30, 5)},
      {"unknown compression", 24, Set32(30, 77)},
      {"bit fields at 24 bits", 24, Set32(30, BI_BITFIELDS)},
      {"mask with a gap", 32, Set32(54, 0xF0F00000)},
      {"overlapping masks", 32, Set32(54, 0x00FFFF00)},
      {"16-bit mask above 16 bits", 16, Set32(62, 0x1F0000)},
      {"masks cut off", 32, Cut(60)},
      {"more colours used than the depth has", 1, Set32(46, 3)},
      {"palette past the end", 8, [](Bytes* b) { testbmp::PutU32(b, 46, 256); testbmp::PutU32(b, 10, 54 + 1024); }},
      {"index past a short palette", 8, [](Bytes* b) { (*b)[b->size() - 1] = 2; }},
      {"core header cut short", 24, [](Bytes* b) { testbmp::PutU32(b, 14, 12); b->resize(20); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = Base(c.bpp);
    Bitmap probe;
    // Shows that the refusal below comes from the spoiled bytes and not from the base file.
    ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &probe)) << "the base file must be good";
    c.spoil(&file);
    Bitmap out;
    // Marker values that a partly finished decode would overwrite.
    out.width = 7;
    out.pixels = {1, 2, 3};
    EXPECT_FALSE(DecodeBmp(file.data(), file.size(), &out));
    EXPECT_EQ(out.width, 7);
    EXPECT_EQ(out.pixels, (std::vector<uint32_t>{1, 2, 3}));
  }
  Bitmap out;
  EXPECT_FALSE(DecodeBmp(nullptr, 100, &out));
  const Bytes good = Base(24);
  EXPECT_FALSE(DecodeBmp(good.data(), good.size(), nullptr));
}

class BmpFile : public ::testing::Test {
 protected:
  // Runs even after a failed ASSERT, so no file is left for the next test.
  void TearDown() override { std::remove(path_.c_str()); }
  std::string path_ = ::testing::TempDir() + "korvane_bmp_reader_test.bmp";
};

TEST_F(BmpFile, ReadsAFileFromDisk) {
  BmpShape s;
  s.width = 3;
  s.height = 2;
  s.values = COLOURS;
  const std::vector<uint8_t> bytes = testbmp::Write(s);
  std::FILE* f = std::fopen(path_.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  // Closing flushes the buffered bytes; the decoder opens the file by name and must see them all.
  std::fclose(f);
  Bitmap b;
  ASSERT_TRUE(platform::image::DecodeBmpFile(path_.c_str(), &b));
  EXPECT_EQ(b.pixels, COLOURS);
}

TEST_F(BmpFile, RefusesMissingEmptyAndOversizedFiles) {
  Bitmap out;
  EXPECT_FALSE(platform::image::DecodeBmpFile((path_ + ".missing").c_str(), &out));
  EXPECT_FALSE(platform::image::DecodeBmpFile(::testing::TempDir().c_str(), &out));  // a directory
  std::FILE* f = std::fopen(path_.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_FALSE(platform::image::DecodeBmpFile(path_.c_str(), &out));
  // A valid start and a sparse tail past 64 MiB: refused by its size alone.
  BmpShape s;
  const std::vector<uint8_t> bytes = testbmp::Write(s);
  f = std::fopen(path_.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  // One byte written at offset MAX_FILE_BYTES makes the file one byte longer than the limit, the
  // smallest size over it; the skipped part needs no writing.
  ASSERT_EQ(std::fseek(f, static_cast<long>(platform::image::MAX_FILE_BYTES), SEEK_SET), 0);
  std::fputc(0, f);
  std::fclose(f);
  EXPECT_FALSE(platform::image::DecodeBmpFile(path_.c_str(), &out));
  // The same bitmap went through all four refusals and still holds its defaults.
  EXPECT_EQ(out.width, 0);
  EXPECT_TRUE(out.pixels.empty());
}

}  // namespace
