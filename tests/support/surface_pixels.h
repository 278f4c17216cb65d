// surface_pixels.h - making offscreen DirectDraw surfaces and reading their pixels back in tests.
#pragma once

#include <windows.h>
#include <ddraw.h>

#include <cstdint>
#include <cstring>

// The raw pixel at (x, y) of a 32-bit surface, through Lock; 0xDEADBEEF when it cannot be locked.
inline uint32_t SurfacePixel(IDirectDrawSurface7* s, int x, int y) {
  DDSURFACEDESC2 d;
  std::memset(&d, 0, sizeof(d));
  d.dwSize = sizeof(d);
  if (s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return 0xDEADBEEF;
  uint32_t v = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch)[x];
  s->Unlock(nullptr);
  return v;
}

// An offscreen surface of this size, 32-bit unless bpp says 16 (RGB 565); null when it cannot be made.
inline IDirectDrawSurface7* MakeOffscreen(IDirectDraw7* dd, int w, int h, int bpp = 32) {
  DDSURFACEDESC2 d;
  std::memset(&d, 0, sizeof(d));
  d.dwSize = sizeof(d);
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  d.dwWidth = static_cast<DWORD>(w);
  d.dwHeight = static_cast<DWORD>(h);
  if (bpp == 16) {
    d.dwFlags |= DDSD_PIXELFORMAT;
    d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    d.ddpfPixelFormat.dwFlags = DDPF_RGB;
    d.ddpfPixelFormat.dwRGBBitCount = 16;
    d.ddpfPixelFormat.dwRBitMask = 0xF800;
    d.ddpfPixelFormat.dwGBitMask = 0x07E0;
    d.ddpfPixelFormat.dwBBitMask = 0x001F;
  }
  IDirectDrawSurface7* s = nullptr;
  if (dd->CreateSurface(&d, &s, nullptr) != DD_OK) return nullptr;
  return s;
}
