// display_exit.cpp - a program that flips an exclusive full-screen DirectDraw display for a moment and ends, its objects kept alive to the end (as the game after Esc) or released first.
//
// Built like the conformance programs, on our layer and with mingw-w64.
// KORVANE_DISPLAY_EXIT=release releases the sprite, the flipping chain and
// the DirectDraw object before returning; anything else keeps them, as the
// game does. Prints "display_exit: kept" or "display_exit: released" just
// before returning 0, so that a crash after that line is one of the
// process's end.
#include <windows.h>
#include <ddraw.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int ConformanceMain();

#ifdef _WIN32
int main() { return ConformanceMain(); }
#endif

namespace {

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

int Fail(const char* what) {
  printf("display_exit: %s failed\n", what);
  return 1;
}

}  // namespace

int ConformanceMain() {
  const char* mode = getenv("KORVANE_DISPLAY_EXIT");
  bool release = mode && strcmp(mode, "release") == 0;
  WNDCLASSEXA wc;
  memset(&wc, 0, sizeof(wc));
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "DisplayExit";
  RegisterClassExA(&wc);
  HWND w = CreateWindowExA(0, "DisplayExit", "DisplayExit", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  if (!w) return Fail("CreateWindowExA");
  ShowWindow(w, SW_SHOW);

  IDirectDraw7* dd = nullptr;
  if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr)))
    return Fail("DirectDrawCreateEx");
  if (FAILED(dd->SetCooperativeLevel(w, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN))) return Fail("SetCooperativeLevel");
  if (FAILED(dd->SetDisplayMode(640, 480, 32, 0, 0))) return Fail("SetDisplayMode");

  DDSURFACEDESC2 desc;
  memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  desc.dwBackBufferCount = 1;
  IDirectDrawSurface7* primary = nullptr;
  if (FAILED(dd->CreateSurface(&desc, &primary, nullptr))) return Fail("CreateSurface (primary)");
  DDSCAPS2 caps;
  memset(&caps, 0, sizeof(caps));
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  IDirectDrawSurface7* back = nullptr;
  if (FAILED(primary->GetAttachedSurface(&caps, &back))) return Fail("GetAttachedSurface");

  memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  desc.dwWidth = 64;
  desc.dwHeight = 64;
  IDirectDrawSurface7* sprite = nullptr;
  if (FAILED(dd->CreateSurface(&desc, &sprite, nullptr))) return Fail("CreateSurface (sprite)");

  DDBLTFX fx;
  memset(&fx, 0, sizeof(fx));
  fx.dwSize = sizeof(fx);
  for (int frame = 0; frame < 30; ++frame) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    fx.dwFillColor = 0xFFFFFF;
    back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    fx.dwFillColor = 0x0000FF;
    sprite->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    back->BltFast(frame * 10, 100, sprite, nullptr, DDBLTFAST_WAIT);
    primary->Flip(nullptr, DDFLIP_WAIT);
  }
  if (release) {
    sprite->Release();
    primary->Release();  // the back buffer goes with it
    dd->Release();
  }
  printf("display_exit: %s\n", release ? "released" : "kept");
  fflush(stdout);
  return 0;
}
