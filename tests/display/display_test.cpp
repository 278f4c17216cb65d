// display_test.cpp - display set-up, the sprite set and the bitmap-to-surface utilities.
// The test bitmap writer goes first: it names BI_RGB before windows.h makes that a macro.
#include <cstddef>

#include "image/bmp_writer.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bitmap_surface.h"
#include "support/display_fixture.h"

namespace {

// Builds a 24-bit bitmap file in memory. The values are 0xRRGGBB, left to right from the top row:
// the quadrant test below passes red, green, blue, white and finds red at the top left and blue at
// the bottom left. There must be w * h of them.
std::vector<uint8_t> Bmp24(int w, int h, std::vector<uint32_t> values) {
  testbmp::BmpShape shape;
  shape.width = w;
  shape.height = h;
  shape.bpp = 24;
  shape.values = std::move(values);
  return testbmp::Write(shape);
}

// Falls back to "/" when getcwd fails, so a test that changes directory still has a valid place to
// return to before it removes its temporary one.
std::string Cwd() {
  char buffer[4096];
  return getcwd(buffer, sizeof(buffer)) ? buffer : "/";
}

TEST_F(DisplayTest, SetUpGivesAWhiteFlippingChainAndSixSpritesOfTheirBitmapsSizes) {
  ASSERT_TRUE(InitDisplay());
  EXPECT_EQ(fake.ModeWidth(), 640);
  EXPECT_EQ(fake.ModeHeight(), 480);
  for (IDirectDrawSurface7* s : {primarySurface, backBuffer}) {
    DDSURFACEDESC2 d = Describe(s);
    EXPECT_EQ(d.dwWidth, 640u);
    EXPECT_EQ(d.dwHeight, 480u);
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 32u);
    // Two opposite corners and the centre stand for the whole surface.
    for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 240}}) EXPECT_EQ(Pixel(s, x, y), 0xFFFFFFu);
  }
  struct {
    IDirectDrawSurface7* surface;
    int id, w, h;
  } table[] = {{sprites.LeftMalletRaised, 113, 69, 94},    {sprites.LeftMalletStriking, 112, 119, 101},
               {sprites.RightMalletRaised, 115, 49, 100},  {sprites.RightMalletStriking, 114, 128, 107},
               {sprites.TargetNormal, 123, 61, 100},       {sprites.TargetHit, 124, 61, 100}};
  // The table sizes are checked twice, on the surface and through GetBitmapSize, so a sprite
  // scaled while loading would show up even if the bitmap itself were right.
  for (auto& t : table) {
    ASSERT_NE(t.surface, nullptr) << t.id;
    DDSURFACEDESC2 d = Describe(t.surface);
    EXPECT_EQ(static_cast<int>(d.dwWidth), t.w) << t.id;
    EXPECT_EQ(static_cast<int>(d.dwHeight), t.h) << t.id;
    SIZE size = GetBitmapSize(MAKEINTRESOURCEA(t.id));
    EXPECT_EQ(size.cx, t.w);
    EXPECT_EQ(size.cy, t.h);
    EXPECT_TRUE(d.dwFlags & DDSD_CKSRCBLT);
    EXPECT_EQ(d.ddckCKSrcBlt.dwColorSpaceLowValue, 0xFFFFFFu) << t.id;
    // The copy is one to one: the surface holds the bitmap's pixels.
    platform::image::Bitmap b = Sprite(t.id);
    // Differences are counted and asserted once per sprite, so a bad copy gives one failure with
    // its id and not thousands.
    int diffs = 0;
    for (int y = 0; y < t.h; ++y)
      for (int x = 0; x < t.w; ++x) diffs += Pixel(t.surface, x, y) != b.pixels[y * t.w + x];
    EXPECT_EQ(diffs, 0) << t.id;
  }
  // Primary, back buffer and six sprites.
  EXPECT_EQ(platform::LiveCount(platform::Live::SURFACE), 8);
  EXPECT_EQ(platform::LiveCount(platform::Live::DC), 0);
  EXPECT_EQ(platform::LiveCount(platform::Live::GDI_OBJECT), 0);  // bitmaps deleted once copied

  // Takes away only the primary and the back buffer, 8 - 2 = 6. Sprites need ReleaseSprites as
  // well, which is why the failure test below calls both.
  ReleaseDisplay();
  EXPECT_EQ(platform::LiveCount(platform::Live::SURFACE), 6);  // the sprites stay
  EXPECT_EQ(platform::LiveCount(platform::Live::COM_OBJECT), 0);
}

