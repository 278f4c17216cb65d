// display.h - the full-screen display, its flipping chain and the six sprites.
#pragma once

#include <windows.h>
#include <ddraw.h>

#include "resource.h"  // the sprites' bitmap ids

struct SpriteSet {
  IDirectDrawSurface7* LeftMalletRaised;
  IDirectDrawSurface7* LeftMalletStriking;
  IDirectDrawSurface7* RightMalletRaised;
  IDirectDrawSurface7* RightMalletStriking;
  IDirectDrawSurface7* TargetNormal;
  IDirectDrawSurface7* TargetHit;
};

extern IDirectDraw7* directDraw;
extern IDirectDrawSurface7* primarySurface;
extern IDirectDrawSurface7* backBuffer;
extern SpriteSet sprites;

// Takes the screen at 640x480x32 for the main window, builds the flipping
// chain cleared to white and loads the sprites. False when any of that
// failed; what was made stays until ReleaseDisplay.
bool InitDisplay();
// Releases the flipping chain and the DirectDraw object.
void ReleaseDisplay();
// Makes a surface of bitmap `name`'s size from description, fills it with the
// bitmap and makes white transparent. Returns whether all of that worked.
bool CreateSpriteSurface(DDSURFACEDESC2 description, IDirectDrawSurface7** surface, LPCSTR name);
// The bitmap's natural size (cx, cy); (0, 0) when it cannot be loaded.
SIZE GetBitmapSize(LPCSTR name);
