// ddraw_test.cpp - contract tests of the DirectDraw layer: what a frame shows, what a flip reports changed, and when it goes to the screen.
#include <gtest/gtest.h>
#include <windows.h>
#include <ddraw.h>
#include <dinput.h>

#include <cstring>
#include <vector>

#include "support/layer_fixture.h"
#include "support/surface_pixels.h"

namespace {

constexpr uint64_t PERIOD = 1000000 / 60;  // the fake back-end's refresh, in micros
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t BLUE = 0x0000FF;
constexpr uint32_t RED = 0xFF0000;

class DDrawTest : public LayerTest {
 protected:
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
  void TearDown() override {
    if (sprite) sprite->Release();
    if (primary) primary->Release();
    if (dd) dd->Release();
    LayerTest::TearDown();
  }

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
    Fill(back, WHITE);
    ASSERT_EQ(back->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), sprite, nullptr,
                            DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT),
              DD_OK);
  }
  void Flip() { ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK); }
  // The frame for the x-th move of the sprite along the top, flipped.
  void ShowMove(int x) {
    DrawFrame(x % 600, 0);
    Flip();
  }

  HWND window = nullptr;
  IDirectDraw7* dd = nullptr;
  IDirectDrawSurface7* primary = nullptr;
  IDirectDrawSurface7* back = nullptr;
  IDirectDrawSurface7* sprite = nullptr;
};

TEST_F(DDrawTest, FlipShowsTheBackBufferAndPacesToTheRefresh) {
  Fill(primary, WHITE);
  Fill(back, 0x123456);
  ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(fake.FramesPresented(), 1u);
  EXPECT_EQ(fake.LastFramePixel(100, 100), 0x123456u);
  EXPECT_EQ(Pixel(back, 0, 0), WHITE);  // the old front
  uint64_t first = fake.LastPresentMicros();
  EXPECT_EQ(primary->Flip(nullptr, 0), DDERR_WASSTILLDRAWING);
  ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(fake.LastPresentMicros() - first, PERIOD);
  EXPECT_EQ(fake.LastFramePixel(0, 0), WHITE);
}

// Differs from DirectDraw on purpose: only 32 bits per pixel is offered as a mode.
TEST_F(DDrawTest, SurfaceContracts) {
  IDirectDrawSurface7* s = MakeSprite(8, 8, BLUE);
  EXPECT_EQ(back->BltFast(635, 0, s, nullptr, DDBLTFAST_WAIT), DDERR_INVALIDRECT);  // no clipping
  EXPECT_EQ(back->BltFast(632, 472, s, nullptr, DDBLTFAST_WAIT), DD_OK);
  HDC a, b;
  ASSERT_EQ(s->GetDC(&a), DD_OK);
  EXPECT_EQ(s->GetDC(&b), DDERR_DCALREADYCREATED);
  DDSURFACEDESC2 d;
  std::memset(&d, 0, sizeof(d));
  d.dwSize = sizeof(d);
  EXPECT_EQ(s->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(s->ReleaseDC(a), DD_OK);
  EXPECT_EQ(s->Lock(nullptr, &d, 0, nullptr), DD_OK);
  EXPECT_EQ(d.lPitch, 32);
  EXPECT_EQ(s->Unlock(nullptr), DD_OK);
  EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
  EXPECT_EQ(s->Restore(), DD_OK);
  s->Release();
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DDERR_INVALIDMODE);
}

