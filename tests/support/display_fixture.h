// display_fixture.h - a main window on the fake back-end, ready for the display to be set up.
#pragma once

#include <windows.h>
#include <ddraw.h>

#include <cstring>

#include "display.h"
#include "game.h"
#include "image/bmp_reader.h"
#include "resources/resources.h"
#include "support/layer_fixture.h"
#include "support/surface_pixels.h"

class DisplayTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    mainWindow = MakePlainWindow("DisplayTest");
    ASSERT_NE(mainWindow, nullptr);
  }
  void TearDown() override {
    ReleaseDisplay();
    ReleaseSprites();
    primarySurface = backBuffer = nullptr;
    directDraw = nullptr;
    mainWindow = nullptr;
    LayerTest::TearDown();
  }

  // The game never releases its sprites; tests do, so that nothing is left.
  static void ReleaseSprites() {
    for (IDirectDrawSurface7** s : {&sprites.LeftMalletRaised, &sprites.LeftMalletStriking,
                                    &sprites.RightMalletRaised, &sprites.RightMalletStriking,
                                    &sprites.TargetNormal, &sprites.TargetHit}) {
      if (*s) (*s)->Release();
      *s = nullptr;
    }
  }
  static DDSURFACEDESC2 Describe(IDirectDrawSurface7* s) {
    DDSURFACEDESC2 d;
    std::memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    s->GetSurfaceDesc(&d);
    return d;
  }
  // The raw pixel at (x, y) of a 32-bit surface.
  static uint32_t Pixel(IDirectDrawSurface7* s, int x, int y) { return SurfacePixel(s, x, y); }
  // An offscreen surface of this size (32-bit unless bpp says 16).
  static IDirectDrawSurface7* MakeSurface(int w, int h, int bpp = 32) {
    IDirectDrawSurface7* s = MakeOffscreen(directDraw, w, h, bpp);
    EXPECT_NE(s, nullptr);
    return s;
  }
  // A sprite's picture straight from the program's resources.
  static platform::image::Bitmap Sprite(int id) {
    platform::image::Bitmap b;
    const platform::Resource* r = platform::FindResourceById(platform::ResourceType::BITMAP, id);
    EXPECT_NE(r, nullptr) << id;
    if (r) {
      EXPECT_TRUE(platform::image::DecodeBmp(r->data, r->size, &b)) << id;
    }
    return b;
  }
};
