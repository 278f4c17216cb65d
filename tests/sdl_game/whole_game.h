// whole_game.h - the whole game on SDL's dummy video driver with a virtual pad: the kinds of pad, the two sides, a fixture.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <ddraw.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "backend/sdl/picture_scaler.h"
#include "backend/sdl/sdl_backend.h"
#include "controller.h"
#include "controller_page.h"
#include "display.h"
#include "game.h"
#include "layer.h"
#include "layout.h"
#include "render.h"
#include "support/frame_reader.h"
#include "support/game_script.h"
#include "support/game_state.h"
#include "support/virtual_pad/virtual_pad.h"

namespace wholegame {

using framereader::ShownFrame;
using gamescript::Done;
using gamescript::Fail;
using gamescript::Is;
using gamescript::Outcome;
using gamescript::PressKey;
using gamescript::Until;

constexpr int FRAME_WIDTH = 640;
constexpr int FRAME_HEIGHT = 480;
constexpr uint32_t WHITE = 0xFFFFFF;

class DummyVideo : public testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The window-surface path, whose pixels the script reads back.
    unsetenv("KORVANE_RENDERER");
  }
};
inline testing::Environment* const dummyVideo = testing::AddGlobalTestEnvironment(new DummyVideo);

// Which SDL joystick controls a kind of device puts where.
struct Controls {
  const char* name;
  SDL_JoystickType type;
  int axes, buttons;
  int leftX, leftY, rightX, rightY;           // joystick axes
  int leftStrike, rightStrike, select, start;  // joystick buttons
  int other, otherRecord;  // a button the game does not read, and its record button
};

inline void PrintTo(const Controls& c, std::ostream* os) { *os << c.name; }

// A pad SDL knows as a game controller: its left and right sticks, south
// (left strike), east (right strike), back and start.
inline const Controls GAMEPAD = {"Gamepad", SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                          SDL_CONTROLLER_BUTTON_MAX, SDL_CONTROLLER_AXIS_LEFTX,
                          SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_RIGHTX,
                          SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_BUTTON_A,
                          SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_BACK,
                          SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_Y, 3};
// Any other joystick: raw axes 0..3 are X, Y, Z, Rz and buttons go by index.
inline const Controls JOYSTICK = {"PlainJoystick", SDL_JOYSTICK_TYPE_FLIGHT_STICK, 4, 10, 0, 1, 2, 3, 1, 2, 8, 9, 5, 5};

// The SDL axis value that the game, with this range 0..max, reads as value:
// the smallest one at or above it, so that rounding and truncation agree.
inline int16_t StickFor(int value, int max) {
  return static_cast<int16_t>((value * 65535 + max - 1) / max - 32768);
}

// The vertical axis values the script uses, well inside each zone, and
// one in the dead band around the boundary between Up and Center (offset 266).
struct ZoneValue {
  int zone;
  int raw;  // what DirectInput reports, 0..2000
  const char* text;
};
inline const ZoneValue UP = {ZONE_UP, 1100, "Up"};
inline const ZoneValue CENTER = {ZONE_CENTER, 1400, "Center"};
inline const ZoneValue BOTTOM = {ZONE_BOTTOM, 1700, "Bottom"};
inline const ZoneValue DEAD = {ZONE_DEAD, 1266, "Unknow"};
inline const ZoneValue ZONES[3] = {UP, CENTER, BOTTOM};  // by slot
constexpr int Y_OFFSET = 1000;

// Everything that differs between the two halves of the game.
struct Side {
  const char* name;
  bool left;
  int Controls::*xAxis;
  int Controls::*yAxis;
  int Controls::*strike;
  int32_t GameState::*target;
  int32_t GameState::*mallet;
  bool GameState::*striking;
  int32_t ControllerState::*x;
  int32_t ControllerState::*y;
  int32_t ControllerState::*button;
  int32_t ControllerState::*zone;
  int xValue, otherXValue;  // horizontal stick positions, both on this side's half
  const char* sideText;
  SDL_Scancode topKey;  // puts this side's mallet in slot 0
  int topKeyCode;
  const char* rawFormat;
  int rawRow;
  const char* stateFormat;
  int stateRow;
  const char* buttonFormat;
  int buttonRow;
  int raisedId, strikingId;
};