// A frame counts as unchanged without a look at its pixels only when it
// repeats the drawings of the last one exactly, from sources not written
// since; the back-end is told of everything else that changed.
TEST_F(DDrawTest, OnlyTheSameDrawingsOfUnchangedSourcesCountAsTheSamePicture) {
  struct Case {
    const char* what;
    bool rewriteSprite;
    uint32_t spriteAfter;
    const char* textAfter;
    bool changed;
  } cases[] = {
      {"the same again", false, BLUE, "12", false},
      {"the sprite rewritten", true, RED, "12", true},
      {"the sprite rewritten with its own colour", true, BLUE, "12", false},
      {"other text", false, BLUE, "13", true},
  };
  HFONT font = CreateFontA(12, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Tahoma");
  auto covered = [&](int x, int y) {
    for (const backend::Rect& r : fake.LastChanged())
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sprite = MakeSprite(6, 6, BLUE);
    auto draw = [&](const char* text) {
      DrawFrame(200, 100);
      HDC dc = nullptr;
      ASSERT_EQ(back->GetDC(&dc), DD_OK);
      HGDIOBJ kept = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(0, 0, 0));
      TextOutA(dc, 5, 5, text, lstrlenA(text));
      SelectObject(dc, kept);
      back->ReleaseDC(dc);
      Flip();
    };
    for (int i = 0; i < 3; ++i) draw("12");
    ASSERT_EQ(fake.LastChangedCount(), 0);
    if (c.rewriteSprite) Fill(sprite, c.spriteAfter);
    draw(c.textAfter);
    EXPECT_EQ(fake.LastFramePixel(202, 102), c.spriteAfter);
    if (c.changed) {
      ASSERT_GT(fake.LastChangedCount(), 0);
      EXPECT_TRUE(c.rewriteSprite ? covered(202, 102) : !covered(202, 102));
      EXPECT_FALSE(covered(600, 400));
    } else {
      EXPECT_EQ(fake.LastChangedCount(), 0);
    }
    sprite->Release();
    sprite = nullptr;
  }
  DeleteObject(font);
}

