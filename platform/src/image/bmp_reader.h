// bmp_reader.h - decodes .bmp files into 0x00RRGGBB pixels; pure, no Win32 types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::image {

// Largest width or height the reader accepts, and the largest pixel count.
constexpr int MAX_DIMENSION = 16384;
constexpr int64_t MAX_PIXELS = int64_t{1} << 24;
// Largest file DecodeBmpFile reads.
constexpr int64_t MAX_FILE_BYTES = int64_t{64} << 20;

struct Bitmap {
  int width = 0, height = 0;     // positive
  int bitsPerPixel = 0;          // as stored in the file (1, 4, 8, 16, 24, 32)
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first, width * height
};

// Decodes a whole .bmp file, starting at its 14-byte file header. Reads
// core (12-byte) and info (40, 52, 56, 108, 124-byte) headers; 1/4/8-bit
// palettes; 16-bit (555, or masks with BI_BITFIELDS), 24-bit and 32-bit
// (plain or BI_BITFIELDS); bottom-up and top-down rows. Returns false and
// leaves *out untouched for anything else: compressed data, truncated or
// inconsistent headers, sizes that are zero, negative or above the limits
// above, palette indices past the palette. Never reads outside data[0, size).
bool DecodeBmp(const uint8_t* data, size_t size, Bitmap* out);

// Reads the file at path and decodes it as DecodeBmp does. Returns false,
// *out untouched, when the file cannot be opened or read, is empty or larger
// than MAX_FILE_BYTES (checked before reading), or does not decode.
bool DecodeBmpFile(const char* path, Bitmap* out);

}  // namespace platform::image
