// frame_reader.h - reading a presented frame: text rows, the score, sprites, ink and fills.
//
// A frame is read either from the fake back-end's last captured frame or from
// a copy of the primary surface (ShownFrame), which after a flip holds the
// frame shown on any back-end. Every reader takes either.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <ddraw.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "backend/fake/fake_backend.h"
#include "display.h"
#include "image/bmp_reader.h"
#include "layout.h"
#include "resources/resources.h"

namespace framereader {

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t RED = 0xFF0000;
constexpr int FRAME_WIDTH = 640;
constexpr int FRAME_HEIGHT = 480;
constexpr int ROW_HEIGHT = OVERLAY_ROW_STEP;
// RowReads' width that compares each row from the left edge to just past the text's ink.
constexpr int TO_INK = -1;

// Text drawn by the layer's GDI alone on a white 640-wide strip of its own,
// as the overlay draws it: font height, colour and position. Drawn by the same
// layer, so nothing is assumed of the font's shapes.
struct Reference {
  bool drawn = false;
  int height = 0;
  int inkRight = -1;  // rightmost column that is not white
  std::vector<uint32_t> pixels;  // FRAME_WIDTH per row
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * FRAME_WIDTH + x]; }
};

// A copy of the frame the game presented last, taken from the primary surface.
class ShownFrame {
 public:
  // Copies the primary surface; false (and nothing to read) when there is none
  // of 640 x 480 or it cannot be locked.
  bool Capture() {
    valid_ = false;
    if (!primarySurface) return false;
    DDSURFACEDESC2 d;
    std::memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    if (primarySurface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return false;
    pixels_.resize(static_cast<size_t>(FRAME_WIDTH) * FRAME_HEIGHT);
    if (d.dwWidth == FRAME_WIDTH && d.dwHeight == FRAME_HEIGHT) {
      for (int y = 0; y < FRAME_HEIGHT; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch);
        for (int x = 0; x < FRAME_WIDTH; ++x) pixels_[static_cast<size_t>(y) * FRAME_WIDTH + x] = row[x] & WHITE;
      }
      valid_ = true;
    }
    primarySurface->Unlock(nullptr);
    return valid_;
  }
  bool Valid() const { return valid_; }
  uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * FRAME_WIDTH + x]; }
  // The references drawn for this frame's readers, kept while the frame is reused.
  std::map<std::string, Reference>* References() const { return &references_; }

 private:
  bool valid_ = false;
  std::vector<uint32_t> pixels_;
  mutable std::map<std::string, Reference> references_;
};

// The pixel at (x, y) of either kind of frame.
inline uint32_t Pixel(const backend::FakeBackend& fake, int x, int y) { return fake.LastFramePixel(x, y); }
inline uint32_t Pixel(const ShownFrame& frame, int x, int y) { return frame.At(x, y); }
inline bool Readable(const backend::FakeBackend&) { return true; }
inline bool Readable(const ShownFrame& frame) { return frame.Valid(); }
// Where a frame keeps the references its readers draw: the fake back-end's
// frames are read a few times a test and draw them afresh; a ShownFrame, read
// by a script many times a second, keeps them.
inline std::map<std::string, Reference>* References(const backend::FakeBackend&) { return nullptr; }
inline std::map<std::string, Reference>* References(const ShownFrame& frame) { return frame.References(); }

// Pixels that are not white in the frame's box [x0, x1) x [y0, y1).
template <typename Frame>
int InkIn(const Frame& frame, int x0, int y0, int x1, int y1) {
  int ink = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ink += Pixel(frame, x, y) != WHITE;
  return ink;
}

// Pixels of exactly this colour in the box.
template <typename Frame>
int ColourIn(const Frame& frame, uint32_t colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += Pixel(frame, x, y) == colour;
  return n;
}

// Draws text as the overlay does, at (x, 0) of a white strip height rows high.
inline Reference RenderText(const std::string& text, int fontHeight, COLORREF colour, int x, int height) {
  Reference ref;
  DDSURFACEDESC2 d;
  std::memset(&d, 0, sizeof(d));
  d.dwSize = sizeof(d);
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  d.dwWidth = FRAME_WIDTH;
  d.dwHeight = static_cast<DWORD>(height);
  IDirectDrawSurface7* s = nullptr;
  if (!directDraw || directDraw->CreateSurface(&d, &s, nullptr) != DD_OK) return ref;
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof(fx));
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = WHITE;
  s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
  HDC dc = nullptr;
  if (s->GetDC(&dc) == DD_OK) {
    HFONT font = CreateFontA(fontHeight, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, OVERLAY_FACE);
    HGDIOBJ kept = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    TextOutA(dc, x, 0, text.c_str(), static_cast<int>(text.size()));
    SelectObject(dc, kept);
    s->ReleaseDC(dc);
    DeleteObject(font);
  }
  DDSURFACEDESC2 locked;
  std::memset(&locked, 0, sizeof(locked));
  locked.dwSize = sizeof(locked);
  if (s->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr) == DD_OK) {
    ref.drawn = true;
    ref.height = height;
    ref.pixels.resize(static_cast<size_t>(FRAME_WIDTH) * height);
    for (int r = 0; r < height; ++r) {
      const auto* row =
          reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.lpSurface) + r * locked.lPitch);
      for (int c = 0; c < FRAME_WIDTH; ++c) {
        uint32_t p = row[c] & WHITE;
        ref.pixels[static_cast<size_t>(r) * FRAME_WIDTH + c] = p;
        if (p != WHITE) ref.inkRight = std::max(ref.inkRight, c);
      }
    }
    s->Unlock(nullptr);
  }
  s->Release();
  return ref;
}