// A frame that starts like the one before and then goes another way: what
// it left out because the buffer showed it already is there after all, as
// it was when it was drawn, whatever happened to its source meanwhile.
TEST_F(DDrawTest, LeftOutDrawingsAreThereWhenTheFrameStopsRepeating) {
  enum class Meanwhile { NOTHING, WRITE_SOURCE, RELEASE_SOURCE };
  for (Meanwhile meanwhile : {Meanwhile::NOTHING, Meanwhile::WRITE_SOURCE, Meanwhile::RELEASE_SOURCE}) {
    SCOPED_TRACE(static_cast<int>(meanwhile));
    IDirectDrawSurface7* first = MakeSprite(8, 8, BLUE);
    sprite = MakeSprite(8, 8, RED);
    auto frame = [&](int secondX) {
      Fill(back, WHITE);
      back->BltFast(20, 30, first, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
      if (meanwhile == Meanwhile::WRITE_SOURCE && secondX == 300) Fill(first, 0x00FF00);
      if (meanwhile == Meanwhile::RELEASE_SOURCE && secondX == 300) {
        first->Release();
        first = nullptr;
      }
      back->BltFast(static_cast<DWORD>(secondX), 100, sprite, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    };
    for (int i = 0; i < 3; ++i) {
      frame(100);
      Flip();
    }
    frame(300);  // the first copy repeats the last frame's, the second does not
    EXPECT_EQ(Pixel(back, 20, 30), BLUE);
    EXPECT_EQ(Pixel(back, 100, 100), WHITE);  // the old second copy is cleared away
    EXPECT_EQ(Pixel(back, 300, 100), RED);
    Flip();
    EXPECT_EQ(fake.LastFramePixel(20, 30), BLUE);
    EXPECT_EQ(fake.LastFramePixel(100, 100), WHITE);
    EXPECT_EQ(fake.LastFramePixel(300, 100), RED);
    if (first) first->Release();
    sprite->Release();
    sprite = nullptr;
  }
}

// Text and pixels a context drew are left out and made again the same way.
TEST_F(DDrawTest, TextLeftOutIsDrawnAgainWhenTheFrameStopsRepeating) {
  HFONT font = CreateFontA(12, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Tahoma");
  auto frame = [&](bool dot) {
    Fill(back, WHITE);
    HDC dc = nullptr;
    ASSERT_EQ(back->GetDC(&dc), DD_OK);
    HGDIOBJ kept = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 5, 5, "Rate", 4);
    if (dot) SetPixel(dc, 300, 300, RGB(0, 0, 0));
    SelectObject(dc, kept);
    back->ReleaseDC(dc);
  };
  frame(false);
  Flip();
  std::vector<uint32_t> shown = fake.LastFrame();
  for (int i = 0; i < 3; ++i) {
    frame(false);
    Flip();
  }
  EXPECT_EQ(fake.LastChangedCount(), 0);
  frame(true);
  Flip();
  std::vector<uint32_t> now = fake.LastFrame();
  EXPECT_EQ(now[300 * 640 + 300], 0u);
  now[300 * 640 + 300] = shown[300 * 640 + 300];
  EXPECT_TRUE(now == shown);  // the text is as it was
  DeleteObject(font);
}

// A drawing through a context that the frame cache knows nothing special
// about, in a frame that so far repeats the one before: the frame shown is
// the one drawn, pixel for pixel as the same calls give on a surface never
// drawn on before, and the flip reports where it changed.
TEST_F(DDrawTest, AnyOtherDrawingThroughAContextInARepeatedFrameGivesThePixelsDrawn) {
  enum When { BEFORE_THE_SPRITE, AFTER_THE_TEXT };
  struct Case {
    const char* what;
    When when;
    COLORREF (*step)(HDC dc, HDC memory);  // its answer is compared too
    int x, y;                              // a pixel it draws, or -1
    uint32_t colour;                       // what that pixel shows
  } cases[] = {
      {"BitBlt from a memory context", AFTER_THE_TEXT,
       [](HDC dc, HDC memory) -> COLORREF { return BitBlt(dc, 400, 300, 3, 3, memory, 0, 0, SRCCOPY); }, 402, 302,
       RED},
      {"StretchBlt over the sprite", AFTER_THE_TEXT,
       [](HDC dc, HDC memory) -> COLORREF { return StretchBlt(dc, 198, 98, 6, 6, memory, 0, 0, 3, 3, SRCCOPY); },
       202, 102, RED},
      {"BitBlt onto the text's place, before the sprite", BEFORE_THE_SPRITE,
       [](HDC dc, HDC memory) -> COLORREF { return BitBlt(dc, 4, 4, 3, 3, memory, 0, 0, SRCCOPY); }, 5, 5, RED},
      {"SetPixel before the sprite", BEFORE_THE_SPRITE,
       [](HDC dc, HDC) { return SetPixel(dc, 300, 300, RGB(0, 255, 0)); }, 300, 300, 0x00FF00},
      {"GetPixel where the sprite was, before it is drawn", BEFORE_THE_SPRITE,
       [](HDC dc, HDC) { return GetPixel(dc, 202, 102); }, -1, -1, 0},
      {"GetPixel on the text", AFTER_THE_TEXT, [](HDC dc, HDC) { return GetPixel(dc, 6, 10); }, -1, -1, 0},
  };
  HFONT font = CreateFontA(12, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Tahoma");
  void* bits = nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = 3;
  info.bmiHeader.biHeight = -3;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HBITMAP red = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ keptBitmap = SelectObject(memory, red);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) SetPixel(memory, x, y, RGB(255, 0, 0));
  sprite = MakeSprite(6, 6, BLUE);
  IDirectDrawSurface7* fresh = nullptr;
  auto covered = [&](int x, int y) {
    for (const backend::Rect& r : fake.LastChanged())
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
  };
  // The frame: white, the sprite, a line of text; with the case's step.
  auto frame = [&](IDirectDrawSurface7* s, const Case* c) {
    COLORREF answer = CLR_INVALID;
    Fill(s, WHITE);
    HDC dc = nullptr;
    if (c && c->when == BEFORE_THE_SPRITE) {
      EXPECT_EQ(s->GetDC(&dc), DD_OK);
      answer = c->step(dc, memory);
      s->ReleaseDC(dc);
    }
    EXPECT_EQ(s->BltFast(200, 100, sprite, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(s->GetDC(&dc), DD_OK);
    HGDIOBJ kept = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, 5, 5, "Left 12", 7);
    if (c && c->when == AFTER_THE_TEXT) answer = c->step(dc, memory);
    SelectObject(dc, kept);
    s->ReleaseDC(dc);
    return answer;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 3; ++i) {
      frame(back, nullptr);
      Flip();
    }
    ASSERT_EQ(fake.LastChangedCount(), 0);
    COLORREF answer = frame(back, &c);
    Flip();
    fresh = MakeOffscreen(dd, 640, 480);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(answer, frame(fresh, &c));
    std::vector<uint32_t> shown = fake.LastFrame();
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) wrong += shown[static_cast<size_t>(y) * 640 + x] != Pixel(fresh, x, y);
    EXPECT_EQ(wrong, 0);
    if (c.x >= 0) {
      EXPECT_EQ(fake.LastFramePixel(c.x, c.y), c.colour);
      EXPECT_TRUE(covered(c.x, c.y));
    } else {
      EXPECT_EQ(fake.LastChangedCount(), 0);  // a read changes nothing
    }
    fresh->Release();
    fresh = nullptr;
  }
  SelectObject(memory, keptBitmap);
  DeleteDC(memory);
  DeleteObject(red);
  DeleteObject(font);
}

// A frame that repeats the frame before, drawing for drawing, holds what
// was copied when it was copied, whatever happens to the source afterwards.
TEST_F(DDrawTest, ACopyKeepsItsPixelsWhenTheSourceIsWrittenOrReleasedAfterwards) {
  enum class Then { WRITE_SOURCE, RELEASE_SOURCE };
  for (Then then : {Then::WRITE_SOURCE, Then::RELEASE_SOURCE}) {
    SCOPED_TRACE(then == Then::WRITE_SOURCE ? "source written" : "source released");
    sprite = MakeSprite(8, 8, BLUE);
    for (int frame = 0; frame < 3; ++frame) {
      DrawFrame(20, 30);
      Flip();
    }
    DrawFrame(20, 30);  // the same drawings once more, on a buffer that shows them already
    if (then == Then::WRITE_SOURCE) {
      Fill(sprite, RED);
    } else {
      sprite->Release();
      sprite = nullptr;
    }
    EXPECT_EQ(Pixel(back, 20, 30), BLUE);
    EXPECT_EQ(Pixel(back, 27, 37), BLUE);
    EXPECT_EQ(Pixel(back, 19, 30), WHITE);
    Flip();
    EXPECT_EQ(fake.LastFramePixel(20, 30), BLUE);
    if (sprite) sprite->Release();
    sprite = nullptr;
  }
}

// What a flip tells the back-end changed: the old and the new place of a
// moved sprite, the text a context drew, or nothing for the same picture.
TEST_F(DDrawTest, AFlipReportsTheRectanglesThatChanged) {
  sprite = MakeSprite(10, 10, BLUE);
  DrawFrame(100, 100);
  Flip();
  EXPECT_EQ(fake.LastChangedCount(), -1);  // the first frame: nothing to compare with
  DrawFrame(100, 100);
  Flip();
  DrawFrame(100, 100);
  Flip();
  EXPECT_EQ(fake.LastChangedCount(), 0);  // the same picture again

  DrawFrame(300, 200);
  Flip();
  ASSERT_GT(fake.LastChangedCount(), 0);
  // Together the rectangles cover both places, and nothing far from them.
  auto covered = [&](int x, int y) {
    for (const backend::Rect& r : fake.LastChanged())
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
  };
  EXPECT_TRUE(covered(100, 100) && covered(109, 109));
  EXPECT_TRUE(covered(300, 200) && covered(309, 209));
  EXPECT_FALSE(covered(0, 0) || covered(639, 479) || covered(200, 150));
  // Separate places go separately: nothing between them is sent.
  EXPECT_EQ(fake.LastChanged().size(), 2u);

  DrawFrame(300, 200);
  HDC dc = nullptr;
  ASSERT_EQ(back->GetDC(&dc), DD_OK);
  ASSERT_TRUE(SetPixel(dc, 5, 6, RGB(0, 0, 0)) != CLR_INVALID);
  back->ReleaseDC(dc);
  Flip();
  EXPECT_TRUE(covered(5, 6));
  EXPECT_EQ(fake.LastFramePixel(5, 6), 0u);
}

// --- when frames go to the screen ---

// The message loop as the game runs it; `draw` makes one frame and flips.
template <typename Draw>
int RunLoop(backend::FakeBackend& fake, uint64_t micros, Draw draw) {
  uint64_t end = fake.NowMicros() + micros;
  int frames = 0;
  MSG m;
  while (fake.NowMicros() < end) {
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    } else {
      draw();
      ++frames;
    }
  }
  return frames;
}

