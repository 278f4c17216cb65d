// bitmap_surface.cpp - bitmap-to-surface utilities.
#include "bitmap_surface.h"

#include <cstring>

// Puts pictures and flat colours into DirectDraw surfaces and finds the pixel value a colour takes
// there. A bitmap comes from the program's resources or a file, is stretched through a GDI memory
// context onto the surface, and is deleted by the function that loaded it for the copy. Colour
// keys rest on a one-pixel write and read-back, which turns a GDI colour into the surface's own
// format.
HBITMAP LoadBitmapQuietly(LPCSTR name) {
  HANDLE image = LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  // Only a name can be a path; an integer id is looked for among the resources alone.
  if (!image && !IS_INTRESOURCE(name))
    image = LoadImageA(nullptr, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE);
  return static_cast<HBITMAP>(image);
}

HRESULT LoadBitmapToSurface(IDirectDrawSurface7* surface, LPCSTR name) {
  HBITMAP bitmap = LoadBitmapQuietly(name);
  if (!bitmap) {
    OutputDebugStringA("handle is null\n");
    return E_FAIL;
  }
  HRESULT hr = CopyBitmapToSurface(surface, bitmap, 0, 0, 0, 0);
  if (hr != 0) OutputDebugStringA("ddcopybitmap failed\n");
  // By now the memory context that held the bitmap is gone, so the bitmap is selected nowhere and
  // can be deleted.
  DeleteObject(bitmap);
  return hr;
}

HRESULT CopyBitmapToSurface(IDirectDrawSurface7* surface, HBITMAP bitmap, int x, int y, int dx, int dy) {
  if (!bitmap || !surface) return E_FAIL;
  surface->Restore();
  HDC memory = CreateCompatibleDC(nullptr);
  if (!memory) {
    // Without a source context nothing can be copied, so this is a failure
    // of the copy, not a success with nothing in it.
    OutputDebugStringA("createcompatible dc failed\n");
    return E_FAIL;
  }
  SelectObject(memory, bitmap);
  BITMAP bm;
  std::memset(&bm, 0, sizeof(bm));
  GetObjectA(bitmap, sizeof(bm), &bm);
  if (dx == 0) dx = bm.bmWidth;
  if (dy == 0) dy = bm.bmHeight;

  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_HEIGHT | DDSD_WIDTH;
  surface->GetSurfaceDesc(&desc);

  HDC dc = nullptr;
  HRESULT hr = surface->GetDC(&dc);
  if (hr == DD_OK) {
    StretchBlt(dc, 0, 0, static_cast<int>(desc.dwWidth), static_cast<int>(desc.dwHeight), memory, x, y, dx, dy,
               SRCCOPY);
    surface->ReleaseDC(dc);
  }
  DeleteDC(memory);
  return hr;
}

DWORD MatchSurfaceColor(IDirectDrawSurface7* surface, COLORREF rgb) {
  DWORD result = CLR_INVALID;
  COLORREF saved = CLR_INVALID;
  bool remembered = false;
  HDC dc = nullptr;
  if (rgb != CLR_INVALID && surface->GetDC(&dc) == DD_OK) {
    saved = GetPixel(dc, 0, 0);
    remembered = true;
    SetPixel(dc, 0, 0, rgb);
    surface->ReleaseDC(dc);
  }

  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  HRESULT hr;
  // Lock is called without a wait flag, so it is repeated while a blit is still running; any other
  // answer ends the loop.
  while ((hr = surface->Lock(nullptr, &desc, 0, nullptr)) == DDERR_WASSTILLDRAWING) {
  }
  if (hr == DD_OK) {
    result = *static_cast<DWORD*>(desc.lpSurface);
    // The DWORD read may span more than one pixel. At 16 bits the mask is 0xFFFF and keeps the
    // first; at 32 bits nothing is masked, since a shift by the full width is undefined.
    if (desc.ddpfPixelFormat.dwRGBBitCount < 32) result &= (1u << desc.ddpfPixelFormat.dwRGBBitCount) - 1;
    surface->Unlock(nullptr);
  }

  if (remembered && surface->GetDC(&dc) == DD_OK) {
    SetPixel(dc, 0, 0, saved);
    surface->ReleaseDC(dc);
  }
  return result;
}

HRESULT SetSurfaceColorKey(IDirectDrawSurface7* surface, COLORREF rgb) {
  DDCOLORKEY key;
  key.dwColorSpaceLowValue = MatchSurfaceColor(surface, rgb);
  key.dwColorSpaceHighValue = key.dwColorSpaceLowValue;
  return surface->SetColorKey(DDCKEY_SRCBLT, &key);
}

void FillSurfaceRect(IDirectDrawSurface7* surface, LONG x, LONG y, LONG w, LONG h, DWORD colour) {
  if (w <= 0 || h <= 0) return;
  // The right and bottom edges are exclusive: x = 64 with w = 9 fills columns 64 to 72.
  RECT r = {x, y, x + w, y + h};
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof(fx));
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = colour;
  surface->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}