TEST_F(DisplayTest, SetUpFailsWhenAnySurfaceCannotBeMade) {
  // CreateSurface is called for the primary, then for the six sprites.
  for (int failing : {0, 1, 6}) {
    // The last argument is how many calls succeed before the failing one: 0 fails the primary, 1
    // the first sprite, 6 the last sprite.
    platform::InjectFault(platform::Fault::CREATE_SURFACE, 1, failing);
    EXPECT_FALSE(InitDisplay()) << failing;
    // Both releases run after a set-up that stopped part way, so they must cope with surfaces that
    // were never made; with 0 there is not even a primary.
    ReleaseDisplay();
    ReleaseSprites();
  }
  EXPECT_EQ(platform::LiveCount(platform::Live::SURFACE), 0);
  platform::InjectFault(platform::Fault::SURFACE_GET_DC, 1, 3);  // a sprite's copy fails
  EXPECT_FALSE(InitDisplay());
  ReleaseDisplay();
  ReleaseSprites();
  // Each fault is spent after one failure, so this set-up must succeed, and it also shows that the
  // failed attempts left nothing in its way.
  ASSERT_TRUE(InitDisplay());

  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  // Width and height are flagged but stay zero here: the sprite's size has to come from its
  // bitmap.
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  IDirectDrawSurface7* s = nullptr;
  EXPECT_FALSE(CreateSpriteSurface(desc, &s, MAKEINTRESOURCEA(999)));  // no such bitmap, so no size
  EXPECT_EQ(s, nullptr);
  EXPECT_TRUE(CreateSpriteSurface(desc, &s, MAKEINTRESOURCEA(113)));
  s->Release();
}

TEST_F(DisplayTest, OnlyExactWhiteIsTransparent) {
  ASSERT_TRUE(InitDisplay());
  IDirectDrawSurface7* sprite = MakeSurface(3, 1);
  HDC dc;
  ASSERT_EQ(sprite->GetDC(&dc), DD_OK);
  SetPixel(dc, 0, 0, RGB(255, 255, 255));
  // One step off white in red, then in blue. RGB() keeps red in the low byte while the surface
  // reads as 0xRRGGBB, so (254, 255, 255) is expected back as 0xFEFFFF and (255, 255, 254) as
  // 0xFFFFFE.
  SetPixel(dc, 1, 0, RGB(254, 255, 255));
  SetPixel(dc, 2, 0, RGB(255, 255, 254));
  sprite->ReleaseDC(dc);
  ASSERT_EQ(SetSurfaceColorKey(sprite, RGB(255, 255, 255)), DD_OK);
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof(fx));
  fx.dwSize = sizeof(fx);
  // Black, because on the white that set-up leaves, a skipped white pixel would look the same as a
  // copied one.
  fx.dwFillColor = 0x000000;
  backBuffer->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  ASSERT_EQ(backBuffer->BltFast(10, 10, sprite, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
  EXPECT_EQ(Pixel(backBuffer, 10, 10), 0x000000u);
  EXPECT_EQ(Pixel(backBuffer, 11, 10), 0xFEFFFFu);
  EXPECT_EQ(Pixel(backBuffer, 12, 10), 0xFFFFFEu);
  sprite->Release();
}

TEST_F(DisplayTest, MissingIntegerIdIsNotLookedForAsAFile) {
  ASSERT_TRUE(InitDisplay());
  // Files that a careless lookup of id 999 might find.
  char dir[] = "/tmp/korvane-ids-XXXXXX";
  // mkdtemp writes the final name into dir itself, so dir must be a writable array and not a
  // pointer to a literal.
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string old = Cwd();
  ASSERT_EQ(chdir(dir), 0);
  std::vector<uint8_t> bmp = Bmp24(2, 2, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000});
  // "#999" is the string form Windows gives to integer id 999, so both spellings of the id exist
  // as files.
  for (const char* name : {"999", "#999"}) {
    FILE* f = std::fopen(name, "wb");
    std::fwrite(bmp.data(), 1, bmp.size(), f);
    std::fclose(f);
  }
  IDirectDrawSurface7* s = MakeSurface(2, 2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadBitmapToSurface(s, MAKEINTRESOURCEA(999)), E_FAIL);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "handle is null\n");
  EXPECT_EQ(GetBitmapSize(MAKEINTRESOURCEA(999)).cx, 0);
  s->Release();
  // These names are relative, so they are removed before leaving the directory; rmdir then needs
  // it empty and no longer in use.
  std::remove("999");
  std::remove("#999");
  ASSERT_EQ(chdir(old.c_str()), 0);
  rmdir(dir);
}