inline const Side LEFT = {"left", true, &Controls::leftX, &Controls::leftY, &Controls::leftStrike,
                   &GameState::leftTargetSlot, &GameState::leftMalletSlot, &GameState::leftStriking,
                   &ControllerState::leftX, &ControllerState::leftY, &ControllerState::leftButton,
                   &ControllerState::leftZone, 200, 210, "Left",
                   SDL_SCANCODE_Q, 'Q', ROW_LEFT_RAW_FORMAT, ROW_LEFT_RAW_Y, ROW_LEFT_STATE_FORMAT,
                   ROW_LEFT_STATE_Y, ROW_LEFT_BUTTON_FORMAT, ROW_LEFT_BUTTON_Y, IDB_LEFT_MALLET_RAISED, IDB_LEFT_MALLET_STRIKING};
inline const Side RIGHT = {"right", false, &Controls::rightX, &Controls::rightY, &Controls::rightStrike,
                    &GameState::rightTargetSlot, &GameState::rightMalletSlot, &GameState::rightStriking,
                    &ControllerState::rightX, &ControllerState::rightY, &ControllerState::rightButton,
                    &ControllerState::rightZone, 600, 610, "Right",
                    SDL_SCANCODE_R, 'R', ROW_RIGHT_RAW_FORMAT, ROW_RIGHT_RAW_Y, ROW_RIGHT_STATE_FORMAT,
                    ROW_RIGHT_STATE_Y, ROW_RIGHT_BUTTON_FORMAT, ROW_RIGHT_BUTTON_Y, IDB_RIGHT_MALLET_RAISED, IDB_RIGHT_MALLET_STRIKING};

template <typename... Args>
std::string Format(const char* format, Args... args) {
  char text[128];
  std::snprintf(text, sizeof(text), format, args...);
  return text;
}

// This side's mallet sprite, raised or striking, where the game puts it for that slot.
inline testing::AssertionResult MalletAt(const ShownFrame& frame, const Side& side, int slot, bool striking) {
  if (!frame.Valid()) return testing::AssertionFailure() << "no frame captured";
  const POINT& p = (side.left ? leftSlots : rightSlots).slot[slot];
  int dx = striking ? MALLET_STRIKING_DX : MALLET_RAISED_DX;
  if (side.left) dx = -dx;
  int dy = striking ? MALLET_STRIKING_DY : MALLET_RAISED_DY;
  double shown = framereader::SpriteShown(frame, striking ? side.strikingId : side.raisedId, p.x + dx, p.y + dy);
  if (shown >= 0.97) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the frame shows " << Format("%.1f%%", shown * 100) << " of the " << side.name
                                     << (striking ? " striking" : " raised") << " mallet at slot " << slot;
}

// The target at this side's slot, drawn as being hit: of the pixels where the
// two target pictures differ, some show the hit one and none the normal one.
inline testing::AssertionResult TargetHitAt(const ShownFrame& frame, const Side& side, int slot) {
  if (!frame.Valid()) return testing::AssertionFailure() << "no frame captured";
  const POINT& p = (side.left ? leftSlots : rightSlots).slot[slot];
  auto [asHit, asNormal] = framereader::HitVersusNormal(frame, p.x, p.y);
  if (asHit > 0 && asNormal == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the " << side.name << " target at slot " << slot << " shows " << asHit
                                     << " hit and " << asNormal << " normal pixels";
}

// The controller page's cell of record button b is lit: more than half of
// it has the lit colour (the number takes the rest), or is dark.
inline testing::AssertionResult CellLit(const ShownFrame& frame, int b, bool lit) {
  if (!frame.Valid()) return testing::AssertionFailure() << "no frame captured";
  POINT p = PageCell(b);
  int shown = framereader::ColourIn(frame, PAGE_LIT_COLOUR, p.x, p.y, p.x + PAGE_CELL_WIDTH, p.y + PAGE_CELL_HEIGHT);
  if ((shown > PAGE_CELL_WIDTH * PAGE_CELL_HEIGHT / 2) == lit && (lit || shown == 0))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "button " << b << "'s cell has " << shown << " lit pixels; it should be "
                                     << (lit ? "lit" : "dark");
}

// The SDL window shows the captured frame, scaled by a whole factor.
inline testing::AssertionResult WindowShowsFrame(const ShownFrame& frame) {
  if (!frame.Valid()) return testing::AssertionFailure() << "no frame captured";
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 64 && !window; ++id) window = SDL_GetWindowFromID(id);
  SDL_Surface* s = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!s || s->format->BytesPerPixel != 4) return testing::AssertionFailure() << "no 32-bit window surface";
  backend::Placement at = backend::PlacePicture(FRAME_WIDTH, FRAME_HEIGHT, s->w, s->h);
  if (at.factor < 1) return testing::AssertionFailure() << "a " << s->w << "x" << s->h << " window shrinks the frame";
  int differ = 0;
  for (int y = 0; y < FRAME_HEIGHT; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                        static_cast<ptrdiff_t>(at.y + y * at.factor) * s->pitch);
    for (int x = 0; x < FRAME_WIDTH; ++x) differ += (row[at.x + x * at.factor] & WHITE) != frame.At(x, y);
  }
  if (differ == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << differ << " pixels of the window differ from the presented frame";
}

