// directdraw.cpp - the DirectDraw object: cooperative level, display mode and the surfaces it makes.
#include <ddraw.h>

#include <cstring>
#include <memory>

#include "com_object.h"
#include "ddraw/surface.h"
#include "layer.h"
#include "pacing.h"

// Implements the entry point that makes the DirectDraw object, and the object itself. Calls build
// on each other through one shared Display record: SetCooperativeLevel stores whether the program
// is exclusive, SetDisplayMode demands that and stores the size, and CreateSurface gives a primary
// surface that size. Surfaces receive the same record, which is how they learn that the object has
// gone. Arguments are checked before anything changes, so a refused call leaves the record as it
// was.
const GUID IID_IDirectDraw7 = {0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};

namespace {

using platform::ddraw::Display;
using platform::ddraw::Surface;

class DirectDraw final : public platform::ComObject<IDirectDraw7> {
 public:
  DirectDraw() : ComObject(IID_IDirectDraw7), display_(std::make_shared<Display>()) {
    platform::LiveAdd(platform::Live::COM_OBJECT, 1);
  }
  // Surfaces may outlive this object. Clearing alive makes their Usable answer DDERR_SURFACELOST
  // from here on.
  ~DirectDraw() override {
    display_->alive = false;
    platform::pacing::Stop();  // nothing is drawn any more: the message loop must not wait for frames
    platform::LiveAdd(platform::Live::COM_OBJECT, -1);
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
    bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    bool fullscreen = (flags & DDSCL_FULLSCREEN) != 0;
    // Two combinations pass: exclusive with full screen, or normal alone. Exclusive with normal,
    // or none of the three, is refused.
    bool normal = (flags & DDSCL_NORMAL) != 0;
    // Exclusive and full screen go together, and exclude normal.
    if (exclusive != fullscreen || (normal && exclusive) || (!normal && !exclusive)) return DDERR_INVALIDPARAMS;
    // The window matters only for exclusive mode; a normal level is accepted with any handle, null
    // included.
    if (exclusive && !IsWindow(window)) return DDERR_INVALIDPARAMS;
    display_->exclusive = exclusive;
    return DD_OK;
  }

  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD, DWORD flags) override {
    if (!display_->exclusive) return DDERR_NOEXCLUSIVEMODE;
    if (bpp != 32 || flags != 0 || width == 0 || height == 0 || width > 4096 || height > 4096)
      return DDERR_INVALIDMODE;
    backend::Backend* b = platform::OpenBackend();
    // The size is recorded only after the back-end has taken the mode, so a failure keeps the
    // previous one.
    if (!b || !b->SetMode(static_cast<int>(width), static_cast<int>(height))) return DDERR_INVALIDMODE;
    display_->width = static_cast<int>(width);
    display_->height = static_cast<int>(height);
    return DD_OK;
  }

  HRESULT RestoreDisplayMode() override { return DD_OK; }

