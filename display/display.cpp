// display.cpp - display set-up and the sprite set.
#include "display.h"

#include <cstring>

#include "bitmap_surface.h"
#include "game.h"

// Takes the whole screen through DirectDraw, makes a primary surface with one back buffer, and
// loads six sprite surfaces keyed on white. InitDisplay needs mainWindow to exist and must run
// before a frame is drawn, because the renderer draws through the globals set here. For each
// sprite it calls CreateSpriteSurface, which takes the size from GetBitmapSize, makes the surface
// and fills it from the same bitmap resource.
IDirectDraw7* directDraw = nullptr;
IDirectDrawSurface7* primarySurface = nullptr;
IDirectDrawSurface7* backBuffer = nullptr;
SpriteSet sprites = {};

namespace {

HRESULT ClearToWhite(IDirectDrawSurface7* surface) {
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof(fx));
  fx.dwSize = sizeof(fx);
  // A colour fill takes a raw pixel value; in the 32-bit mode InitDisplay sets, 0xFFFFFF is white.
  fx.dwFillColor = 0xFFFFFF;
  return surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

}  // namespace

bool InitDisplay() {
  void* object = nullptr;
  if (DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr) != DD_OK) return false;
  directDraw = static_cast<IDirectDraw7*>(object);
  // Exclusive mode comes first, because DirectDraw grants a flipping primary surface only to the
  // exclusive full-screen owner.
  if (directDraw->SetCooperativeLevel(mainWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK) return false;
  if (directDraw->SetDisplayMode(640, 480, 32, 0, 0) != DD_OK) return false;

  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  desc.dwBackBufferCount = 1;
  // The frame needs the whole chain and all six sprites, so any failure
  // from here on fails the set-up instead of leaving the renderer to crash.
  if (FAILED(directDraw->CreateSurface(&desc, &primarySurface, nullptr))) return false;
  DDSCAPS2 caps;
  std::memset(&caps, 0, sizeof(caps));
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  if (FAILED(primarySurface->GetAttachedSurface(&caps, &backBuffer))) return false;
  if (FAILED(ClearToWhite(primarySurface)) || FAILED(ClearToWhite(backBuffer))) return false;

  // Cleared for reuse, so the back buffer count and flip flags don't reach the sprites.
  // CreateSpriteSurface fills in the width and height that the new flags announce.
  std::memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  // The &= below does not short-circuit: each sprite is tried even after one has failed, and a
  // single failure keeps ok false.
  bool ok = true;
  ok &= CreateSpriteSurface(desc, &sprites.LeftMalletRaised, MAKEINTRESOURCEA(IDB_LEFT_MALLET_RAISED));
  ok &= CreateSpriteSurface(desc, &sprites.LeftMalletStriking, MAKEINTRESOURCEA(IDB_LEFT_MALLET_STRIKING));
  ok &= CreateSpriteSurface(desc, &sprites.RightMalletRaised, MAKEINTRESOURCEA(IDB_RIGHT_MALLET_RAISED));
  ok &= CreateSpriteSurface(desc, &sprites.RightMalletStriking, MAKEINTRESOURCEA(IDB_RIGHT_MALLET_STRIKING));
  ok &= CreateSpriteSurface(desc, &sprites.TargetNormal, MAKEINTRESOURCEA(IDB_TARGET_NORMAL));
  ok &= CreateSpriteSurface(desc, &sprites.TargetHit, MAKEINTRESOURCEA(IDB_TARGET_HIT));
  return ok;
}

void ReleaseDisplay() {
  // The null checks allow a call after a partly failed InitDisplay, or a second call.
  if (primarySurface) {
    primarySurface->Release();
    primarySurface = nullptr;
    backBuffer = nullptr;  // went with the primary
  }
  if (directDraw) {
    directDraw->Release();
    directDraw = nullptr;
  }
}

// The description comes by value, so one sprite's size does not carry over to the next.
bool CreateSpriteSurface(DDSURFACEDESC2 description, IDirectDrawSurface7** surface, LPCSTR name) {
  SIZE size = GetBitmapSize(name);
  description.dwWidth = static_cast<DWORD>(size.cx);
  description.dwHeight = static_cast<DWORD>(size.cy);
  if (FAILED(directDraw->CreateSurface(&description, surface, nullptr))) {
    *surface = nullptr;
    return false;
  }
  bool loaded = LoadBitmapToSurface(*surface, name) == S_OK;
  bool keyed = SetSurfaceColorKey(*surface, RGB(255, 255, 255)) == DD_OK;
  return loaded && keyed;
}

SIZE GetBitmapSize(LPCSTR name) {
  SIZE size = {0, 0};
  HBITMAP bitmap = LoadBitmapQuietly(name);
  if (!bitmap) return size;
  BITMAP bm;
  if (GetObjectA(bitmap, sizeof(bm), &bm)) {
    size.cx = bm.bmWidth;
    size.cy = bm.bmHeight;
  }
  DeleteObject(bitmap);
  return size;
}