// The rows of the overlay read, from the left edge to just past the text.
inline testing::AssertionResult RowReads(const ShownFrame& frame, int y, const std::string& text) {
  return framereader::RowReads(frame, y, text, framereader::TO_INK);
}

// The game played through WinMain with a virtual pad of the kind the parameter names.
class WholeGame : public testing::TestWithParam<Controls> {
 protected:
  void SetUp() override {
    platform::UseBackend(&sdl_);
    platform::ResetUserState();
    ResetGameGlobals();
    // SDL's joystick services start on their own; the display is left for the game to open.
    ASSERT_EQ(sdl_.PadCount(), 0);
    ASSERT_GE(pad_.Attach(Desc(GetParam())), 0) << SDL_GetError();
    ASSERT_EQ(SDL_IsGameController(pad_.Index()) == SDL_TRUE, GetParam().type == SDL_JOYSTICK_TYPE_GAMECONTROLLER)
        << "the device must take the path this test is for";
  }

  void TearDown() override {
    controllerInput.Release();
    if (mainWindow && IsWindow(mainWindow)) DestroyWindow(mainWindow);  // releases the display
    ReleaseDisplay();
    for (IDirectDrawSurface7** s : {&sprites.LeftMalletRaised, &sprites.LeftMalletStriking,
                                    &sprites.RightMalletRaised, &sprites.RightMalletStriking,
                                    &sprites.TargetNormal, &sprites.TargetHit}) {
      if (*s) (*s)->Release();
      *s = nullptr;
    }
    mainWindow = nullptr;
    notifyWindow = nullptr;
    platform::ResetUserState();
    platform::UseBackend(nullptr);
  }

  // SDL's description of a virtual pad with these controls.
  static SDL_VirtualJoystickDesc Desc(const Controls& c) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = static_cast<Uint16>(c.type);
    d.naxes = static_cast<Uint16>(c.axes);
    d.nbuttons = static_cast<Uint16>(c.buttons);
    d.vendor_id = 0x4B56;  // SDL makes the device's GUID from these
    d.product_id = static_cast<Uint16>(c.type);
    d.name = c.name;
    return d;
  }

  void Stick(int Controls::*axis, int value, int max) { pad_.Axis(GetParam().*axis, StickFor(value, max)); }
  void Vertical(const Side& side, const ZoneValue& z) { Stick(side.yAxis, z.raw, 2000); }
  void Press(int Controls::*button, bool down) { pad_.Button(GetParam().*button, down); }

  std::string RawText(const Side& side, int y) { return Format(side.rawFormat, side.xValue, y - Y_OFFSET); }
  std::string StateText(const Side& side, const char* zone) { return Format(side.stateFormat, side.sideText, zone); }
  std::string ButtonText(const Side& side, bool down) { return Format(side.buttonFormat, down ? "Yes" : "No"); }

  // Plays the game through WinMain with the script's stages, the last of
  // which presses Esc; every other stage must pass.
  void RunScript() {
    int exitCode = script_.Play();
    std::string passed;
    for (const std::string& p : script_.Passed()) passed += "\n  passed: " + p;
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(script_.Failure(), "") << passed;
    EXPECT_EQ(script_.Passed().size(), script_.StageCount() - 1) << passed;
    EXPECT_EQ(game.lastKeyCode, VK_ESCAPE);
  }

  backend::SdlBackend sdl_;
  VirtualPad pad_;
  gamescript::Script script_;
};

}  // namespace wholegame