  HRESULT CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* out, IUnknown* outer) override {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // Each field of the description counts only if its flag is set, so without DDSD_CAPS there is
    // no telling what kind of surface is wanted.
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2) || outer || !(desc->dwFlags & DDSD_CAPS))
      return DDERR_INVALIDPARAMS;
    if (platform::TakeFault(platform::Fault::CREATE_SURFACE)) return DDERR_OUTOFMEMORY;
    DWORD caps = desc->ddsCaps.dwCaps;
    if (caps & DDSCAPS_PRIMARYSURFACE) {
      // A primary's size comes from the display mode and not from the description; a width of 0
      // means no mode has been set.
      if (display_->width == 0) return DDERR_NOEXCLUSIVEMODE;
      bool flipping = (caps & DDSCAPS_FLIP) != 0;
      DWORD backs = (desc->dwFlags & DDSD_BACKBUFFERCOUNT) ? desc->dwBackBufferCount : 0;
      // Flipping needs exactly one back buffer and DDSCAPS_COMPLEX; without DDSCAPS_FLIP the count
      // must be 0. So FLIP with a count of 2, or a count of 1 without FLIP, is refused.
      if (flipping != (backs > 0) || backs > 1 || (flipping && !(caps & DDSCAPS_COMPLEX))) return DDERR_INVALIDCAPS;
      auto* front = new Surface(display_, display_->width, display_->height, 32, caps | DDSCAPS_FRONTBUFFER);
      // The back buffer loses the primary bit, so Flip called on it answers DDERR_NOTFLIPPABLE and
      // writing to it does not count as touching the shown picture.
      if (flipping)
        front->Attach(new Surface(display_, display_->width, display_->height, 32,
                                  (caps & ~static_cast<DWORD>(DDSCAPS_PRIMARYSURFACE | DDSCAPS_COMPLEX)) |
                                      DDSCAPS_BACKBUFFER));
      *out = front;
      return DD_OK;
    }
    if (!(caps & DDSCAPS_OFFSCREENPLAIN) || (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT))
      return DDERR_INVALIDPARAMS;
    if (desc->dwWidth == 0 || desc->dwHeight == 0) return DDERR_INVALIDPARAMS;
    // At the limit a 32-bit row is 65536 bytes, so the pitch still fits an int.
    if (desc->dwWidth > 16384 || desc->dwHeight > 16384) return DDERR_OUTOFMEMORY;
    int bpp = 32;
    if (desc->dwFlags & DDSD_PIXELFORMAT) {
      const DDPIXELFORMAT& pf = desc->ddpfPixelFormat;
      // The masks must match as well as the bit count: a 16-bit 5-5-5 format, with red mask
      // 0x7C00, is refused. Without a pixel format the surface is 32-bit.
      bool rgb32 = pf.dwRGBBitCount == 32 && pf.dwRBitMask == 0xFF0000 && pf.dwGBitMask == 0xFF00 && pf.dwBBitMask == 0xFF;
      bool rgb565 = pf.dwRGBBitCount == 16 && pf.dwRBitMask == 0xF800 && pf.dwGBitMask == 0x07E0 && pf.dwBBitMask == 0x001F;
      if (!(pf.dwFlags & DDPF_RGB) || (!rgb32 && !rgb565)) return DDERR_INVALIDPIXELFORMAT;
      bpp = rgb565 ? 16 : 32;
    }
    *out = new Surface(display_, static_cast<int>(desc->dwWidth), static_cast<int>(desc->dwHeight), bpp, caps);
    return DD_OK;
  }

  HRESULT GetDisplayMode(LPDDSURFACEDESC2 desc) override {
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    std::memset(desc, 0, sizeof(*desc));
    desc->dwSize = sizeof(DDSURFACEDESC2);
    desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    // Both are 0 while no mode is set. The pixel format below can be constant because
    // SetDisplayMode takes 32 bits only.
    desc->dwWidth = static_cast<DWORD>(display_->width);
    desc->dwHeight = static_cast<DWORD>(display_->height);
    desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    desc->ddpfPixelFormat.dwFlags = DDPF_RGB;
    desc->ddpfPixelFormat.dwRGBBitCount = 32;
    desc->ddpfPixelFormat.dwRBitMask = 0xFF0000;
    desc->ddpfPixelFormat.dwGBitMask = 0x00FF00;
    desc->ddpfPixelFormat.dwBBitMask = 0x0000FF;
    // The rate a flip paces to.
    if (backend::Backend* b = platform::OpenBackend()) desc->dwRefreshRate = static_cast<DWORD>(b->RefreshHz());
    return DD_OK;
  }

 private:
  // Shared with each surface made here, so it stays valid for those released after this object.
  std::shared_ptr<Display> display_;
};

}  // namespace

HRESULT DirectDrawCreateEx(GUID* guid, LPVOID* out, REFIID iid, IUnknown* outer) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (guid || outer) return DDERR_INVALIDPARAMS;
  if (iid != IID_IDirectDraw7) return E_NOINTERFACE;
  // The back-end must open first, so that no object is handed out without one.
  if (!platform::OpenBackend()) return DDERR_GENERIC;
  *out = static_cast<IDirectDraw7*>(new DirectDraw);
  return DD_OK;
}
