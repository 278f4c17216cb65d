// bitmap_surface.h - putting bitmaps and colour fills into DirectDraw surfaces, and colour keys.
#pragma once

#include <windows.h>
#include <ddraw.h>

// Loads bitmap `name` (a resource id or name of this program, or else a file
// path) and copies it over the whole surface. E_FAIL when there is no such
// bitmap; otherwise CopyBitmapToSurface's result.
HRESULT LoadBitmapToSurface(IDirectDrawSurface7* surface, LPCSTR name);
// Stretch-copies the bitmap's rectangle (x, y, dx, dy; 0 = full width or
// height) over the whole surface. E_FAIL for a missing bitmap or surface or
// when no memory context could be made; else the surface's GetDC result.
HRESULT CopyBitmapToSurface(IDirectDrawSurface7* surface, HBITMAP bitmap, int x, int y, int dx, int dy);
// The surface's own pixel value for a colour, found by letting GDI write it
// at (0, 0) (restored afterwards); CLR_INVALID when the surface cannot be locked.
DWORD MatchSurfaceColor(IDirectDrawSurface7* surface, COLORREF rgb);
// Makes the colour the surface's source colour key.
HRESULT SetSurfaceColorKey(IDirectDrawSurface7* surface, COLORREF rgb);
// Loads a bitmap the way LoadBitmapToSurface does, without any debugger output.
HBITMAP LoadBitmapQuietly(LPCSTR name);
// Fills the rectangle at (x, y), w by h pixels, with the surface's own pixel
// value `colour`. Does nothing when w or h is not positive; a failed Blt is
// not reported (the frame just misses the fill).
void FillSurfaceRect(IDirectDrawSurface7* surface, LONG x, LONG y, LONG w, LONG h, DWORD colour);
