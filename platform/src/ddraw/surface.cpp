// surface.cpp - a surface's COM calls: what each accepts, refuses and reports.
#include "ddraw/surface.h"

#include <algorithm>
#include <cstring>

#include "layer.h"

namespace platform::ddraw {

// Holds the COM side of a surface: each call checks its arguments and the surface's state, then
// passes the work to the drawing and frame cache methods. Pixels live in buf_, and a caller
// reaches them through Blt and BltFast, through a device context, or through a lock. The last two
// exclude each other, and Usable turns away most other calls while a lock is held. Before pixels
// or the colour key change, Written has to run, because other surfaces may have put off copies
// from this one.
Surface::Surface(std::shared_ptr<Display> display, int width, int height, int bpp, DWORD caps)
    : display_(std::move(display)), width_(width), height_(height), bpp_(bpp), caps_(caps) {
  // Rows are rounded up to a multiple of 4 bytes: 3 pixels of 16 bits take 6 bytes, and (6 + 3) &
  // ~3 gives a pitch of 8.
  pitch_ = ((width * (bpp / 8)) + 3) & ~3;
  buf_.memory.assign(static_cast<size_t>(pitch_) * height, 0);
  buf_.uniformKnown = true;  // all zero
  // Room for the few surfaces a frame copies from, so that drawing a frame allocates nothing.
  sources_.reserve(8);
  dependents_.reserve(4);
  platform::LiveAdd(platform::Live::SURFACE, 1);
}

// Dependents must be settled first, while the pixels still exist. DropSources then takes this
// surface off its sources' lists, which would otherwise keep a dangling pointer.
Surface::~Surface() {
  SettleDependents();  // what they skipped copying from here, they copy now
  DropSources();
  if (dc_) gdi::DeleteSurfaceDC(dc_);
  platform::LiveAdd(platform::Live::SURFACE, -1);
}

HRESULT Surface::QueryInterface(REFIID, void** out) {
  if (out) *out = nullptr;
  return E_NOINTERFACE;
}

// The back buffer is deleted while this surface is still whole, since its destructor may settle
// copies put off here or edit this surface's list of dependents. The count is returned from a
// local because the member is gone by then.
ULONG Surface::Release() {
  ULONG left = --refs_;
  if (left == 0) {
    // A complex primary takes its attached back buffer with it, whatever
    // references to that are still held.
    if (back_) delete back_;
    delete this;
  }
  return left;
}

HRESULT Surface::Blt(LPRECT destRect, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags, LPDDBLTFX fx) {
  if (HRESULT hr = Usable(); FAILED(hr)) return hr;
  RECT d = Whole();
  if (destRect) {
    if (!Inside(*destRect)) return DDERR_INVALIDRECT;
    d = *destRect;
  }
  // A fill wins over a copy: with this flag the source and its rectangle are not looked at.
  if (flags & DDBLT_COLORFILL) {
    if (!fx) return DDERR_INVALIDPARAMS;
    Fill(d, fx->dwFillColor);
    return DD_OK;
  }
  auto* src = static_cast<Surface*>(source);
  if (!src) return DDERR_INVALIDPARAMS;
  if (HRESULT hr = src->Usable(); FAILED(hr)) return hr;
  // Pixels are not converted between formats, so both surfaces need the same depth.
  if (src->bpp_ != bpp_) return DDERR_UNSUPPORTED;
  RECT s = src->Whole();
  if (sourceRect) {
    if (!src->Inside(*sourceRect)) return DDERR_INVALIDRECT;
    s = *sourceRect;
  }
  Copy(d, *src, s, (flags & DDBLT_KEYSRC) != 0);
  return DD_OK;
}

HRESULT Surface::BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags) {
  if (HRESULT hr = Usable(); FAILED(hr)) return hr;
  auto* src = static_cast<Surface*>(source);
  if (!src) return DDERR_INVALIDPARAMS;
  if (HRESULT hr = src->Usable(); FAILED(hr)) return hr;
  if (src->bpp_ != bpp_) return DDERR_UNSUPPORTED;
  RECT s = src->Whole();
  if (sourceRect) {
    if (!src->Inside(*sourceRect)) return DDERR_INVALIDRECT;
    s = *sourceRect;
  }
  // BltFast never clips: the whole rectangle must land on the surface.
  int64_t right = static_cast<int64_t>(x) + (s.right - s.left);
  // The sums are made in 64 bits so that a huge x or y cannot wrap round. An x of 0xFFFFFFFF with
  // a width of 10 gives 4294967305 and is refused, where 32 bits would give 9.
  int64_t bottom = static_cast<int64_t>(y) + (s.bottom - s.top);
  if (right > width_ || bottom > height_) return DDERR_INVALIDRECT;
  RECT d{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(right), static_cast<LONG>(bottom)};
  Copy(d, *src, s, (flags & DDBLTFAST_SRCCOLORKEY) != 0);
  return DD_OK;
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* out) {
  if (!caps || !out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // The request must name DDSCAPS_BACKBUFFER and may add DDSCAPS_FLIP; any other bit finds
  // nothing.
  if (!back_ || (caps->dwCaps & ~static_cast<DWORD>(DDSCAPS_BACKBUFFER | DDSCAPS_FLIP)) ||
      !(caps->dwCaps & DDSCAPS_BACKBUFFER))
    return DDERR_NOTFOUND;
  // The caller gets a reference of its own to release, but it does not keep the back buffer alive
  // once the primary goes.
  back_->AddRef();
  *out = back_;
  return DD_OK;
}

HRESULT Surface::GetDC(HDC* out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (HRESULT hr = Usable(); FAILED(hr)) return hr;
  if (dc_) return DDERR_DCALREADYCREATED;
  if (locked_) return DDERR_SURFACEBUSY;
  if (platform::TakeFault(platform::Fault::SURFACE_GET_DC)) return DDERR_GENERIC;
  // Copies others put off from here are made now, before GDI can change the pixels.
  Written();
  // GDI reaches the pixels only through the target, which tells this
  // surface (gdi::Canvas) before every read and write.
  dc_ = gdi::CreateSurfaceDC(gdi::PixelTarget{buf_.memory.data(), width_, height_, pitch_, bpp_, this});
  *out = dc_;
  return DD_OK;
}

HRESULT Surface::ReleaseDC(HDC dc) {
  // Only the handle that GetDC gave out is accepted, and only once.
  if (!dc_ || dc != dc_) return DDERR_INVALIDPARAMS;
  gdi::DeleteSurfaceDC(dc_);
  dc_ = nullptr;
  Written();  // a copy made from here on takes what the context drew
  return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC2 desc) {
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  Describe(desc);
  return DD_OK;
}

HRESULT Surface::Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD, HANDLE) {
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  if (HRESULT hr = Usable(); FAILED(hr)) return hr;
  if (rect && !Inside(*rect)) return DDERR_INVALIDRECT;
  if (locked_ || dc_) return DDERR_SURFACEBUSY;
  if (platform::TakeFault(platform::Fault::SURFACE_LOCK_BUSY)) return DDERR_WASSTILLDRAWING;
  // The caller is about to see raw memory, so a clear or drawings still put off must reach it
  // first.
  Settle();
  Describe(desc);
  uint8_t* p = buf_.memory.data();
  // With a 2560-byte pitch and 32 bits, a rectangle at left 10, top 2 starts at 2 * 2560 + 10 * 4
  // = 5160 bytes.
  if (rect) p += static_cast<ptrdiff_t>(rect->top) * pitch_ + rect->left * (bpp_ / 8);
  desc->lpSurface = p;
  desc->dwFlags |= DDSD_LPSURFACE;
  locked_ = true;
  // What is written through the pointer cannot be followed, so the buffer's known colour and
  // drawing log are given up until the next clear.
  Unseen();
  return DD_OK;
}

