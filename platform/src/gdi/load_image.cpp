// load_image.cpp - LoadImageA: bitmaps from the program's resources or from .bmp files.
#include <windows.h>

#include <cstdlib>

#include "gdi_internal.h"
#include "image/bmp_reader.h"
#include "resources/resources.h"

namespace {

const platform::Resource* FindBitmapResource(LPCSTR name) {
  // This test has to come first: such a name is a number carried in a pointer, and reading name[0]
  // through it would touch an invalid address.
  if (IS_INTRESOURCE(name))
    return platform::FindResourceById(platform::ResourceType::BITMAP, static_cast<int>(reinterpret_cast<uintptr_t>(name)));
  // "#123" names the integer id 123, as in resource scripts.
  if (name[0] == '#' && name[1] >= '0' && name[1] <= '9') {
    char* end = nullptr;
    long id = std::strtol(name + 1, &end, 10);
    // The digits must run to the end of the string and give 1 to 65535; "#12ab" or "#0" falls
    // through and is looked up as an ordinary name.
    if (*end == '\0' && id > 0 && id <= 0xFFFF)
      return platform::FindResourceById(platform::ResourceType::BITMAP, static_cast<int>(id));
  }
  return platform::FindResourceByName(platform::ResourceType::BITMAP, name);
}

// A bottom-up DIB section, as a .bmp file's rows mostly are: 32 bits a
// pixel for a 32-bit file, 24 for every other depth (a palette or 16-bit
// masks are not kept).
HBITMAP MakeBitmap(const platform::image::Bitmap& decoded, int cx, int cy) {
  platform::gdi::Bitmap* b = platform::gdi::NewBitmap();
  bool asked = cx > 0 && cy > 0 && (cx != decoded.width || cy != decoded.height);
  b->width = asked ? cx : decoded.width;
  b->height = asked ? cy : decoded.height;
  b->bitsPerPixel = decoded.bitsPerPixel == 32 ? 32 : 24;
  b->bottomUp = true;
  b->Allocate();
  platform::gdi::PixelTarget t = b->Target();
  uint8_t* top = t.Bits();
  for (int y = 0; y < b->height; ++y) {
    // An asked-for size scales the picture by nearest pixel.
    size_t sy = asked ? static_cast<size_t>(static_cast<int64_t>(y) * decoded.height / cy) : static_cast<size_t>(y);
    const uint32_t* in = decoded.pixels.data() + sy * static_cast<size_t>(decoded.width);
    uint8_t* out = top + static_cast<ptrdiff_t>(y) * t.pitch;
    auto at = [&](int x) {
      return in[asked ? static_cast<size_t>(static_cast<int64_t>(x) * decoded.width / cx) : static_cast<size_t>(x)];
    };
    if (b->bitsPerPixel == 32) {
      for (int x = 0; x < b->width; ++x) reinterpret_cast<uint32_t*>(out)[x] = at(x);
      continue;
    }
    for (int x = 0; x < b->width; ++x, out += 3) {
      uint32_t v = at(x);
      out[0] = static_cast<uint8_t>(v);  // blue, green, red
      out[1] = static_cast<uint8_t>(v >> 8);
      out[2] = static_cast<uint8_t>(v >> 16);
    }
  }
  return reinterpret_cast<HBITMAP>(static_cast<platform::gdi::Object*>(b));
}

}  // namespace

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name || type != IMAGE_BITMAP || cx < 0 || cy < 0 || cx > 16384 || cy > 16384) return nullptr;
  platform::image::Bitmap decoded;
  if (flags & LR_LOADFROMFILE) {
    if (IS_INTRESOURCE(name) || !platform::image::DecodeBmpFile(name, &decoded)) return nullptr;
  } else {
    // The program's own module is the only one with resources.
    if (instance != GetModuleHandleA(nullptr)) return nullptr;
    const platform::Resource* r = FindBitmapResource(name);
    if (!r || !platform::image::DecodeBmp(r->data, r->size, &decoded)) return nullptr;
  }
  return MakeBitmap(decoded, cx, cy);
}
