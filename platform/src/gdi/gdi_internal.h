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

// What a context drew, told exactly, so that the surface can know the same
// drawing again.
struct DrawnText {
  const void* face;  // a font::SizedFace, which lives until the process ends
  COLORREF colour;
  int bkMode;
  int x, y;
  const char* text;
  int length;
};
struct DrawnPixel {
  int x, y;
  COLORREF colour;
};

// A surface behind a device context (see ddraw.cpp). It keeps account of
// where it is drawn on, so that a flip can tell what changed, and it may put
// off clearing itself while the frame it is given repeats the one it shows.
// The contract is one seam: its pixels are reached only through
// PixelTarget::Bits(), which first has the surface do whatever it put off,
// and every drawing says beforehand where it will write.
class Canvas {
 public:
  // Does whatever was put off, so that the pixels are what was drawn.
  virtual void Settle() = 0;
  // A drawing is about to write within the rectangle; it cannot be told exactly.
  virtual void Drawn(LONG left, LONG top, LONG right, LONG bottom) = 0;
  // The same, told exactly. True when the pixels hold that drawing already,
  // done the same way onto the same picture: then it must not be drawn again.
  virtual bool Drawn(LONG left, LONG top, LONG right, LONG bottom, const DrawnText& text) = 0;
  virtual bool Drawn(LONG left, LONG top, LONG right, LONG bottom, const DrawnPixel& pixel) = 0;

 protected:
  ~Canvas() = default;
};

// Pixels a device context draws into: a surface's memory or a bitmap's.
class PixelTarget {
 public:
  PixelTarget() = default;
  PixelTarget(uint8_t* bits, int width, int height, int pitch, int bpp, Canvas* canvas = nullptr)
      : width(width), height(height), pitch(pitch), bpp(bpp), bits_(bits), canvas_(canvas) {}

  // The pixels, for reading or writing, once the surface behind them has
  // done what it put off.
  uint8_t* Bits() const {
    if (canvas_) canvas_->Settle();
    return bits_;
  }
  bool Empty() const { return bits_ == nullptr; }
  // The same pixels with whatever was put off done now, once, for a drawing
  // that goes on to read or write them pixel by pixel.
  PixelTarget Settled() const { return PixelTarget(Bits(), width, height, pitch, bpp); }
  // A surface keeps account of what is drawn here (Touch tells it).
  bool Watched() const { return canvas_ != nullptr; }
  // Before a drawing writes within the rectangle. With what it draws, true
  // when it is on the pixels already and must be left out.
  void Touch(LONG left, LONG top, LONG right, LONG bottom) const {
    if (canvas_) canvas_->Drawn(left, top, right, bottom);
  }
  template <typename What>
  bool Touch(LONG left, LONG top, LONG right, LONG bottom, const What& what) const {
    return canvas_ && canvas_->Drawn(left, top, right, bottom, what);
  }

  int width = 0;
  int height = 0;
  int pitch = 0;  // bytes per row
  int bpp = 32;   // 32: 0x00RRGGBB; 16: RGB 565

 private:
  uint8_t* bits_ = nullptr;
  Canvas* canvas_ = nullptr;  // the surface behind a surface's context
};

COLORREF ReadPixel(const PixelTarget& t, int x, int y);
// Stores the colour converted to the target's format; returns what was stored.
COLORREF WritePixel(const PixelTarget& t, int x, int y, COLORREF color);
// The raw pixel value of a colour in a target's format, and back.
uint32_t ColorToRaw(int bpp, COLORREF color);
COLORREF RawToColor(int bpp, uint32_t raw);
// Draws text as TextOutA does, with the face given, into the target.
void PaintText(const PixelTarget& t, const void* face, COLORREF colour, int bkMode, int x, int y, const char* text,
               int length);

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
