// sprite_bench.cpp - one sprite made as the game makes it: the bitmap loaded, copied into its surface, its key found and set.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <ddraw.h>

#include <cstring>

#include "backend/fake/fake_backend.h"
#include "bitmap_surface.h"
#include "layer.h"
#include "resource.h"

namespace {

// The largest sprite, 119 x 101: a 24-bit bitmap from the resources.
void BM_LoadSprite(benchmark::State& state) {
  backend::FakeBackend fake;
  fake.SetCapture(false);
  platform::UseBackend(&fake);
  platform::ResetUserState();
  void* object = nullptr;
  IDirectDrawSurface7* surface = nullptr;
  if (DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr) == DD_OK) {
    auto* dd = static_cast<IDirectDraw7*>(object);
    dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    DDSURFACEDESC2 d;
    std::memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    d.dwWidth = 119;
    d.dwHeight = 101;
    if (dd->CreateSurface(&d, &surface, nullptr) != DD_OK) surface = nullptr;
    for (auto _ : state) {
      if (!surface || LoadBitmapToSurface(surface, MAKEINTRESOURCEA(IDB_LEFT_MALLET_STRIKING)) != DD_OK) {
        state.SkipWithError("no sprite");
        break;
      }
      SetSurfaceColorKey(surface, RGB(255, 255, 255));
    }
    if (surface) surface->Release();
    dd->Release();
  } else {
    state.SkipWithError("no DirectDraw");
  }
  platform::ResetUserState();
  platform::UseBackend(nullptr);
}
BENCHMARK(BM_LoadSprite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
