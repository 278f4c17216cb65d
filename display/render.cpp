// render.cpp - the frame: white field, targets, mallets, overlay, flip.
#include "render.h"

#include <cstdio>
#include <cstring>

#include "controller.h"
#include "controller_page.h"
#include "stick_view.h"
#include "display.h"
#include "game.h"
#include "layout.h"

// Builds each frame in the back buffer and flips it to the screen. RenderFrame paints from back to
// front: white, targets, mallets, page fills, and last the text that DrawOverlay writes through a
// GDI device context. It takes the scene from game, keeps its own timing in frameRate, and reports
// the strikes shown to padMeter. InitDisplay must have succeeded first, since the surfaces and
// sprites come from there.
FrameRateMeter frameRate;

namespace {

// One buffer for every overlay row.
char text[128];

// "Unknow" is the game's own word for a side or zone it cannot name (centre,
// dead band, out of range); it is meant, and kept as the game has always shown it.
const char* SideText(int side) {
  switch (side) {
    case SIDE_LEFT:
      return "Left";
    case SIDE_RIGHT:
      return "Right";
    default:
      return "Unknow";
  }
}

const char* ZoneText(int zone) {
  switch (zone) {
    case ZONE_UP:
      return "Up";
    case ZONE_CENTER:
      return "Center";
    case ZONE_BOTTOM:
      return "Bottom";
    default:
      return "Unknow";
  }
}

const char* YesNo(int32_t button) { return button ? "Yes" : "No"; }

// The colour key skips the sprite's white pixels, so the scene shows around its shape. BltFast
// does not clip, so x and y must keep the whole sprite inside the back buffer.
void Blit(LONG x, LONG y, IDirectDrawSurface7* sprite) {
  backBuffer->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), sprite, nullptr,
                      DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
}

HFONT OverlayFont(int height) {
  return CreateFontA(height, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, OVERLAY_FACE);
}

void Row(HDC dc, int y) { TextOutA(dc, OVERLAY_TEXT_X, y, text, lstrlenA(text)); }

void DrawDefaultRows(HDC dc) {
  const ControllerState& c = controllerState;
  std::snprintf(text, sizeof(text), ROW_RATE_FORMAT, frameRate.rate);
  Row(dc, ROW_RATE_Y);
  std::snprintf(text, sizeof(text), ROW_LEFT_RAW_FORMAT, c.leftX, c.leftY);
  Row(dc, ROW_LEFT_RAW_Y);
  std::snprintf(text, sizeof(text), ROW_RIGHT_RAW_FORMAT, c.rightX, c.rightY);
  Row(dc, ROW_RIGHT_RAW_Y);
  std::snprintf(text, sizeof(text), ROW_LEFT_STATE_FORMAT, SideText(c.leftSide), ZoneText(c.leftZone));
  Row(dc, ROW_LEFT_STATE_Y);
  std::snprintf(text, sizeof(text), ROW_RIGHT_STATE_FORMAT, SideText(c.rightSide), ZoneText(c.rightZone));
  Row(dc, ROW_RIGHT_STATE_Y);
  std::snprintf(text, sizeof(text), ROW_LEFT_BUTTON_FORMAT, YesNo(c.leftButton));
  Row(dc, ROW_LEFT_BUTTON_Y);
  std::snprintf(text, sizeof(text), ROW_RIGHT_BUTTON_FORMAT, YesNo(c.rightButton));
  Row(dc, ROW_RIGHT_BUTTON_Y);
  std::snprintf(text, sizeof(text), ROW_SELECT_BUTTON_FORMAT, YesNo(c.selectButton));
  Row(dc, ROW_SELECT_BUTTON_Y);
  std::snprintf(text, sizeof(text), ROW_START_BUTTON_FORMAT, YesNo(c.startButton));
  Row(dc, ROW_START_BUTTON_Y);
  std::snprintf(text, sizeof(text), ROW_LAST_KEY_FORMAT, game.lastKeyCode);
  Row(dc, ROW_LAST_KEY_Y);
}

