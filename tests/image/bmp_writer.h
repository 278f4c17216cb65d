// bmp_writer.h - builds small .bmp files in memory for the reader's tests.
#pragma once

#include <cstdint>
#include <vector>

namespace testbmp {

// Turns a BmpShape into the bytes of a BMP file, so that a test can state a picture and vary its
// header, depth and row order. Write sizes the whole buffer first, then fills in headers, palette
// and pixel rows by offset, using the little-endian Put helpers for the header fields. Nothing is
// validated, so a shape must be consistent in itself; a test that wants a bad file patches a good
// one with the same helpers.
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;

struct BmpShape {
  int width = 1;
  int height = 1;              // negative: rows stored top-down
  int bpp = 24;
  uint32_t headerBytes = 40;   // 12, 40, 52, 56, 108 or 124
  uint32_t compression = BI_RGB;
  std::vector<uint32_t> palette;  // 0x00RRGGBB; colorsUsed is its size
  std::vector<uint32_t> masks;    // red, green, blue, for BI_BITFIELDS
  // One value per pixel, top row first: 0x00RRGGBB for 24 bits, the raw
  // pixel for 16 and 32, a palette index for 1, 4 and 8.
  std::vector<uint32_t> values;
};

// Stores the low 16 bits, low byte first. Both at and at + 1 must lie inside the buffer; this is
// not checked.
inline void PutU16(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  (*b)[at] = static_cast<uint8_t>(v);
  (*b)[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline void PutU32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The top byte is widened to unsigned before its shift, because 0x80 << 24 does not fit the int it
// would otherwise be promoted to.
inline uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The whole file: file header, info header, masks or palette, padded rows.
inline std::vector<uint8_t> Write(const BmpShape& s) {
  const bool core = s.headerBytes == 12;
  const int rows = s.height < 0 ? -s.height : s.height;
  // Rounds a row up to whole 32-bit words: 3 pixels of 24 bits give (72 + 31) / 32 * 4 = 12 bytes.
  const size_t stride = (static_cast<size_t>(s.width) * s.bpp + 31) / 32 * 4;
  // Headers of 52 bytes and more have room for the masks inside, so only the 40-byte one needs 12
  // bytes after it.
  const bool masksAfterHeader = s.compression == BI_BITFIELDS && s.headerBytes == 40;
  const size_t tableBytes = (masksAfterHeader ? 12 : 0) + s.palette.size() * (core ? 3 : 4);
  const size_t offBits = 14 + s.headerBytes + tableBytes;
  // The zero fill supplies the row padding, and the 1 and 4 bit cases below depend on it because
  // they OR their pixels in.
  std::vector<uint8_t> b(offBits + stride * rows, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutU32(&b, 2, static_cast<uint32_t>(b.size()));
  PutU32(&b, 10, static_cast<uint32_t>(offBits));
  PutU32(&b, 14, s.headerBytes);
  if (core) {
    PutU16(&b, 18, static_cast<uint32_t>(s.width));
    PutU16(&b, 20, static_cast<uint32_t>(s.height));
    PutU16(&b, 22, 1);
    PutU16(&b, 24, static_cast<uint32_t>(s.bpp));
  } else {
    PutU32(&b, 18, static_cast<uint32_t>(s.width));
    PutU32(&b, 22, static_cast<uint32_t>(s.height));
    PutU16(&b, 26, 1);
    PutU16(&b, 28, static_cast<uint32_t>(s.bpp));
    PutU32(&b, 30, s.compression);
    PutU32(&b, 34, static_cast<uint32_t>(stride * rows));
    PutU32(&b, 46, static_cast<uint32_t>(s.palette.size()));
    // Masks belong with BI_BITFIELDS only: after a plain 40-byte header, offset 54 is already
    // palette or pixels.
    for (size_t i = 0; i < s.masks.size() && i < 3; ++i) {
      PutU32(&b, 54 + 4 * i, s.masks[i]);  // same place in every info header
    }
  }
  size_t at = 14 + s.headerBytes + (masksAfterHeader ? 12 : 0);
  for (uint32_t c : s.palette) {
    b[at++] = static_cast<uint8_t>(c);
    b[at++] = static_cast<uint8_t>(c >> 8);
    b[at++] = static_cast<uint8_t>(c >> 16);
    if (!core) b[at++] = 0;
  }
  for (int y = 0; y < rows; ++y) {
    // With two bottom-up rows, y = 0 goes to file row 1 and y = 1 to file row 0.
    const int fileRow = s.height < 0 ? y : rows - 1 - y;
    uint8_t* row = b.data() + offBits + stride * fileRow;
    for (int x = 0; x < s.width; ++x) {
      const size_t i = static_cast<size_t>(y) * s.width + x;
      // Pixels without a value become 0, so a test that does not care about the picture may leave
      // values empty.
      const uint32_t v = i < s.values.size() ? s.values[i] : 0;
      switch (s.bpp) {
        // The leftmost pixel takes the highest bit: x = 10 lands in bit 5 of byte 1.
        case 1: row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = static_cast<uint8_t>(v); break;
        case 16: row[2 * x] = static_cast<uint8_t>(v); row[2 * x + 1] = static_cast<uint8_t>(v >> 8); break;
        case 24:
          row[3 * x] = static_cast<uint8_t>(v);
          row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
          row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
          break;
        case 32:
          for (int k = 0; k < 4; ++k) row[4 * x + k] = static_cast<uint8_t>(v >> (8 * k));
          break;
        default: break;
      }
    }
  }
  return b;
}

}  // namespace testbmp
