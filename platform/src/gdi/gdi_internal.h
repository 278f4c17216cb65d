// gdi_internal.h - GDI objects and device contexts as the layer keeps them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace font {
class SizedFace;
}  // namespace font

namespace gdi {

// A surface that keeps account of where it is drawn on (see ddraw.cpp), so
// that a flip can tell what changed. Every write into a surface's pixels
// through a device context reports the rectangle it may have touched.
class Canvas {
 public:
  virtual void Drawn(LONG left, LONG top, LONG right, LONG bottom) = 0;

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
  // Before writing into the rectangle: tells the surface behind it.
  void Touch(LONG left, LONG top, LONG right, LONG bottom) const {
    if (canvas) canvas->Drawn(left, top, right, bottom);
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
