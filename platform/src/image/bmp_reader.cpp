// bmp_reader.cpp - .bmp decoding: header checks first, then one pass over the rows.
#include "image/bmp_reader.h"

#include <cstdio>
#include <utility>

namespace platform::image {
namespace {

// Turns the bytes of a .bmp file into rows of 0x00RRGGBB pixels. ReadLayout does the validating:
// it fills a Layout with size, depth, row stride, pixel offset and either a palette or three
// colour channels, and proves that the pixel data lies inside the buffer. DecodeBmp then walks the
// rows without further bounds checks on the input, so any new format must have its extent checked
// in ReadLayout first. DecodeBmpFile loads a file into memory and hands it to DecodeBmp.
constexpr size_t FILE_HEADER_BYTES = 14;
constexpr uint32_t CORE_HEADER_BYTES = 12;
constexpr uint32_t INFO_HEADER_BYTES = 40;
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int32_t ReadS32(const uint8_t* p) {
  // Two's complement by arithmetic, so no implementation-defined conversion.
  int64_t v = ReadU32(p);
  // Values from 2^31 up stand for negatives: 0xFFFFFFFE reads as 4294967294, and taking off 2^32
  // gives -2.
  if (v >= (int64_t{1} << 31)) v -= int64_t{1} << 32;
  return static_cast<int32_t>(v);
}

// One colour channel of a 16- or 32-bit pixel, as a bit mask.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
};

// False for a mask whose set bits are not one contiguous run.
bool MakeChannel(uint32_t mask, Channel* c) {
  c->mask = mask;
  c->shift = 0;
  c->bits = 0;
  if (mask == 0) return true;  // an absent channel reads as 0
  while (((mask >> c->shift) & 1u) == 0) ++c->shift;
  // With the low zeros gone, a contiguous run is one less than a power of two, so it shares no bit
  // with run + 1: 0x1F & 0x20 is 0, while 0x5 & 0x6 is 4 and is refused.
  uint32_t run = mask >> c->shift;
  if ((run & (run + 1)) != 0) return false;
  while (run != 0) {
    ++c->bits;
    run >>= 1;
  }
  return true;
}

uint32_t Expand(uint32_t pixel, const Channel& c) {
  if (c.bits == 0) return 0;
  uint32_t v = (pixel & c.mask) >> c.shift;
  // Wide channels keep their top eight bits: a 10-bit 1023 becomes 1023 >> 2 = 255.
  if (c.bits >= 8) return v >> (c.bits - 8);
  // Scale so that the channel's maximum becomes 255, not 248 or 252.
  uint32_t max = (1u << c.bits) - 1;
  // Adding max / 2 rounds to nearest: a 5-bit 16 gives (4080 + 15) / 31 = 132.
  return (v * 255 + max / 2) / max;
}

// What ReadLayout learned, for the row loop. The palette is filled for depths 1, 4 and 8, the
// channels for 16 and 32; 24-bit pixels need neither. pixelOffset counts from the start of the
// file.
struct Layout {
  int width = 0;
  int height = 0;
  bool bottomUp = true;
  int bpp = 0;
  Channel red, green, blue;
  std::vector<uint32_t> palette;
  uint64_t pixelOffset = 0;
  uint64_t stride = 0;
};

// Reads and checks everything up to the pixel data. The pixel data's extent
// is checked here too, so the caller may allocate and read without bounds.
bool ReadLayout(const uint8_t* data, size_t size, Layout* l) {
  // The extra four bytes are the header's own size field, read just below before the full header
  // is known to fit.
  if (size < FILE_HEADER_BYTES + 4 || data[0] != 'B' || data[1] != 'M') return false;
  const uint64_t offBits = ReadU32(data + 10);
  const uint32_t headerBytes = ReadU32(data + FILE_HEADER_BYTES);
  const uint8_t* h = data + FILE_HEADER_BYTES;
  // The sum is made in 64 bits so that a huge header size cannot wrap past the check. Once it
  // passes, every field of an accepted header size can be read.
  if (FILE_HEADER_BYTES + uint64_t{headerBytes} > size) return false;

  int64_t width = 0, height = 0;
  uint32_t planes = 0, compression = BI_RGB, colorsUsed = 0;
  bool core = false;
  if (headerBytes == CORE_HEADER_BYTES) {
    core = true;
    width = ReadU16(h + 4);
    height = ReadU16(h + 6);
    planes = ReadU16(h + 8);
    l->bpp = ReadU16(h + 10);
  } else if (headerBytes == INFO_HEADER_BYTES || headerBytes == 52 || headerBytes == 56 ||
             headerBytes == 108 || headerBytes == 124) {
    width = ReadS32(h + 4);
    height = ReadS32(h + 8);
    planes = ReadU16(h + 12);
    l->bpp = ReadU16(h + 14);
    compression = ReadU32(h + 16);
    colorsUsed = ReadU32(h + 32);
  } else {
    return false;
  }
  if (planes != 1) return false;
  // Taken from the sign before the height is made positive; a negative height marks top-down rows.
  l->bottomUp = height > 0;
  if (height < 0) height = -height;  // 64-bit, so INT32_MIN is safe here
  if (width <= 0 || height <= 0 || width > MAX_DIMENSION || height > MAX_DIMENSION) return false;
  if (width * height > MAX_PIXELS) return false;
  l->width = static_cast<int>(width);
  l->height = static_cast<int>(height);

  uint64_t tableStart = FILE_HEADER_BYTES + headerBytes;
  uint64_t tableEnd = tableStart;
  switch (l->bpp) {
    case 1:
    case 4:
    case 8: {
      if (compression != BI_RGB) return false;
      const uint64_t most = uint64_t{1} << l->bpp;
      // A count of zero means a full palette, 16 entries at 4 bits. A shorter one is accepted,
      // which is why DecodeBmp must check each index.
      const uint64_t count = colorsUsed == 0 ? most : colorsUsed;
      if (count > most) return false;
      const uint64_t entryBytes = core ? 3 : 4;
      tableEnd = tableStart + count * entryBytes;
      if (tableEnd > size) return false;
      l->palette.resize(count);
      for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* e = data + tableStart + i * entryBytes;
        l->palette[i] = (uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0];
      }
      break;
    }
    case 16:
    case 32: {
      uint32_t r, g, b;
      if (compression == BI_RGB) {
        r = l->bpp == 16 ? 0x7C00u : 0x00FF0000u;
        g = l->bpp == 16 ? 0x03E0u : 0x0000FF00u;
        b = l->bpp == 16 ? 0x001Fu : 0x000000FFu;
      } else if (compression == BI_BITFIELDS && !core) {
        // A plain info header is followed by the three masks; later headers hold them.
        const uint8_t* m = h + INFO_HEADER_BYTES;
        // The masks sit 40 bytes into the header area in both cases. After a plain info header
        // they lie beyond the header, so they need their own size check and push tableEnd on by
        // 12.
        if (headerBytes == INFO_HEADER_BYTES) {
          tableEnd = tableStart + 12;
          if (tableEnd > size) return false;
          m = data + tableStart;
        }
        r = ReadU32(m);
        g = ReadU32(m + 4);
        b = ReadU32(m + 8);
        // 16-bit pixels are widened with zeros, so a mask bit above 15 could never match anything.
        if (l->bpp == 16 && ((r | g | b) >> 16) != 0) return false;
        if ((r & g) != 0 || (r & b) != 0 || (g & b) != 0) return false;
      } else {
        return false;
      }
      if (!MakeChannel(r, &l->red) || !MakeChannel(g, &l->green) || !MakeChannel(b, &l->blue)) {
        return false;
      }
      break;
    }
    case 24:
      if (compression != BI_RGB) return false;
      break;
    default:
      return false;
  }

