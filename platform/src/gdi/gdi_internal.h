// gdi_internal.h - GDI objects and device contexts as the layer keeps them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::font {
class SizedFace;
}  // namespace platform::font

namespace platform::gdi {

// Text as TextOutA draws it, told whole: the one drawing a surface may know
// again without looking at pixels (see Canvas::Text).
struct TextRun {
  const void* face;  // a font::SizedFace, which lives until the process ends
  COLORREF colour;
  int bkMode;
  int x, y;
  const char* text;
  int length;
};

// A surface behind a device context (see ddraw/). It may have put off
// drawing it was given, so its pixels are reached only through
// PixelTarget: reading has it do that first, and writing tells it the
// rectangle written. Whatever else it makes of the drawing is its own
// business.
class Canvas {
 public:
  // Does whatever was put off, so that the pixels are what was drawn.
  virtual void Settle() = 0;
  // A drawing is about to write within the rectangle; the pixels are
  // settled when this returns.
  virtual void Writing(LONG left, LONG top, LONG right, LONG bottom) = 0;
  // The same for text within the box, told whole. True when the pixels
  // hold that very text already, drawn onto the same picture: then it must
  // not be drawn again. Doing what Writing() does and answering false is
  // always correct.
  virtual bool Text(const RECT& box, const TextRun& run) = 0;

 protected:
  ~Canvas() = default;
};

// The format of a DIB section's 16-bit pixels (surfaces' are RGB 565).
constexpr int RGB555 = 15;

// Pixels a device context draws into: a surface's memory or a bitmap's.
// Rows are pitch bytes apart, negative for a bottom-up bitmap (bits then
// points at the top row).
class PixelTarget {
 public:
  PixelTarget() = default;
  PixelTarget(uint8_t* bits, int width, int height, int pitch, int bpp, Canvas* canvas = nullptr)
      : width(width), height(height), pitch(pitch), bpp(bpp), bits_(bits), canvas_(canvas) {}

  bool Empty() const { return bits_ == nullptr; }
  // The pixels for reading, once the surface behind them has done what it
  // put off.
  const uint8_t* Read() const {
    if (canvas_) canvas_->Settle();
    return bits_;
  }
  // Before a drawing writes within the rectangle: the surface behind the
  // pixels is told, and they come back as a plain target to write into.
  PixelTarget Write(LONG left, LONG top, LONG right, LONG bottom) const {
    if (canvas_) canvas_->Writing(left, top, right, bottom);
    return Plain();
  }
  // The same for text within the box; an empty target when the surface
  // shows that very text already.
  PixelTarget WriteText(const RECT& box, const TextRun& run) const {
    if (canvas_ && canvas_->Text(box, run)) return PixelTarget{};
    return Plain();
  }
  // A plain target's pixels, to read or write: a bitmap's, or what Write
  // gave. Null behind a surface, which must be told first.
  uint8_t* Bits() const { return canvas_ ? nullptr : bits_; }

  int width = 0;
  int height = 0;
  int pitch = 0;  // bytes from one row to the next
  int bpp = 32;   // 32: 0x00RRGGBB; 24: blue, green, red bytes; 16: RGB 565; RGB555: 5-5-5 in 16 bits

 private:
  PixelTarget Plain() const { return PixelTarget(bits_, width, height, pitch, bpp); }
  uint8_t* bits_ = nullptr;
  Canvas* canvas_ = nullptr;  // the surface behind a surface's context
};

COLORREF ReadPixel(const PixelTarget& t, int x, int y);
// Stores the colour converted to the target's format, telling a surface
// the pixel written; returns what was stored.
COLORREF WritePixel(const PixelTarget& t, int x, int y, COLORREF color);
// The raw pixel value of a colour in a target's format, and back.
uint32_t ColorToRaw(int bpp, COLORREF color);
COLORREF RawToColor(int bpp, uint32_t raw);
// Draws text as TextOutA does, with the face given, into a plain target.
void PaintText(const PixelTarget& t, const void* face, COLORREF colour, int bkMode, int x, int y, const char* text,
               int length);

enum class Kind { BITMAP, FONT };

struct Object {
  Kind kind;
  int selections = 0;  // device contexts it is selected into
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
};

// A bitmap keeps its pixels as a DIB section of its depth lays them out,
// which is what GetObjectA reports and bmBits points at: rows padded to four
// bytes, bottom row first unless made top-down.
struct Bitmap : Object {
  Bitmap() : Object(Kind::BITMAP) {}
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;  // 32, 24 or 16 (RGB 555)
  bool bottomUp = false;
  std::vector<uint8_t> bits;
  int Stride() const { return ((width * bitsPerPixel + 31) / 32) * 4; }
  // Sized for its width, height and depth, all pixels 0.
  void Allocate() { bits.assign(static_cast<size_t>(Stride()) * static_cast<size_t>(height), 0); }
  PixelTarget Target() {
    if (bits.empty()) return PixelTarget{};
    int stride = Stride();
    uint8_t* top = bottomUp ? bits.data() + static_cast<ptrdiff_t>(height - 1) * stride : bits.data();
    return PixelTarget{top, width, height, bottomUp ? -stride : stride, bitsPerPixel == 16 ? RGB555 : bitsPerPixel};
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

}  // namespace platform::gdi
