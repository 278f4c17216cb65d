// gdi.cpp - device contexts, bitmaps, stretch copies and single pixels.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "gdi_internal.h"
#include "layer.h"

namespace platform::gdi {
namespace {

// The live objects of one kind, and freed ones kept for reuse: the game makes
// and frees two fonts and a surface context every frame, which this way
// allocates nothing after the first frame. Handles are checked by a scan;
// there are never more than a handful alive.
template <typename T>
class Pool {
 public:
  T* Make() {
    if (spare_.empty()) {
      live_.push_back(std::make_unique<T>());
    } else {
      live_.push_back(std::move(spare_.back()));
      spare_.pop_back();
    }
    return live_.back().get();
  }
  bool Has(const void* p) const {
    for (const auto& o : live_)
      if (o.get() == p) return true;
    return false;
  }
  void Free(const T* p) {
    for (size_t i = 0; i < live_.size(); ++i) {
      if (live_[i].get() != p) continue;
      *live_[i] = T();  // back to a fresh object, keeping its allocation out of the heap's churn
      spare_.push_back(std::move(live_[i]));
      live_[i] = std::move(live_.back());
      live_.pop_back();
      return;
    }
  }

 private:
  std::vector<std::unique_ptr<T>> live_, spare_;
};

// Never destroyed, as all the layer's state (see layer.h).
template <typename T>
T& Lasting() {
  static T* const value = new T();
  return *value;
}
Pool<DC>& DCs() { return Lasting<Pool<DC>>(); }
Pool<Bitmap>& Bitmaps() { return Lasting<Pool<Bitmap>>(); }
Pool<Font>& Fonts() { return Lasting<Pool<Font>>(); }
// What a context that never had a font of ours has selected.
Font& SystemFont() { return Lasting<Font>(); }
// What a fresh memory DC has selected until the caller selects its own.
// A stock object: it can be selected into any number of contexts, measured
// (1 x 1) and selected back, and deleting it does nothing.
Bitmap& StockBitmap() {
  Bitmap& b = Lasting<Bitmap>();
  if (b.bits.empty()) {
    b.width = b.height = 1;
    b.Allocate();
  }
  return b;
}

}  // namespace

uint32_t ColorToRaw(int bpp, COLORREF c) {
  uint32_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  if (bpp == 16) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
  if (bpp == RGB555) return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
  return (r << 16) | (g << 8) | b;
}

COLORREF RawToColor(int bpp, uint32_t raw) {
  // Narrow fields widen by repeating their top bits, so white stays white.
  auto five = [](uint32_t v) { return (v << 3) | (v >> 2); };
  if (bpp == 16) {
    uint32_t r = (raw >> 11) & 0x1F, g = (raw >> 5) & 0x3F, b = raw & 0x1F;
    return RGB(five(r), (g << 2) | (g >> 4), five(b));
  }
  if (bpp == RGB555) return RGB(five((raw >> 10) & 0x1F), five((raw >> 5) & 0x1F), five(raw & 0x1F));
  return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
}

namespace {

uint32_t Load(const uint8_t* row, int bpp, int x) {
  switch (bpp) {
    case 24: {
      const uint8_t* p = row + 3 * static_cast<ptrdiff_t>(x);
      return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
    case 16:
    case RGB555:
      return reinterpret_cast<const uint16_t*>(row)[x];
    default:
      return reinterpret_cast<const uint32_t*>(row)[x];
  }
}

void Store(uint8_t* row, int bpp, int x, uint32_t raw) {
  switch (bpp) {
    case 24: {
      uint8_t* p = row + 3 * static_cast<ptrdiff_t>(x);
      p[0] = static_cast<uint8_t>(raw), p[1] = static_cast<uint8_t>(raw >> 8), p[2] = static_cast<uint8_t>(raw >> 16);
      break;
    }
    case 16:
    case RGB555:
      reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(raw);
      break;
    default:
      reinterpret_cast<uint32_t*>(row)[x] = raw;
  }
}

}  // namespace

COLORREF ReadPixel(const PixelTarget& t, int x, int y) {
  if (t.Empty() || x < 0 || y < 0 || x >= t.width || y >= t.height) return CLR_INVALID;
  const uint8_t* row = t.Read() + static_cast<ptrdiff_t>(y) * t.pitch;
  // 24-bit pixels are stored blue first: as raw values they read as 0x00RRGGBB.
  return RawToColor(t.bpp == 24 ? 32 : t.bpp, Load(row, t.bpp, x));
}

COLORREF WritePixel(const PixelTarget& t, int x, int y, COLORREF color) {
  if (t.Empty() || x < 0 || y < 0 || x >= t.width || y >= t.height) return CLR_INVALID;
  uint8_t* row = t.Write(x, y, x + 1, y + 1).Bits() + static_cast<ptrdiff_t>(y) * t.pitch;
  int format = t.bpp == 24 ? 32 : t.bpp;
  uint32_t raw = ColorToRaw(format, color);
  Store(row, t.bpp, x, raw);
  return RawToColor(format, raw);
}

DC* FindDC(HDC dc) {
  DC* d = reinterpret_cast<DC*>(dc);
  return DCs().Has(d) ? d : nullptr;
}

Object* FindObject(HGDIOBJ object) {
  if (object == static_cast<Object*>(&SystemFont())) return &SystemFont();
  if (object == static_cast<Object*>(&StockBitmap())) return &StockBitmap();
  if (Fonts().Has(object)) return static_cast<Font*>(static_cast<Object*>(object));
  if (Bitmaps().Has(object)) return static_cast<Bitmap*>(static_cast<Object*>(object));
  return nullptr;
}

Bitmap* NewBitmap() {
  platform::LiveAdd(platform::Live::GDI_OBJECT, 1);
  return Bitmaps().Make();
}

Font* NewFont() {
  platform::LiveAdd(platform::Live::FONT, 1);
  return Fonts().Make();
}

static DC* NewDC() {
  platform::LiveAdd(platform::Live::DC, 1);
  return DCs().Make();
}

static void RemoveDC(DC* dc) {
  if (dc->bitmap && dc->bitmap != &StockBitmap()) dc->bitmap->selections--;
  if (dc->font) dc->font->selections--;
  DCs().Free(dc);
  platform::LiveAdd(platform::Live::DC, -1);
}

HDC CreateSurfaceDC(const PixelTarget& target) {
  DC* dc = NewDC();
  dc->surface = target;
  return reinterpret_cast<HDC>(dc);
}

void DeleteSurfaceDC(HDC handle) {
  if (DC* dc = FindDC(handle)) RemoveDC(dc);
}

}  // namespace platform::gdi

using platform::gdi::DC;

HDC CreateCompatibleDC(HDC) {
  if (platform::TakeFault(platform::Fault::CREATE_COMPATIBLE_DC)) return nullptr;
  DC* dc = platform::gdi::NewDC();
  dc->memory = true;
  dc->bitmap = &platform::gdi::StockBitmap();
  return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC handle) {
  DC* dc = platform::gdi::FindDC(handle);
  if (!dc || !dc->memory) return FALSE;  // surface DCs go back through ReleaseDC
  platform::gdi::RemoveDC(dc);
  return TRUE;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  DC* dc = platform::gdi::FindDC(handle);
  platform::gdi::Object* o = platform::gdi::FindObject(object);
  if (!dc || !o) return nullptr;
  if (o->kind == platform::gdi::Kind::BITMAP) {
    if (!dc->memory) return nullptr;
    auto* b = static_cast<platform::gdi::Bitmap*>(o);
    bool stock = b == &platform::gdi::StockBitmap();
    // A bitmap can be selected into one memory context at a time; the stock
    // one into any.
    if (!stock && b->selections > 0 && dc->bitmap != b) return nullptr;
    platform::gdi::Bitmap* previous = dc->bitmap;
    if (previous != &platform::gdi::StockBitmap()) previous->selections--;
    if (!stock) b->selections++;
    dc->bitmap = b;
    return static_cast<HGDIOBJ>(static_cast<platform::gdi::Object*>(previous));
  }
  auto* f = static_cast<platform::gdi::Font*>(o);
  platform::gdi::Font* previous = dc->font;
  if (previous) previous->selections--;
  f->selections++;
  dc->font = f;
  // A context that had no font of ours had the system font: hand back a
  // handle to that, so that selecting it back works as the caller expects.
  if (!previous) previous = &platform::gdi::SystemFont();
  return static_cast<HGDIOBJ>(static_cast<platform::gdi::Object*>(previous));
}

BOOL DeleteObject(HGDIOBJ object) {
  platform::gdi::Object* o = platform::gdi::FindObject(object);
  if (!o || o->selections > 0) return FALSE;
  if (o == &platform::gdi::SystemFont() || o == &platform::gdi::StockBitmap()) return TRUE;  // stock objects: deleting one does nothing
  if (o->kind == platform::gdi::Kind::BITMAP) {
    platform::LiveAdd(platform::Live::GDI_OBJECT, -1);
    platform::gdi::Bitmaps().Free(static_cast<platform::gdi::Bitmap*>(o));
  } else {
    platform::LiveAdd(platform::Live::FONT, -1);
    platform::gdi::Fonts().Free(static_cast<platform::gdi::Font*>(o));
  }
  return TRUE;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID out) {
  platform::gdi::Object* o = platform::gdi::FindObject(object);
  if (!o || o->kind != platform::gdi::Kind::BITMAP || !out || size < static_cast<int>(sizeof(BITMAP))) return 0;
  auto* b = static_cast<platform::gdi::Bitmap*>(o);
  BITMAP bm{};
  bm.bmType = 0;
  bm.bmWidth = b->width;
  bm.bmHeight = b->height;
  bm.bmWidthBytes = b->Stride();
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(b->bitsPerPixel);
  bm.bmBits = b->bits.data();
  *static_cast<BITMAP*>(out) = bm;
  return sizeof(BITMAP);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int bpp = h.biBitCount;
  if (h.biCompression != BI_RGB || (bpp != 16 && bpp != 24 && bpp != 32)) return nullptr;
  int64_t w = h.biWidth, ht = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  if (w <= 0 || ht <= 0 || w > 16384 || ht > 16384) return nullptr;
  platform::gdi::Bitmap* b = platform::gdi::NewBitmap();
  b->width = static_cast<int>(w);
  b->height = static_cast<int>(ht);
  b->bitsPerPixel = bpp;
  b->bottomUp = h.biHeight > 0;
  b->Allocate();
  if (bits) *bits = b->bits.data();
  return reinterpret_cast<HBITMAP>(static_cast<platform::gdi::Object*>(b));
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                DWORD rop) {
  DC* d = platform::gdi::FindDC(dest);
  DC* s = platform::gdi::FindDC(source);
  if (!d || !s || rop != SRCCOPY) return FALSE;
  if (width == 0 || height == 0 || sw == 0 || sh == 0) return TRUE;
  platform::gdi::PixelTarget dt = d->Target(), st = s->Target();
  if (dt.Empty() || st.Empty()) return FALSE;
  // Negative extents mirror; normalise so that dest runs left-to-right and
  // top-to-bottom and the source steps carry the direction.
  bool flipX = (width < 0) != (sw < 0), flipY = (height < 0) != (sh < 0);
  if (width < 0) x += width + 1, width = -width;
  if (height < 0) y += height + 1, height = -height;
  if (sw < 0) sx += sw + 1, sw = -sw;
  if (sh < 0) sy += sh + 1, sh = -sh;
  const platform::gdi::PixelTarget dp = dt.Write(x, y, static_cast<LONG>(x) + width, static_cast<LONG>(y) + height);
  const uint8_t* sbits = st.Read();
  const platform::gdi::PixelTarget sp(const_cast<uint8_t*>(sbits), st.width, st.height, st.pitch, st.bpp);
  uint8_t* dbits = dp.Bits();
  // The game's sprites: a 24-bit bitmap into a 32-bit surface, and 32 into 32.
  bool fast = dt.bpp == 32 && (st.bpp == 32 || st.bpp == 24);
  for (int row = 0; row < height; ++row) {
    int dy = y + row;
    if (dy < 0 || dy >= dt.height) continue;
    int64_t srow = static_cast<int64_t>(row) * sh / height;
    int syy = sy + static_cast<int>(flipY ? sh - 1 - srow : srow);
    if (syy < 0 || syy >= st.height) continue;
    const uint8_t* in = sbits + static_cast<ptrdiff_t>(syy) * st.pitch;
    if (fast && width == sw && !flipX) {
      // Unscaled columns, as the game copies its sprites: whole rows at once.
      int first = std::max({0, -x, -sx}), last = std::min({width, dt.width - x, st.width - sx});
      if (first >= last) continue;
      size_t n = static_cast<size_t>(last - first);
      uint32_t* out = reinterpret_cast<uint32_t*>(dbits + static_cast<ptrdiff_t>(dy) * dt.pitch) + (x + first);
      if (st.bpp == 32) {
        std::memmove(out, reinterpret_cast<const uint32_t*>(in) + (sx + first), sizeof(uint32_t) * n);  // may be one bitmap
        continue;
      }
      const uint8_t* p = in + 3 * static_cast<ptrdiff_t>(sx + first);  // blue, green, red
      for (size_t i = 0; i < n; ++i, p += 3)
        out[i] = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
      continue;
    }
    for (int col = 0; col < width; ++col) {
      int dx = x + col;
      if (dx < 0 || dx >= dt.width) continue;
      int64_t scol = static_cast<int64_t>(col) * sw / width;
      int sxx = sx + static_cast<int>(flipX ? sw - 1 - scol : scol);
      if (sxx < 0 || sxx >= st.width) continue;
      if (fast) {
        reinterpret_cast<uint32_t*>(dbits + static_cast<ptrdiff_t>(dy) * dt.pitch)[dx] = platform::gdi::Load(in, st.bpp, sxx);
      } else {
        platform::gdi::WritePixel(dp, dx, dy, platform::gdi::ReadPixel(sp, sxx, syy));
      }
    }
  }
  return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

COLORREF GetPixel(HDC handle, int x, int y) {
  DC* dc = platform::gdi::FindDC(handle);
  if (!dc) return CLR_INVALID;
  platform::gdi::PixelTarget t = dc->Target();
  return platform::gdi::ReadPixel(t, x, y);
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color) {
  DC* dc = platform::gdi::FindDC(handle);
  if (!dc) return CLR_INVALID;
  return platform::gdi::WritePixel(dc->Target(), x, y, color & 0x00FFFFFF);
}