  // Rows are padded to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, 12 bytes.
  l->stride = (static_cast<uint64_t>(l->width) * static_cast<uint64_t>(l->bpp) + 31) / 32 * 4;
  l->pixelOffset = offBits;
  // A gap before the pixels is allowed, but they may not overlap the headers, masks or palette.
  if (offBits < tableEnd) return false;
  // offBits is compared with size first, so the subtraction cannot wrap below zero.
  if (offBits > size || l->stride * static_cast<uint64_t>(l->height) > size - offBits) return false;
  return true;
}

uint32_t FromMasks(uint32_t v, const Layout& l) {
  return (Expand(v, l.red) << 16) | (Expand(v, l.green) << 8) | Expand(v, l.blue);
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, Bitmap* out) {
  if (data == nullptr || out == nullptr) return false;
  Layout l;
  if (!ReadLayout(data, size, &l)) return false;

  // Decoding goes into a local that is moved to *out at the end, because a bad palette index can
  // still fail halfway through the rows.
  Bitmap result;
  result.width = l.width;
  result.height = l.height;
  result.bitsPerPixel = l.bpp;
  result.pixels.resize(static_cast<size_t>(l.width) * static_cast<size_t>(l.height));
  const size_t paletteSize = l.palette.size();
  for (int y = 0; y < l.height; ++y) {
    const uint8_t* row = data + l.pixelOffset + static_cast<uint64_t>(y) * l.stride;
    // With height 3 and bottom-up rows, stored row 0 lands in output row 2.
    const int destY = l.bottomUp ? l.height - 1 - y : y;
    uint32_t* dest = result.pixels.data() + static_cast<size_t>(destY) * static_cast<size_t>(l.width);
    for (int x = 0; x < l.width; ++x) {
      uint32_t index = 0;
      switch (l.bpp) {
        case 1:
          // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
          index = (row[x >> 3] >> (7 - (x & 7))) & 1u;
          break;
        case 4:
          index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
          break;
        case 8:
          index = row[x];
          break;
        case 16:
          dest[x] = FromMasks(ReadU16(row + 2 * x), l);
          // This continues the x loop, skipping the palette lookup after the switch.
          continue;
        case 24: {
          const uint8_t* p = row + 3 * x;
          dest[x] = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
          continue;
        }
        default:  // 32
          dest[x] = FromMasks(ReadU32(row + 4 * x), l);
          continue;
      }
      if (index >= paletteSize) return false;
      dest[x] = l.palette[index];
    }
  }
  *out = std::move(result);
  return true;
}

bool DecodeBmpFile(const char* path, Bitmap* out) {
  if (path == nullptr || out == nullptr) return false;
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  std::vector<uint8_t> bytes;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long length = ok ? std::ftell(f) : -1;
  // The lower bound rejects an empty file as well as the -1 of a failed seek or ftell.
  ok = length > 0 && length <= MAX_FILE_BYTES && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(length));
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  return ok && DecodeBmp(bytes.data(), bytes.size(), out);
}

}  // namespace platform::image