int ticks = 0;
uint64_t tickTimes[200];
backend::FakeBackend* tickClock = nullptr;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) {
  if (ticks < 200) tickTimes[ticks] = tickClock->NowMicros();
  ++ticks;
}

TEST_F(DDrawTest, AThreadTimerIsDeliveredOnTimeWhileFramesArePacedToTheRefresh) {
  sprite = MakeSprite(4, 4, BLUE);
  ticks = 0;
  tickClock = &fake;
  UINT_PTR timer = SetTimer(nullptr, 0, 10, CountTick);
  ASSERT_NE(timer, 0u);
  uint64_t presented = fake.FramesPresented();
  uint64_t sleeps = fake.Sleeps();
  int frames = RunLoop(fake, 1000000, [&] {
    DrawFrame(0, 0);
    Flip();
  });
  KillTimer(nullptr, timer);
  EXPECT_EQ(ticks, 100);
  // Frames with nothing new ride on the timer's wake-ups, a little early or
  // late, rather than wake the loop on their own.
  EXPECT_LE(fake.Sleeps() - sleeps, 101u);
  for (int i = 1; i < ticks && i < 200; ++i) EXPECT_EQ(tickTimes[i] - tickTimes[i - 1], 10000u) << i;
  // One frame a refresh, every one of them shown: the game's own count of
  // frames is the display's rate.
  EXPECT_EQ(static_cast<uint64_t>(frames), fake.FramesPresented() - presented);
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 61);
}