// The reference for key, drawn by draw() unless the frame keeps one already.
template <typename Frame, typename Draw>
const Reference& Drawn(const Frame& frame, const std::string& key, Reference* scratch, Draw draw) {
  std::map<std::string, Reference>* kept = References(frame);
  if (!kept) return *scratch = draw();
  auto it = kept->find(key);
  if (it == kept->end() || !it->second.drawn) it = kept->insert_or_assign(key, draw()).first;
  return it->second;
}

// The frame's rows y .. y+14, columns 0 .. width-1 (TO_INK: to just past the
// text's ink), equal that text written alone on white at (x, y) in the
// overlay's row font.
template <typename Frame>
::testing::AssertionResult RowReads(const Frame& frame, int y, const std::string& text, int width = FRAME_WIDTH,
                                    int x = OVERLAY_TEXT_X) {
  if (!Readable(frame)) return ::testing::AssertionFailure() << "no frame captured";
  Reference scratch;
  const Reference& ref = Drawn(frame, "row " + std::to_string(x) + " " + text, &scratch,
                               [&] { return RenderText(text, OVERLAY_TEXT_HEIGHT, RGB(0, 0, 0), x, ROW_HEIGHT); });
  if (!ref.drawn) return ::testing::AssertionFailure() << "cannot draw the reference text";
  if (ref.inkRight < 0) return ::testing::AssertionFailure() << "no ink for '" << text << "'";
  if (width == TO_INK) width = std::min(FRAME_WIDTH, ref.inkRight + 3);
  int differ = 0;
  for (int r = 0; r < ROW_HEIGHT; ++r)
    for (int c = 0; c < width; ++c) differ += ref.At(c, r) != Pixel(frame, c, y + r);
  if (differ) return ::testing::AssertionFailure() << differ << " pixels differ from '" << text << "' at y=" << y;
  return ::testing::AssertionSuccess();
}

// The frame's pure red pixels are exactly those of the score written in the
// overlay's large red font where the overlay puts it.
template <typename Frame>
::testing::AssertionResult ScoreReads(const Frame& frame, int score) {
  constexpr int SCORE_ROWS = 80;
  if (!Readable(frame)) return ::testing::AssertionFailure() << "no frame captured";
  Reference scratch;
  const Reference& ref = Drawn(frame, "score " + std::to_string(score), &scratch, [&] {
    return RenderText(std::to_string(score), SCORE_TEXT_HEIGHT, RGB(255, 0, 0), SCORE_X, SCORE_ROWS);
  });
  int differ = 0, red = 0;
  for (int y = 0; y < FRAME_HEIGHT; ++y)
    for (int x = 0; x < FRAME_WIDTH; ++x) {
      bool want = y >= SCORE_Y && y < SCORE_Y + ref.height && ref.At(x, y - SCORE_Y) == RED;
      red += want;
      differ += want != (Pixel(frame, x, y) == RED);
    }
  if (red == 0) return ::testing::AssertionFailure() << "no ink for the score " << score;
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the score does not read " << score << " (" << differ
                                       << " red pixels differ)";
}

// A sprite's picture straight from the program's resources, decoded once.
inline const platform::image::Bitmap& Sprite(int id) {
  static std::map<int, platform::image::Bitmap> decoded;
  auto it = decoded.find(id);
  if (it == decoded.end()) {
    platform::image::Bitmap b;
    if (const platform::Resource* r = platform::FindResourceById(platform::ResourceType::BITMAP, id))
      platform::image::DecodeBmp(r->data, r->size, &b);
    it = decoded.emplace(id, std::move(b)).first;
  }
  return it->second;
}

// Share of the sprite's drawn (non-white) pixels that the frame shows at (x, y).
template <typename Frame>
double SpriteShown(const Frame& frame, int id, int x, int y) {
  const platform::image::Bitmap& b = Sprite(id);
  int drawn = 0, shown = 0;
  for (int r = 0; r < b.height; ++r)
    for (int c = 0; c < b.width; ++c) {
      uint32_t p = b.pixels[static_cast<size_t>(r) * b.width + c];
      if (p == WHITE) continue;
      ++drawn;
      shown += Pixel(frame, x + c, y + r) == p;
    }
  return drawn ? static_cast<double>(shown) / drawn : 0.0;
}

// Of the pixels where the hit target differs from the normal one, how many
// the frame at (x, y) shows as the hit picture, and how many as the normal one.
template <typename Frame>
std::pair<int, int> HitVersusNormal(const Frame& frame, int x, int y) {
  const platform::image::Bitmap& hit = Sprite(IDB_TARGET_HIT);
  const platform::image::Bitmap& normal = Sprite(IDB_TARGET_NORMAL);
  int asHit = 0, asNormal = 0;
  for (int r = 0; r < hit.height; ++r)
    for (int c = 0; c < hit.width; ++c) {
      size_t i = static_cast<size_t>(r) * hit.width + c;
      if (hit.pixels[i] == normal.pixels[i]) continue;
      uint32_t f = Pixel(frame, x + c, y + r);
      asHit += f == hit.pixels[i];
      asNormal += f == normal.pixels[i];
    }
  return {asHit, asNormal};
}

}  // namespace framereader
