// ddraw_fixture.h - a full-screen DirectDraw object with a flipping primary surface on the fake back-end.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <ddraw.h>

#include <cstdint>
#include <cstring>

#include "support/layer_fixture.h"
#include "support/surface_pixels.h"

namespace ddrawtest {

// Gives each test a 640x480, 32-bit full-screen DirectDraw object with a primary surface and one
// back buffer, plus helpers to draw and flip. A test makes its sprite, draws into the back buffer
// and flips the primary to show it. The integer division makes the period 16666 micros.
inline constexpr uint64_t PERIOD = 1000000 / 60;  // the fake back-end's refresh, in micros
inline constexpr uint32_t WHITE = 0xFFFFFF;
inline constexpr uint32_t BLUE = 0x0000FF;
inline constexpr uint32_t RED = 0xFF0000;

class DDrawTest : public LayerTest {
 protected:
  // A failed ASSERT leaves this method at once, with the later pointers still null, which is why
  // TearDown checks each one.
  void SetUp() override {
    LayerTest::SetUp();
    window = MakePlainWindow("DDrawTest");
    ASSERT_NE(window, nullptr);
    void* object = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr), DD_OK);
    dd = static_cast<IDirectDraw7*>(object);
    ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 32, 0, 0), DD_OK);
    DDSURFACEDESC2 d;
    std::memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    d.dwBackBufferCount = 1;
    ASSERT_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK);
    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
    back->Release();  // the primary keeps it
  }
  // A test that releases the sprite itself must set it to null, or it is released twice here. The
  // back buffer is left out because SetUp already gave its reference back.
  void TearDown() override {
    if (sprite) sprite->Release();
    if (primary) primary->Release();
    if (dd) dd->Release();
    LayerTest::TearDown();
  }

  // The caller owns the surface returned, or gets null on failure. White is the source colour key,
  // so white pixels are skipped in keyed copies.
  IDirectDrawSurface7* MakeSprite(int w, int h, uint32_t colour) {
    IDirectDrawSurface7* s = MakeOffscreen(dd, w, h);
    EXPECT_NE(s, nullptr);
    if (!s) return nullptr;
    Fill(s, colour);
    DDCOLORKEY key{WHITE, WHITE};
    s->SetColorKey(DDCKEY_SRCBLT, &key);
    return s;
  }
  static void Fill(IDirectDrawSurface7* s, uint32_t colour) {
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = colour;
    ASSERT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  }
  static uint32_t Pixel(IDirectDrawSurface7* s, int x, int y) { return SurfacePixel(s, x, y); }
  // A frame as a game draws it: white, then the sprite at (x, y).
  void DrawFrame(int x, int y) {
    // Wiping the whole buffer first removes whatever an earlier frame left there.
    Fill(back, WHITE);
    ASSERT_EQ(back->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), sprite, nullptr,
                            DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT),
              DD_OK);
  }
  void Flip() { ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK); }
  // The frame for the x-th move of the sprite along the top, flipped.
  void ShowMove(int x) {
    // The wrap keeps sprites up to 40 pixels wide inside the 640-pixel buffer, as BltFast does not
    // clip: move 605 draws at 5.
    DrawFrame(x % 600, 0);
    Flip();
  }

  HWND window = nullptr;
  IDirectDraw7* dd = nullptr;
  IDirectDrawSurface7* primary = nullptr;
  IDirectDrawSurface7* back = nullptr;
  IDirectDrawSurface7* sprite = nullptr;
};

}  // namespace ddrawtest