TEST_F(DDrawTest, AFrameShowingAKeyGoesToTheScreenAtOnceAndTheGridKeepsItsPhase) {
  sprite = MakeSprite(4, 4, BLUE);
  DrawFrame(0, 0);
  Flip();
  uint64_t first = fake.LastPresentMicros();
  // Nothing new: the next frame waits for the refresh.
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  DrawFrame(0, 0);
  Flip();
  EXPECT_EQ(fake.LastPresentMicros(), first + PERIOD);

  fake.Advance(5);
  fake.PushKey('A');
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(fake.NowMicros(), first + PERIOD + 5000);  // the loop did not wait
  DrawFrame(8, 8);
  Flip();
  EXPECT_EQ(fake.LastPresentMicros(), first + PERIOD + 5000);  // shown as soon as drawn

  // It stood for the next grid point: the frame after it comes one later.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  DrawFrame(8, 8);
  Flip();
  EXPECT_EQ(fake.LastPresentMicros(), first + 3 * PERIOD);
}

TEST_F(DDrawTest, AFloodOfKeysShowsNoMoreFramesThanTheDisplayRefreshes) {
  sprite = MakeSprite(4, 4, BLUE);
  int x = 0;
  ShowMove(x);
  uint64_t presented = fake.FramesPresented();
  uint64_t end = fake.NowMicros() + 1000000;
  int frames = 0;
  MSG m;
  uint64_t lastKey = 0;
  while (fake.NowMicros() < end) {
    // A key every millisecond, each moving the sprite.
    if (fake.NowMicros() / 1000 != lastKey) {
      lastKey = fake.NowMicros() / 1000;
      fake.PushKey('A');
    }
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      ++x;
      continue;
    }
    ShowMove(x);
    ++frames;
    fake.AdvanceMicros(1000 - fake.NowMicros() % 1000);  // drawing took until the next key
  }
  EXPECT_EQ(static_cast<uint64_t>(frames), fake.FramesPresented() - presented);
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 61);
}

