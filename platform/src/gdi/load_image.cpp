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

HBITMAP MakeBitmap(const image::Bitmap& decoded, int cx, int cy) {
  gdi::Bitmap* b = gdi::NewBitmap();
  b->sourceBpp = decoded.bitsPerPixel;
  // One zero extent is enough to keep the picture's own size; scaling needs both to be positive.
  if (cx <= 0 || cy <= 0 || (cx == decoded.width && cy == decoded.height)) {
    b->width = decoded.width;
    b->height = decoded.height;
    b->pixels = decoded.pixels;
  } else {
    // An asked-for size scales the picture by nearest pixel.
    b->width = cx;
    b->height = cy;
    b->pixels.resize(static_cast<size_t>(cx) * cy);
    // Halving a width of 4 to cx = 2 takes source columns 0*4/2 = 0 and 1*4/2 = 2. Since x < cx,
    // the quotient stays below decoded.width, and rows work the same way.
    for (int y = 0; y < cy; ++y)
      for (int x = 0; x < cx; ++x)
        b->pixels[static_cast<size_t>(y) * cx + x] =
            decoded.pixels[static_cast<size_t>(static_cast<int64_t>(y) * decoded.height / cy) * decoded.width +
                           static_cast<size_t>(static_cast<int64_t>(x) * decoded.width / cx)];
  }
  return reinterpret_cast<HBITMAP>(static_cast<gdi::Object*>(b));
}

}  // namespace

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name || type != IMAGE_BITMAP || cx < 0 || cy < 0 || cx > 16384 || cy > 16384) return nullptr;
  image::Bitmap decoded;
  if (flags & LR_LOADFROMFILE) {
    if (IS_INTRESOURCE(name) || !image::DecodeBmpFile(name, &decoded)) return nullptr;
  } else {
    // The program's own module is the only one with resources.
    if (instance != GetModuleHandleA(nullptr)) return nullptr;
    const platform::Resource* r = FindBitmapResource(name);
    if (!r || !image::DecodeBmp(r->data, r->size, &decoded)) return nullptr;
  }
  // The counted GDI object is made only here, after decoding has succeeded, so a failed load
  // leaves nothing to free.
  return MakeBitmap(decoded, cx, cy);
}
