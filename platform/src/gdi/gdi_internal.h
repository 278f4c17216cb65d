// gdi_internal.h - GDI objects and device contexts as the layer keeps them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace font {
class SizedFace;
}

namespace gdi {

// The parts of a pixel buffer written since it was last cleared: a few
// rectangles, merged into one box when there would be too many. Each
// rectangle may carry a signature of what was drawn there (0: not known);
// two buffers cleared to one colour whose damage lists match rectangle for
// rectangle, signature for signature, hold the same picture.
struct Damage {
  static constexpr int MAX_RECTS = 32;
  RECT rects[MAX_RECTS];
  uint64_t signatures[MAX_RECTS];
  int count = 0;
  // Adds the rectangle, clipped to a width x height buffer.
  void Add(LONG left, LONG top, LONG right, LONG bottom, int width, int height, uint64_t signature = 0);
  void Clear() { count = 0; }
  // The same drawing as other's, known by signatures alone.
  bool SameDrawingAs(const Damage& other) const;
};

// Mixes a value into a drawing signature.
inline uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15u + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDu;
}

// A surface that keeps account of what is drawn on it (see ddraw.cpp): it
// is told of every drawing, and it may already hold the text a context is
// about to draw, drawn there the same way by the frame before.
class Canvas {
 public:
  // Before its pixels are read, or written other than through Drawn/SkipText.
  virtual void Prepare() = 0;
  // A drawing covered the rectangle; signature says what it was (0: unknown).
  virtual void Drawn(LONG left, LONG top, LONG right, LONG bottom, uint64_t signature) = 0;
  // True, and the text counts as drawn, when the pixels already show it.
  virtual bool SkipText(const RECT& box, uint64_t signature, font::SizedFace* face, uint32_t rgb, int x, int y,
                        const char* text, int length) = 0;

 protected:
  ~Canvas() = default;
};

// Pixels a device context draws into: a surface's memory or a bitmap's.
struct PixelTarget {
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // bytes per row
  int bpp = 32;   // 32: 0x00RRGGBB; 16: RGB 565
  Canvas* canvas = nullptr;  // the surface behind a surface's context
  void Prepare() const {
    if (canvas) canvas->Prepare();
  }
  void Touch(LONG left, LONG top, LONG right, LONG bottom, uint64_t signature = 0) const {
    if (canvas) canvas->Drawn(left, top, right, bottom, signature);
  }
};

COLORREF ReadPixel(const PixelTarget& t, int x, int y);
// Stores the colour converted to the target's format; returns what was stored.
COLORREF WritePixel(const PixelTarget& t, int x, int y, COLORREF color);
// The raw pixel value of a colour in a target's format, and back.
uint32_t ColorToRaw(int bpp, COLORREF color);
COLORREF RawToColor(int bpp, uint32_t raw);

enum class Kind { BITMAP, FONT };

struct Object {
  Kind kind;
  int selections = 0;  // device contexts it is selected into
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
};

struct Bitmap : Object {
  Bitmap() : Object(Kind::BITMAP) {}
  int width = 0;
  int height = 0;
  int sourceBpp = 32;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
  PixelTarget Target() {
    return PixelTarget{reinterpret_cast<uint8_t*>(pixels.data()), width, height, width * 4, 32};
  }
};

struct Font : Object {
  Font() : Object(Kind::FONT) {}
  int height = 0;
  int weight = 0;
  bool italic = false;
  std::string face;
  font::SizedFace* sized = nullptr;  // found on first use
  bool lookedUp = false;
};

struct DC {
  bool memory = false;        // from CreateCompatibleDC, draws into its bitmap
  PixelTarget surface;        // a surface DC's pixels
  Bitmap* bitmap = nullptr;   // selected bitmap of a memory DC
  Font* font = nullptr;       // selected font, or null for the system font
  int bkMode = OPAQUE;
  COLORREF textColor = 0;
  PixelTarget Target() const { return memory ? (bitmap ? bitmap->Target() : PixelTarget{}) : surface; }
};

// Handle checks: null for a handle the layer did not make or has freed.
DC* FindDC(HDC dc);
Object* FindObject(HGDIOBJ object);
// New live objects (counted); a handle is the object's Object* cast.
Bitmap* NewBitmap();
Font* NewFont();

// A device context that draws into a DirectDraw surface's memory.
HDC CreateSurfaceDC(const PixelTarget& target);
void DeleteSurfaceDC(HDC dc);

// The system font's face, for a DC with no font selected.
font::SizedFace* DefaultFace();
font::SizedFace* FaceOf(Font* f);

}  // namespace gdi
