// frame_reader.h - reading a frame the fake back-end captured: text rows, sprites, ink and fills.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <ddraw.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "backend/fake/fake_backend.h"
#include "display.h"
#include "image/bmp_reader.h"
#include "resources/resources.h"

namespace framereader {

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr int ROW_HEIGHT = 15;

// Pixels that are not white in the frame's box [x0, x1) x [y0, y1).
inline int InkIn(const backend::FakeBackend& fake, int x0, int y0, int x1, int y1) {
  int ink = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ink += fake.LastFramePixel(x, y) != WHITE;
  return ink;
}

// Pixels of exactly this colour in the box.
inline int ColourIn(const backend::FakeBackend& fake, uint32_t colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += fake.LastFramePixel(x, y) == colour;
  return n;
}

// The frame's rows y .. y+14, columns 0 .. width-1, equal that text written
// alone on white at (x, y) in the overlay's 12-pixel font. The reference is
// drawn by the same layer on a surface of its own, so nothing is assumed of
// the font's shapes.
inline ::testing::AssertionResult RowReads(const backend::FakeBackend& fake, int y, const std::string& text,
                                           int width = 640, int x = 5) {
  DDSURFACEDESC2 d;
  std::memset(&d, 0, sizeof(d));
  d.dwSize = sizeof(d);
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  d.dwWidth = 640;
  d.dwHeight = ROW_HEIGHT;
  IDirectDrawSurface7* s = nullptr;
  if (!directDraw || directDraw->CreateSurface(&d, &s, nullptr) != DD_OK)
    return ::testing::AssertionFailure() << "no surface for the reference text";
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof(fx));
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = WHITE;
  s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
  HDC dc;
  s->GetDC(&dc);
  HFONT f = CreateFontA(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
  HGDIOBJ old = SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, x, 0, text.c_str(), static_cast<int>(text.size()));
  SelectObject(dc, old);
  s->ReleaseDC(dc);
  DeleteObject(f);
  int differ = 0, ink = 0;
  DDSURFACEDESC2 locked;
  std::memset(&locked, 0, sizeof(locked));
  locked.dwSize = sizeof(locked);
  if (s->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr) != DD_OK) {
    s->Release();
    return ::testing::AssertionFailure() << "cannot read the reference text";
  }
  for (int r = 0; r < ROW_HEIGHT; ++r) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.lpSurface) + r * locked.lPitch);
    for (int c = 0; c < width; ++c) {
      uint32_t want = row[c] & WHITE;
      ink += want != WHITE;
      differ += want != fake.LastFramePixel(c, y + r);
    }
  }
  s->Unlock(nullptr);
  s->Release();
  if (ink == 0) return ::testing::AssertionFailure() << "no ink for '" << text << "'";
  if (differ) return ::testing::AssertionFailure() << differ << " pixels differ from '" << text << "' at y=" << y;
  return ::testing::AssertionSuccess();
}

// A sprite's picture straight from the program's resources.
inline image::Bitmap Sprite(int id) {
  image::Bitmap b;
  if (const platform::Resource* r = platform::FindResourceById(platform::ResourceType::BITMAP, id))
    image::DecodeBmp(r->data, r->size, &b);
  return b;
}

// Share of the sprite's drawn (non-white) pixels that the frame shows at (x, y).
inline double SpriteShown(const backend::FakeBackend& fake, int id, int x, int y) {
  image::Bitmap b = Sprite(id);
  int drawn = 0, shown = 0;
  for (int r = 0; r < b.height; ++r)
    for (int c = 0; c < b.width; ++c) {
      uint32_t p = b.pixels[static_cast<size_t>(r) * b.width + c];
      if (p == WHITE) continue;
      ++drawn;
      shown += fake.LastFramePixel(x + c, y + r) == p;
    }
  return drawn ? static_cast<double>(shown) / drawn : 0.0;
}

}  // namespace framereader