// Keys that come while the frame showing earlier ones waits for its refresh
// cannot bring it sooner: the loop sleeps through them to the frame instead
// of waking for each, and takes them all then.
TEST_F(DDrawTest, KeysArrivingWhileAFrameWaitsForItsRefreshDoNotWakeTheLoop) {
  sprite = MakeSprite(4, 4, BLUE);
  int x = 0;
  ShowMove(x);
  // A key every quarter of a millisecond for a second.
  uint64_t start = fake.NowMicros(), end = start + 1000000;
  int keys = 0;
  for (uint64_t t = start + 250; t < end; t += 250, ++keys) fake.PushKeyAt(t, 'A');
  uint64_t sleeps = fake.Sleeps();
  MSG m;
  int taken = 0, frames = 0;
  while (fake.NowMicros() < end) {
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      taken += m.message == WM_KEYDOWN;
      ++x;
      continue;
    }
    uint64_t presented = fake.FramesPresented();
    ShowMove(x);
    frames += fake.FramesPresented() > presented && fake.LastPresentMicros() < end;
  }
  while (PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) ++taken;
  EXPECT_EQ(taken, keys);
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 61);
  // A wait for each frame's refresh, and for a key only when it may show at once.
  EXPECT_LE(fake.Sleeps() - sleeps, 2u * static_cast<uint64_t>(frames) + 2);
}

TEST_F(DDrawTest, APadSampleThatChangesEveryPollShowsAtOnceButNoFasterThanTheRefresh) {
  sprite = MakeSprite(4, 4, BLUE);
  backend::PadInfo info;
  std::snprintf(info.name, sizeof info.name, "Test Pad");
  info.isGamepad = true;
  int pad = fake.AddPad(info, backend::PAD_AXIS_COUNT, backend::PAD_BUTTON_COUNT, 0);
  void* object = nullptr;
  ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A, &object,
                               nullptr),
            DI_OK);
  auto* di = static_cast<IDirectInput8A*>(object);
  struct Found {
    IDirectInput8A* di;
    IDirectInputDevice8A* device;
  } found{di, nullptr};
  di->EnumDevices(
      DI8DEVCLASS_GAMECTRL,
      [](LPCDIDEVICEINSTANCEA instance, LPVOID ref) -> BOOL {
        auto* f = static_cast<Found*>(ref);
        return SUCCEEDED(f->di->CreateDevice(instance->guidInstance, &f->device, nullptr)) ? DIENUM_STOP
                                                                                         : DIENUM_CONTINUE;
      },
      &found, DIEDFL_ATTACHEDONLY);
  ASSERT_NE(found.device, nullptr);
  IDirectInputDevice8A* device = found.device;
  ASSERT_EQ(device->SetDataFormat(&c_dfDIJoystick2), DI_OK);
  ASSERT_EQ(device->Acquire(), DI_OK);

  // Every 10 ms the game reads the pad; from the 50th read on the stick
  // moves before every read.
  static IDirectInputDevice8A* polled;
  static backend::FakeBackend* pads;
  static int padIndex, polls;
  static int16_t value;
  static DIJOYSTATE2 state;
  static uint64_t pollTimes[200];
  polled = device;
  pads = &fake;
  padIndex = pad;
  polls = 0;
  value = 0;
  UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
    if (polls >= 50) pads->SetPadAxis(padIndex, backend::PAD_AXIS_LEFT_Y, value += 100);
    polled->Poll();
    polled->GetDeviceState(sizeof(state), &state);
    if (polls < 200) pollTimes[polls] = pads->NowMicros();
    ++polls;
  });
  DrawFrame(0, 0);
  Flip();
  uint64_t presented = fake.FramesPresented();
  std::vector<uint64_t> shown;
  int frames = RunLoop(fake, 1000000, [&] {
    DrawFrame(static_cast<int>(state.lY) % 600, 0);
    Flip();
    shown.push_back(fake.LastPresentMicros());
  });
  KillTimer(nullptr, timer);
  ASSERT_EQ(polls, 100);
  EXPECT_EQ(static_cast<uint64_t>(frames), fake.FramesPresented() - presented);
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 61);
  auto firstShownFrom = [&](uint64_t t) {
    for (uint64_t s : shown)
      if (s >= t) return s;
    return UINT64_MAX;
  };
  // The first move after a still stick is on the screen the moment it is read;
  // later ones, coming faster than the refresh, within a refresh.
  EXPECT_EQ(firstShownFrom(pollTimes[50]), pollTimes[50]);
  for (int i = 51; i < 99; ++i) EXPECT_LE(firstShownFrom(pollTimes[i]) - pollTimes[i], PERIOD) << i;
  device->Unacquire();
  device->Release();
  di->Release();
}

}  // namespace
