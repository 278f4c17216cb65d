// bmp_fuzz.cpp - libFuzzer target: DecodeBmp on arbitrary bytes must neither crash nor over-read.
#include <cstddef>
#include <cstdint>

#include "image/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::image::Bitmap b;
  if (platform::image::DecodeBmp(data, size, &b)) {
    // A success must describe exactly the pixels it returned.
    if (b.width <= 0 || b.height <= 0 || b.width > platform::image::MAX_DIMENSION || b.height > platform::image::MAX_DIMENSION ||
        b.pixels.size() != static_cast<size_t>(b.width) * static_cast<size_t>(b.height)) {
      __builtin_trap();
    }
    for (uint32_t p : b.pixels) {
      if (p > 0xFFFFFFu) __builtin_trap();
    }
  }
  return 0;
}
