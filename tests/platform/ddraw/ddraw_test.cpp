// ddraw_test.cpp - contract tests of the DirectDraw layer: what a frame shows and what a flip reports changed.
#include <gtest/gtest.h>
#include <windows.h>
#include <ddraw.h>
#include <dinput.h>

#include <cstring>
#include <vector>

#include "platform/ddraw/ddraw_fixture.h"

namespace {

using namespace ddrawtest;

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

}  // namespace