TEST_F(DisplayTest, ANameThatIsAResourceAndAFileLoadsTheResourceAndAFileNameLoadsTheFile) {
  ASSERT_TRUE(InitDisplay());
  // The static table below keeps a pointer into these bytes, so they have to live as long as it
  // does.
  static const std::vector<uint8_t> red = Bmp24(2, 2, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000});
  static const platform::Resource table[] = {
      {platform::ResourceType::BITMAP, 0, "twin.bmp", red.data(), red.size()}};
  platform::RegisterResources(table, 1);
  char dir[] = "/tmp/korvane-twin-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string twin = std::string(dir) + "/twin.bmp";
  std::vector<uint8_t> blue = Bmp24(2, 2, {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF});
  FILE* f = std::fopen(twin.c_str(), "wb");
  std::fwrite(blue.data(), 1, blue.size(), f);
  std::fclose(f);
  std::string old = Cwd();
  // From here the bare name "twin.bmp" also reaches the blue file, so red can only come from the
  // resource.
  ASSERT_EQ(chdir(dir), 0);

  IDirectDrawSurface7* s = MakeSurface(2, 2);
  EXPECT_EQ(LoadBitmapToSurface(s, "twin.bmp"), S_OK);
  EXPECT_EQ(Pixel(s, 1, 1), 0xFF0000u);  // the resource, not the file
  EXPECT_EQ(LoadBitmapToSurface(s, twin.c_str()), S_OK);
  EXPECT_EQ(Pixel(s, 1, 1), 0x0000FFu);  // a path that is no resource: the file
  s->Release();
  ASSERT_EQ(chdir(old.c_str()), 0);
  std::remove(twin.c_str());
  rmdir(dir);
}

TEST_F(DisplayTest, CopyStretchesTheChosenPartOverTheWholeSurface) {
  ASSERT_TRUE(InitDisplay());
  // 2x2 quadrants: red green / blue white.
  std::vector<uint8_t> bmp = Bmp24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
  static std::vector<uint8_t> keep;
  // Must be filled before the table below is initialised, since that takes the data pointer and
  // size once.
  keep = bmp;
  static const platform::Resource table[] = {
      {platform::ResourceType::BITMAP, 0, "quads", keep.data(), keep.size()}};
  platform::RegisterResources(table, 1);
  HBITMAP b = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), "quads", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_NE(b, nullptr);

  IDirectDrawSurface7* big = MakeSurface(4, 4);
  // Zero width and height take the bitmap's own size. Going from 2x2 to 4x4, each source pixel
  // covers a 2x2 block, so (1, 1) is still red and (2, 1) is already green.
  EXPECT_EQ(CopyBitmapToSurface(big, b, 0, 0, 0, 0), DD_OK);
  EXPECT_EQ(Pixel(big, 1, 1), 0xFF0000u);
  EXPECT_EQ(Pixel(big, 2, 1), 0x00FF00u);
  EXPECT_EQ(Pixel(big, 1, 2), 0x0000FFu);
  EXPECT_EQ(Pixel(big, 3, 3), 0xFFFFFFu);
  EXPECT_EQ(CopyBitmapToSurface(big, b, 1, 0, 1, 1), DD_OK);  // just the green quadrant
  EXPECT_EQ(Pixel(big, 0, 0), 0x00FF00u);
  EXPECT_EQ(Pixel(big, 3, 3), 0x00FF00u);

  IDirectDrawSurface7* one = MakeSurface(1, 1);
  // Starting at (0, 1), the single pixel is the bottom left one, blue.
  EXPECT_EQ(CopyBitmapToSurface(one, b, 0, 1, 0, 0), DD_OK);  // shrinks
  EXPECT_EQ(Pixel(one, 0, 0), 0x0000FFu);

  EXPECT_EQ(CopyBitmapToSurface(nullptr, b, 0, 0, 0, 0), E_FAIL);
  EXPECT_EQ(CopyBitmapToSurface(big, nullptr, 0, 0, 0, 0), E_FAIL);

  platform::InjectFault(platform::Fault::CREATE_COMPATIBLE_DC, 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CopyBitmapToSurface(big, b, 0, 0, 0, 0), E_FAIL);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "createcompatible dc failed\n");

  platform::InjectFault(platform::Fault::SURFACE_GET_DC, 1);
  // A refused GetDC comes back as the surface's own error, unlike the plain E_FAIL above. The
  // count after it shows that neither failure path kept a DC.
  EXPECT_EQ(CopyBitmapToSurface(big, b, 0, 0, 0, 0), DDERR_GENERIC);
  EXPECT_EQ(platform::LiveCount(platform::Live::DC), 0);
  // The copy does not take over the bitmap; whoever loaded it deletes it.
  DeleteObject(b);
  big->Release();
  one->Release();
  EXPECT_EQ(platform::LiveCount(platform::Live::GDI_OBJECT), 0);
}