void DrawOverlay(HDC dc) {
  HFONT small = OverlayFont(OVERLAY_TEXT_HEIGHT);
  HGDIOBJ kept = SelectObject(dc, small);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  if (game.controllerPage)
    DrawControllerPageText(dc);
  else if (game.stickView)
    DrawStickViewText(dc);
  else
    DrawDefaultRows(dc);
  // The old font goes back in before the delete, since a GDI object must not be deleted while it
  // is selected into a device context.
  SelectObject(dc, kept);
  DeleteObject(small);

  // The score is written after the page's text, so it appears on every page. The transparent
  // background mode set above still holds for it.
  HFONT large = OverlayFont(SCORE_TEXT_HEIGHT);
  kept = SelectObject(dc, large);
  SetTextColor(dc, RGB(255, 0, 0));
  std::snprintf(text, sizeof(text), "%i", game.score);
  TextOutA(dc, SCORE_X, SCORE_Y, text, lstrlenA(text));
  SelectObject(dc, kept);
  // The back buffer cannot be flipped while its device context is out, so it is given back here.
  backBuffer->ReleaseDC(dc);
  DeleteObject(large);
}

}  // namespace

void RenderFrame() {
  // Without this start, the first elapsed time would count from system start and give a rate near
  // zero.
  if (!frameRate.started) {
    frameRate.lastUpdate = GetTickCount();
    frameRate.started = true;
  }
  // A hit is a strike on the target's own slot. Equal slots outside 0..2 would match too, but the
  // range checks below draw nothing for them.
  bool leftHit = game.leftStriking && game.leftMalletSlot == game.leftTargetSlot;
  bool rightHit = game.rightStriking && game.rightMalletSlot == game.rightTargetSlot;

  DDBLTFX fx;
  std::memset(&fx, 0, sizeof(fx));
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = 0xFFFFFF;
  backBuffer->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);

  if (game.leftTargetSlot >= 0 && game.leftTargetSlot <= 2) {
    const POINT& p = leftSlots.slot[game.leftTargetSlot];
    Blit(p.x, p.y, leftHit ? sprites.TargetHit : sprites.TargetNormal);
  }
  if (game.rightTargetSlot >= 0 && game.rightTargetSlot <= 2) {
    const POINT& p = rightSlots.slot[game.rightTargetSlot];
    Blit(p.x, p.y, rightHit ? sprites.TargetHit : sprites.TargetNormal);
  }
  // Mallets come after the targets and so lie on top of them. The horizontal offset is subtracted
  // on the left and added on the right, which mirrors the two sides.
  if (game.leftMalletSlot >= 0 && game.leftMalletSlot <= 2) {
    const POINT& p = leftSlots.slot[game.leftMalletSlot];
    if (game.leftStriking)
      Blit(p.x - MALLET_STRIKING_DX, p.y + MALLET_STRIKING_DY, sprites.LeftMalletStriking);
    else
      Blit(p.x - MALLET_RAISED_DX, p.y + MALLET_RAISED_DY, sprites.LeftMalletRaised);
  }
  if (game.rightMalletSlot >= 0 && game.rightMalletSlot <= 2) {
    const POINT& p = rightSlots.slot[game.rightMalletSlot];
    if (game.rightStriking)
      Blit(p.x + MALLET_STRIKING_DX, p.y + MALLET_STRIKING_DY, sprites.RightMalletStriking);
    else
      Blit(p.x + MALLET_RAISED_DX, p.y + MALLET_RAISED_DY, sprites.RightMalletRaised);
  }

  frameRate.frameCount += 1;
  DWORD elapsed = GetTickCount() - frameRate.lastUpdate;
  // Averaging over at least 100 ms steadies the figure and keeps zero out of the division: 6
  // frames in 100 ms give 6 / 100 * 1000 = 60.
  if (elapsed >= 100) {
    frameRate.rate = (static_cast<double>(frameRate.frameCount) / static_cast<double>(elapsed)) * 1000.0;
    frameRate.frameCount = 0;
    frameRate.lastUpdate = GetTickCount();
  }

  // The fills need the surface without a device context out, so they come before GetDC.
  if (game.controllerPage) DrawControllerPageFills(backBuffer);
  if (game.stickView) DrawStickViewFills(backBuffer);
  HDC dc = nullptr;
  if (backBuffer->GetDC(&dc) == DD_OK) DrawOverlay(dc);

  primarySurface->Flip(nullptr, DDFLIP_WAIT);

  // A strike's time runs to the flip that shows it, whichever page is up.
  MeterFrame(&padMeter, timeGetTime(), game.leftStriking && game.leftMalletSlot >= 0 && game.leftMalletSlot <= 2,
             game.rightStriking && game.rightMalletSlot >= 0 && game.rightMalletSlot <= 2);
}