HRESULT Surface::Unlock(LPRECT) {
  if (!locked_) return DDERR_NOTLOCKED;
  locked_ = false;
  Written();
  return DD_OK;
}

HRESULT Surface::SetColorKey(DWORD flags, LPDDCOLORKEY key) {
  if (!(flags & DDCKEY_SRCBLT)) return DDERR_UNSUPPORTED;
  // Runs before the key changes, so copies put off with the old key are still made with it.
  Written();  // a copy from here keyed the old way is another drawing now
  hasKey_ = key != nullptr;
  if (key) keyLow_ = key->dwColorSpaceLowValue, keyHigh_ = key->dwColorSpaceHighValue;
  return DD_OK;
}

// A lost display is reported ahead of a lock. An open device context does not count here; Lock,
// GetDC and Flip test dc_ themselves.
HRESULT Surface::Usable() const {
  if (!display_->alive) return DDERR_SURFACELOST;
  return locked_ ? DDERR_SURFACEBUSY : DD_OK;
}

// Right and bottom are exclusive: on a 640-wide surface a right of 640 passes and 641 does not.
// Empty and inverted rectangles are refused too.
bool Surface::Inside(const RECT& r) const {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width_ &&
         r.bottom <= height_;
}

// Wipes the whole structure, so Lock has to add its pointer and flag afterwards.
void Surface::Describe(LPDDSURFACEDESC2 desc) const {
  std::memset(desc, 0, sizeof(*desc));
  desc->dwSize = sizeof(DDSURFACEDESC2);
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = static_cast<DWORD>(width_);
  desc->dwHeight = static_cast<DWORD>(height_);
  desc->lPitch = pitch_;
  desc->ddsCaps.dwCaps = caps_;
  if (back_) desc->dwBackBufferCount = 1;
  if (hasKey_) {
    desc->dwFlags |= DDSD_CKSRCBLT;
    desc->ddckCKSrcBlt.dwColorSpaceLowValue = keyLow_;
    desc->ddckCKSrcBlt.dwColorSpaceHighValue = keyHigh_;
  }
  DDPIXELFORMAT& pf = desc->ddpfPixelFormat;
  pf.dwSize = sizeof(DDPIXELFORMAT);
  pf.dwFlags = DDPF_RGB;
  pf.dwRGBBitCount = static_cast<DWORD>(bpp_);
  if (bpp_ == 16) {
    pf.dwRBitMask = 0xF800, pf.dwGBitMask = 0x07E0, pf.dwBBitMask = 0x001F;
  } else {
    pf.dwRBitMask = 0xFF0000, pf.dwGBitMask = 0x00FF00, pf.dwBBitMask = 0x0000FF;
  }
}

}  // namespace platform::ddraw
