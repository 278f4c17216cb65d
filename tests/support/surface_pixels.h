// surface_pixels.h - reading a DirectDraw surface's pixels back in tests.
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