TEST_F(DisplayTest, LoadReportsAFailedCopyAndStillDeletesTheBitmap) {
  ASSERT_TRUE(InitDisplay());
  IDirectDrawSurface7* s = MakeSurface(4, 4);
  platform::InjectFault(platform::Fault::SURFACE_GET_DC, 1);
  testing::internal::CaptureStderr();
  // The copy's error is passed on unchanged, and the bitmap has to be deleted on this path too, or
  // the GDI count below would not be zero.
  EXPECT_EQ(LoadBitmapToSurface(s, MAKEINTRESOURCEA(113)), DDERR_GENERIC);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ddcopybitmap failed\n");
  EXPECT_EQ(platform::LiveCount(platform::Live::GDI_OBJECT), 0);
  s->Release();
}

TEST_F(DisplayTest, MatchedColourIsTheSurfacesOwnValueAndPixelZeroIsRestored) {
  ASSERT_TRUE(InitDisplay());
  IDirectDrawSurface7* s32 = MakeSurface(2, 1);
  IDirectDrawSurface7* s16 = MakeSurface(2, 1, 16);
  for (IDirectDrawSurface7* s : {s32, s16}) {
    HDC dc;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    SetPixel(dc, 0, 0, RGB(10, 20, 30));
    // So an unmasked read of the 16-bit pixel would carry 0xFFFF in its upper half.
    SetPixel(dc, 1, 0, RGB(255, 255, 255));  // shares the first 32-bit word on the 16-bit surface
    s->ReleaseDC(dc);
  }
  EXPECT_EQ(MatchSurfaceColor(s32, RGB(255, 255, 255)), 0x00FFFFFFu);
  // The COLORREF is 0x030201; the result has the surface's byte order, 0x010203.
  EXPECT_EQ(MatchSurfaceColor(s32, RGB(1, 2, 3)), 0x00010203u);
  EXPECT_EQ(MatchSurfaceColor(s16, RGB(255, 255, 255)), 0xFFFFu);  // only the low 16 bits
  // In 5-6-5 full red is 31 << 11 = 0xF800; with the white neighbour left in, it would be
  // 0xFFFFF800.
  EXPECT_EQ(MatchSurfaceColor(s16, RGB(255, 0, 0)), 0xF800u);
  // Read after two matches wrote over (0, 0): 10, 20, 30 is 0x0A, 0x14, 0x1E, the colour put there
  // at the start.
  uint32_t before32 = Pixel(s32, 0, 0);
  EXPECT_EQ(before32, 0x000A141Eu);
  HDC dc;
  ASSERT_EQ(s16->GetDC(&dc), DD_OK);
  COLORREF before16 = GetPixel(dc, 0, 0);
  s16->ReleaseDC(dc);
  ASSERT_EQ(s16->GetDC(&dc), DD_OK);
  EXPECT_EQ(GetPixel(dc, 0, 0), before16);
  s16->ReleaseDC(dc);
  // No colour: nothing is written, and the value already at (0, 0) comes back.
  EXPECT_EQ(MatchSurfaceColor(s32, CLR_INVALID), 0x000A141Eu);
  // A busy surface is asked again until it answers.
  platform::InjectFault(platform::Fault::SURFACE_LOCK_BUSY, 5);
  // Five locks are refused first, and the original pixel must still be put back afterwards.
  EXPECT_EQ(MatchSurfaceColor(s32, RGB(0, 0, 255)), 0x000000FFu);
  EXPECT_EQ(Pixel(s32, 0, 0), 0x000A141Eu);
  s32->Release();
  s16->Release();
}

}  // namespace
