// whole_game_test.cpp - the real program, WinMain and its loop, on SDL's dummy video driver, played with a virtual pad.
//
// A thread timer started before WinMain runs a script from inside the game's
// own message loop: every step it moves SDL's virtual joystick, reads the
// game's state and the frame the game presented last, and either waits, goes
// on to its next stage, or gives up. Every stage has a bound on its steps, so
// a game that never does what the script waits for ends with the reason
// instead of hanging; the test then asserts on what the script recorded.
#include <SDL.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <ddraw.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backend/sdl/picture_scaler.h"
#include "backend/sdl/sdl_backend.h"
#include "controller.h"
#include "controller_page.h"
#include "display.h"
#include "game.h"
#include "image/bmp_reader.h"
#include "layer.h"
#include "render.h"
#include "resources/resources.h"
#include "../support/game_state.h"

namespace {

constexpr int FRAME_WIDTH = 640;
constexpr int FRAME_HEIGHT = 480;
constexpr UINT STEP_MS = 20;
// Steps one stage may wait: a few seconds of script, more than any stage
// needs, the first target tick (800 ms) included.
constexpr int STAGE_STEP_LIMIT = 300;
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t RED = 0xFF0000;

class DummyVideo : public testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The window-surface path, whose pixels the script reads back.
    unsetenv("KORVANE_RENDERER");
  }
};
testing::Environment* const dummyVideo = testing::AddGlobalTestEnvironment(new DummyVideo);

// Which SDL joystick controls a kind of device puts where.
struct Controls {
  const char* name;
  SDL_JoystickType type;
  int axes, buttons;
  int leftX, leftY, rightX, rightY;           // joystick axes
  int leftStrike, rightStrike, select, start;  // joystick buttons
  int other, otherRecord;  // a button the game does not read, and its record button
};

void PrintTo(const Controls& c, std::ostream* os) { *os << c.name; }

// A pad SDL knows as a game controller: its left and right sticks, south
// (left strike), east (right strike), back and start.
const Controls GAMEPAD = {"Gamepad", SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                          SDL_CONTROLLER_BUTTON_MAX, SDL_CONTROLLER_AXIS_LEFTX,
                          SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_RIGHTX,
                          SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_BUTTON_A,
                          SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_BACK,
                          SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_Y, 3};
// Any other joystick: raw axes 0..3 are X, Y, Z, Rz and buttons go by index.
const Controls JOYSTICK = {"PlainJoystick", SDL_JOYSTICK_TYPE_FLIGHT_STICK, 4, 10, 0, 1, 2, 3, 1, 2, 8, 9, 5, 5};

// The SDL axis value that the game, with this range 0..max, reads as value:
// the smallest one at or above it, so that rounding and truncation agree.
int16_t StickFor(int value, int max) {
  return static_cast<int16_t>((value * 65535 + max - 1) / max - 32768);
}

// The vertical axis values the script uses, well inside each zone, and
// one in the dead band around the boundary between Up and Center (offset 266).
struct ZoneValue {
  int zone;
  int raw;  // what DirectInput reports, 0..2000
  const char* text;
};
const ZoneValue UP = {ZONE_UP, 1100, "Up"};
const ZoneValue CENTER = {ZONE_CENTER, 1400, "Center"};
const ZoneValue BOTTOM = {ZONE_BOTTOM, 1700, "Bottom"};
const ZoneValue DEAD = {ZONE_DEAD, 1266, "Unknow"};
const ZoneValue ZONES[3] = {UP, CENTER, BOTTOM};  // by slot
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

const Side LEFT = {"left", true, &Controls::leftX, &Controls::leftY, &Controls::leftStrike,
                   &GameState::leftTargetSlot, &GameState::leftMalletSlot, &GameState::leftStriking,
                   &ControllerState::leftX, &ControllerState::leftY, &ControllerState::leftButton,
                   &ControllerState::leftZone, 200, 210, "Left",
                   SDL_SCANCODE_Q, 'Q', "Left   X: %6i, Y: %6i", 20, "Left State   X: %s, Y: %s", 50,
                   "Left Button Down    = %s", 80, IDB_LEFT_MALLET_RAISED, IDB_LEFT_MALLET_STRIKING};
const Side RIGHT = {"right", false, &Controls::rightX, &Controls::rightY, &Controls::rightStrike,
                    &GameState::rightTargetSlot, &GameState::rightMalletSlot, &GameState::rightStriking,
                    &ControllerState::rightX, &ControllerState::rightY, &ControllerState::rightButton,
                    &ControllerState::rightZone, 600, 610, "Right",
                    SDL_SCANCODE_R, 'R', "Right  X: %6i, Y: %6i", 35, "Right State  X: %s, Y: %s", 65,
                    "Right Button Down   = %s", 95, IDB_RIGHT_MALLET_RAISED, IDB_RIGHT_MALLET_STRIKING};

template <typename... Args>
std::string Format(const char* format, Args... args) {
  char text[128];
  std::snprintf(text, sizeof(text), format, args...);
  return text;
}

testing::AssertionResult Is(const char* what, long have, long want) {
  if (have == want) return testing::AssertionSuccess();
  return testing::AssertionFailure() << what << " is " << have << ", not " << want;
}

// The frame the game presented last, and what can be seen in it.
class Screen {
 public:
  // Copies the primary surface, which holds the shown frame after a flip.
  bool Capture() {
    valid_ = false;
    if (!primarySurface) return false;
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof(d);
    if (primarySurface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return false;
    pixels_.resize(static_cast<size_t>(FRAME_WIDTH) * FRAME_HEIGHT);
    if (d.dwWidth == FRAME_WIDTH && d.dwHeight == FRAME_HEIGHT) {
      for (int y = 0; y < FRAME_HEIGHT; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch);
        for (int x = 0; x < FRAME_WIDTH; ++x) pixels_[static_cast<size_t>(y) * FRAME_WIDTH + x] = row[x] & WHITE;
      }
      valid_ = true;
    }
    primarySurface->Unlock(nullptr);
    return valid_;
  }
  uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * FRAME_WIDTH + x]; }

  // The controller page's cell of record button b is lit: more than half of
  // it has the lit colour (the number takes the rest), or is dark.
  testing::AssertionResult CellLit(int b, bool lit) const {
    if (!valid_) return testing::AssertionFailure() << "no frame captured";
    POINT p = PageCell(b);
    int shown = 0;
    for (int y = p.y; y < p.y + PAGE_CELL_HEIGHT; ++y)
      for (int x = p.x; x < p.x + PAGE_CELL_WIDTH; ++x) shown += At(x, y) == PAGE_LIT_COLOUR;
    if ((shown > PAGE_CELL_WIDTH * PAGE_CELL_HEIGHT / 2) == lit && (lit || shown == 0))
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "button " << b << "'s cell has " << shown << " lit pixels; it should be "
                                       << (lit ? "lit" : "dark");
  }

  // This side's mallet sprite, raised or striking, where the game puts it for that slot.
  testing::AssertionResult MalletAt(const Side& side, int slot, bool striking) {
    if (!valid_) return testing::AssertionFailure() << "no frame captured";
    const POINT& p = (side.left ? leftSlots : rightSlots).slot[slot];
    int dx = striking ? (side.left ? -15 : 15) : (side.left ? -50 : 50);
    int dy = striking ? -50 : 0;
    double shown = SpriteShown(Sprite(striking ? side.strikingId : side.raisedId), p.x + dx, p.y + dy);
    if (shown >= 0.97) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the frame shows " << Format("%.1f%%", shown * 100) << " of the "
                                       << side.name << (striking ? " striking" : " raised") << " mallet at slot "
                                       << slot;
  }

  // The target at this side's slot, drawn as being hit: of the pixels where the
  // two target pictures differ, some show the hit one and none the normal one.
  testing::AssertionResult TargetHitAt(const Side& side, int slot) {
    if (!valid_) return testing::AssertionFailure() << "no frame captured";
    const POINT& p = (side.left ? leftSlots : rightSlots).slot[slot];
    const image::Bitmap& hit = Sprite(IDB_TARGET_HIT);
    const image::Bitmap& normal = Sprite(IDB_TARGET_NORMAL);
    int asHit = 0, asNormal = 0;
    for (int r = 0; r < hit.height; ++r)
      for (int c = 0; c < hit.width; ++c) {
        size_t i = static_cast<size_t>(r) * hit.width + c;
        if (hit.pixels[i] == normal.pixels[i]) continue;
        uint32_t f = At(p.x + c, p.y + r);
        asHit += f == hit.pixels[i];
        asNormal += f == normal.pixels[i];
      }
    if (asHit > 0 && asNormal == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the " << side.name << " target at slot " << slot << " shows " << asHit
                                       << " hit and " << asNormal << " normal pixels";
  }

  // Rows y .. y+14, from the left edge to just past the text's ink, equal
  // that text written alone by the overlay's font on white at (5, y).
  testing::AssertionResult RowReads(int y, const std::string& text) {
    if (!valid_) return testing::AssertionFailure() << "no frame captured";
    const Reference& ref = Text(text);
    if (ref.inkRight < 0) return testing::AssertionFailure() << "no ink for '" << text << "'";
    int width = std::min(FRAME_WIDTH, ref.inkRight + 3);
    int differ = 0;
    for (int r = 0; r < ref.height; ++r)
      for (int x = 0; x < width; ++x) differ += ref.pixels[static_cast<size_t>(r) * FRAME_WIDTH + x] != At(x, y + r);
    if (differ == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "row " << y << " does not read '" << text << "' (" << differ
                                       << " pixels differ)";
  }

  // The frame's pure red pixels are exactly those of the score written in the
  // overlay's large red font at (310, 225).
  testing::AssertionResult ScoreReads(int score) {
    if (!valid_) return testing::AssertionFailure() << "no frame captured";
    const Reference& ref = Score(std::to_string(score));
    int differ = 0, red = 0;
    for (int y = 0; y < FRAME_HEIGHT; ++y)
      for (int x = 0; x < FRAME_WIDTH; ++x) {
        bool want = y >= SCORE_Y && y < SCORE_Y + ref.height &&
                    ref.pixels[static_cast<size_t>(y - SCORE_Y) * FRAME_WIDTH + x] == RED;
        red += want;
        differ += want != (At(x, y) == RED);
      }
    if (red == 0) return testing::AssertionFailure() << "no ink for the score " << score;
    if (differ == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the score does not read " << score << " (" << differ
                                       << " red pixels differ)";
  }

  // The SDL window shows the captured frame, scaled by a whole factor.
  testing::AssertionResult WindowShowsFrame() const {
    if (!valid_) return testing::AssertionFailure() << "no frame captured";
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
      for (int x = 0; x < FRAME_WIDTH; ++x) differ += (row[at.x + x * at.factor] & WHITE) != At(x, y);
    }
    if (differ == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << differ << " pixels of the window differ from the presented frame";
  }

 private:
  static constexpr int SCORE_Y = 225;

  struct Reference {
    int height = 0;
    int inkRight = -1;  // rightmost column that is not white
    std::vector<uint32_t> pixels;  // FRAME_WIDTH per row
  };

  static const image::Bitmap& Sprite(int id) {
    static std::map<int, image::Bitmap> decoded;
    auto it = decoded.find(id);
    if (it == decoded.end()) {
      image::Bitmap b;
      if (const platform::Resource* r = platform::FindResourceById(platform::ResourceType::BITMAP, id))
        image::DecodeBmp(r->data, r->size, &b);
      it = decoded.emplace(id, std::move(b)).first;
    }
    return it->second;
  }

  double SpriteShown(const image::Bitmap& b, int x, int y) const {
    int drawn = 0, shown = 0;
    for (int r = 0; r < b.height; ++r)
      for (int c = 0; c < b.width; ++c) {
        uint32_t p = b.pixels[static_cast<size_t>(r) * b.width + c];
        if (p == WHITE) continue;
        ++drawn;
        shown += At(x + c, y + r) == p;
      }
    return drawn ? static_cast<double>(shown) / drawn : 0.0;
  }

  // Text drawn by the layer's GDI on a white surface of its own, as the
  // overlay draws it: font height, colour and position.
  static Reference Render(const std::string& text, int fontHeight, COLORREF colour, int x, int height) {
    Reference ref;
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof(d);
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    d.dwWidth = FRAME_WIDTH;
    d.dwHeight = static_cast<DWORD>(height);
    IDirectDrawSurface7* s = nullptr;
    if (!directDraw || directDraw->CreateSurface(&d, &s, nullptr) != DD_OK) return ref;
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = WHITE;
    s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    HDC dc = nullptr;
    if (s->GetDC(&dc) == DD_OK) {
      HFONT font = CreateFontA(fontHeight, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Tahoma");
      HGDIOBJ kept = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, colour);
      TextOutA(dc, x, 0, text.c_str(), static_cast<int>(text.size()));
      SelectObject(dc, kept);
      s->ReleaseDC(dc);
      DeleteObject(font);
    }
    DDSURFACEDESC2 locked{};
    locked.dwSize = sizeof(locked);
    if (s->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr) == DD_OK) {
      ref.height = height;
      ref.pixels.resize(static_cast<size_t>(FRAME_WIDTH) * height);
      for (int r = 0; r < height; ++r) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.lpSurface) + r * locked.lPitch);
        for (int c = 0; c < FRAME_WIDTH; ++c) {
          uint32_t p = row[c] & WHITE;
          ref.pixels[static_cast<size_t>(r) * FRAME_WIDTH + c] = p;
          if (p != WHITE) ref.inkRight = std::max(ref.inkRight, c);
        }
      }
      s->Unlock(nullptr);
    }
    s->Release();
    return ref;
  }

  const Reference& Text(const std::string& text) {
    auto it = texts_.find(text);
    if (it == texts_.end()) it = texts_.emplace(text, Render(text, 12, RGB(0, 0, 0), 5, 15)).first;
    return it->second;
  }
  const Reference& Score(const std::string& text) {
    auto it = scores_.find(text);
    if (it == scores_.end()) it = scores_.emplace(text, Render(text, 56, RGB(255, 0, 0), 310, 80)).first;
    return it->second;
  }

  bool valid_ = false;
  std::vector<uint32_t> pixels_;
  std::map<std::string, Reference> texts_, scores_;
};

// SDL's virtual joystick, driven through a handle of its own.
class VirtualPad {
 public:
  ~VirtualPad() { Detach(); }
  // The device index SDL gave it, or -1.
  int Attach(const Controls& c) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = static_cast<Uint16>(c.type);
    d.naxes = static_cast<Uint16>(c.axes);
    d.nbuttons = static_cast<Uint16>(c.buttons);
    d.vendor_id = 0x4B56;  // SDL makes the device's GUID from these
    d.product_id = static_cast<Uint16>(c.type);
    d.name = c.name;
    int index = SDL_JoystickAttachVirtualEx(&d);
    if (index < 0) return -1;
    joystick_ = SDL_JoystickOpen(index);
    if (!joystick_) return -1;
    instance_ = SDL_JoystickInstanceID(joystick_);
    return index;
  }
  void Detach() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == instance_) SDL_JoystickDetachVirtual(i);
  }
  void Axis(int axis, int16_t value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
  void Button(int button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID instance_ = -1;
};

// A key pressed and let go on the keyboard SDL sees.
void PressKey(SDL_Scancode code) {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
  }
}

// The outcome of one step of a stage.
struct Outcome {
  enum Kind { WAIT, DONE, FAIL } kind;
  std::string why;
};
Outcome Done() { return {Outcome::DONE, ""}; }
Outcome Fail(std::string why) { return {Outcome::FAIL, std::move(why)}; }

using Check = std::function<testing::AssertionResult()>;
// DONE when every check holds; else WAIT with the first that does not.
Outcome Until(std::initializer_list<Check> checks) {
  for (const Check& c : checks) {
    testing::AssertionResult r = c();
    if (!r) return {Outcome::WAIT, r.message()};
  }
  return Done();
}

struct Stage {
  std::string name;
  std::function<void()> enter;      // once, at the stage's first step
  std::function<Outcome()> step;    // every step, the first one included
};

// The last stage of a script: Esc, then nothing more is done, as the loop ends.
Stage EscEndsTheGame() {
  return {"Esc ends the game", [] { PressKey(SDL_SCANCODE_ESCAPE); },
          [] { return Outcome{Outcome::WAIT, "the game goes on after Esc"}; }};
}

class Script {
 public:
  void Add(Stage s) { stages_.push_back(std::move(s)); }

  // One step, run by the thread timer from the game's own message loop.
  void Step() {
    if (over_) return;
    screen_.Capture();
    if (next_ == stages_.size()) return Stop("script ran past its last stage");
    Stage& s = stages_[next_];
    if (stageSteps_ == 0 && s.enter) s.enter();
    ++stageSteps_;
    Outcome o = s.step();
    if (o.kind == Outcome::DONE) {
      passed_.push_back(s.name + " (" + std::to_string(stageSteps_) + " steps)");
      ++next_;
      stageSteps_ = 0;
    } else if (o.kind == Outcome::FAIL) {
      Stop(s.name + ": " + o.why);
    } else if (stageSteps_ >= STAGE_STEP_LIMIT) {
      Stop(s.name + ": still waiting after " + std::to_string(stageSteps_) + " steps: " + o.why);
    }
  }

  Screen& View() { return screen_; }
  const std::string& Failure() const { return failure_; }
  size_t StageCount() const { return stages_.size(); }
  const std::vector<std::string>& Passed() const { return passed_; }

 private:
  // Ends the game the way it ends itself, so that WinMain returns.
  void Stop(std::string why) {
    failure_ = std::move(why);
    over_ = true;
    PostQuitMessage(0);
  }

  std::vector<Stage> stages_;
  size_t next_ = 0;
  int stageSteps_ = 0;
  bool over_ = false;
  std::string failure_;
  std::vector<std::string> passed_;
  Screen screen_;
};

Script* gScript = nullptr;

void CALLBACK ScriptStep(HWND, UINT, UINT_PTR, DWORD) {
  if (gScript) gScript->Step();
}

class WholeGameTest : public testing::TestWithParam<Controls> {
 protected:
  void SetUp() override {
    platform::UseBackend(&sdl_);
    platform::ResetUserState();
    ResetGameGlobals();
    // SDL's joystick services start on their own; the display is left for the game to open.
    ASSERT_EQ(sdl_.PadCount(), 0);
    int index = pad_.Attach(GetParam());
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_EQ(SDL_IsGameController(index) == SDL_TRUE, GetParam().type == SDL_JOYSTICK_TYPE_GAMECONTROLLER)
        << "the device must take the path this test is for";
  }

  void TearDown() override {
    gScript = nullptr;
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

  void Stick(int Controls::*axis, int value, int max) { pad_.Axis(GetParam().*axis, StickFor(value, max)); }
  void Vertical(const Side& side, const ZoneValue& z) { Stick(side.yAxis, z.raw, 2000); }
  void Press(int Controls::*button, bool down) { pad_.Button(GetParam().*button, down); }

  std::string RawText(const Side& side, int y) {
    return Format(side.rawFormat, side.xValue, y - Y_OFFSET);
  }
  std::string StateText(const Side& side, const char* zone) { return Format(side.stateFormat, side.sideText, zone); }
  std::string ButtonText(const Side& side, bool down) { return Format(side.buttonFormat, down ? "Yes" : "No"); }

  // The stick moved well inside each zone puts the mallet at that slot, and
  // the overlay shows the scaled values and their zone.
  void AddZoneStages(const Side& side) {
    for (const ZoneValue* z : {&BOTTOM, &CENTER, &UP}) {
      script_.Add({std::string(side.name) + " stick to " + z->text + " puts the mallet at slot " +
                       std::to_string(z->zone),
                   [=] { Vertical(side, *z); },
                   [=] {
                     Screen& sc = script_.View();
                     return Until({
                         [=] { return Is("the stick's offset value", controllerState.*side.y, z->raw - Y_OFFSET); },
                         [=] { return Is("the stick's zone", controllerState.*side.zone, z->zone); },
                         [=] { return Is("the mallet's slot", game.*side.mallet, z->zone); },
                         [&sc, side, z] { return sc.MalletAt(side, z->zone, false); },
                         [&sc, this, side, z] { return sc.RowReads(side.rawRow, RawText(side, z->raw)); },
                         [&sc, this, side, z] { return sc.RowReads(side.stateRow, StateText(side, z->text)); },
                     });
                   }});
    }
  }

  // Aims the stick at the zone of wherever the target stands now.
  void FollowTarget(const Side& side) {
    int target = game.*side.target;
    if (target >= 0 && target <= 2) Vertical(side, ZONES[target]);
  }

  // With the strike button held and the stick following the target, the
  // mallet strikes at the target's slot and scores, and goes on scoring.
  void AddScoringStages(const Side& side) {
    auto scoreBefore = std::make_shared<int>(0);
    script_.Add({std::string(side.name) + " button held at the target's slot scores",
                 [=] {
                   *scoreBefore = game.score;
                   Press(side.strike, true);
                 },
                 [=] {
                   FollowTarget(side);
                   Screen& sc = script_.View();
                   return Until({
                       [=] { return Is("the button field", controllerState.*side.button, 1); },
                       [=] { return Is("the target's slot", game.*side.target >= 0, true); },
                       [=] { return Is("the score has grown", game.score > *scoreBefore, true); },
                       [=] { return Is("the striking flag", game.*side.striking, true); },
                       [=] { return Is("the mallet's slot", game.*side.mallet, game.*side.target); },
                       [&sc, side] { return sc.MalletAt(side, game.*side.mallet, true); },
                       [&sc, side] { return sc.TargetHitAt(side, game.*side.mallet); },
                       [&sc, this, side] { return sc.RowReads(side.buttonRow, ButtonText(side, true)); },
                       [&sc] { return sc.ScoreReads(game.score); },
                   });
                 }});
    script_.Add({std::string(side.name) + " button still held scores again",
                 [=] { *scoreBefore = game.score; },
                 [=] {
                   FollowTarget(side);
                   return Until({[=] { return Is("the score has grown", game.score > *scoreBefore, true); }});
                 }});
    script_.Add({std::string(side.name) + " button let go and stick to Bottom: the mallet is raised at slot 2",
                 [=] {
                   Press(side.strike, false);
                   Vertical(side, BOTTOM);
                 },
                 [=] {
                   Screen& sc = script_.View();
                   return Until({
                       [=] { return Is("the button field", controllerState.*side.button, 0); },
                       [=] { return Is("the mallet's slot", game.*side.mallet, 2); },
                       [=] { return Is("the striking flag", game.*side.striking, false); },
                       [&sc, side] { return sc.MalletAt(side, 2, false); },
                       [&sc, this, side] { return sc.RowReads(side.buttonRow, ButtonText(side, false)); },
                   });
                 }});
  }

  // A stick in a dead band leaves a mallet that a key moved where the key
  // put it, sample after sample; a valid zone then takes it back.
  void AddDeadBandStages(const Side& side) {
    script_.Add({std::string(side.name) + " stick in a dead band, then a key moves the mallet to slot 0",
                 [=] {
                   Vertical(side, DEAD);
                   PressKey(side.topKey);
                 },
                 [=] {
                   Screen& sc = script_.View();
                   return Until({
                       [=] { return Is("the stick's offset value", controllerState.*side.y, DEAD.raw - Y_OFFSET); },
                       [=] { return Is("the stick's zone", controllerState.*side.zone, ZONE_DEAD); },
                       [=] { return Is("the last key", game.lastKeyCode, side.topKeyCode); },
                       [=] { return Is("the mallet's slot", game.*side.mallet, 0); },
                       [&sc, side] { return sc.MalletAt(side, 0, false); },
                       [&sc, this, side] { return sc.RowReads(side.stateRow, StateText(side, DEAD.text)); },
                   });
                 }});
    // Each new horizontal value, once the game has read it, proves one more
    // sample taken with the stick in the dead band.
    struct Witness {
      int samples = 0;
      int expect = 0;
    };
    auto w = std::make_shared<Witness>();
    script_.Add({std::string(side.name) + " stick in a dead band: three later samples leave the key's move alone",
                 [=] {
                   *w = Witness{0, side.otherXValue};
                   Stick(side.xAxis, w->expect, 800);
                 },
                 [=]() -> Outcome {
                   if (controllerState.*side.zone != ZONE_DEAD)
                     return Fail("the stick left the dead band: zone " + std::to_string(controllerState.*side.zone));
                   if (game.*side.mallet != 0)
                     return Fail("a dead-band sample moved the mallet to slot " + std::to_string(game.*side.mallet));
                   if (controllerState.*side.x == w->expect) {
                     if (++w->samples == 3) return Done();
                     w->expect = w->expect == side.xValue ? side.otherXValue : side.xValue;
                     Stick(side.xAxis, w->expect, 800);
                   }
                   return {Outcome::WAIT, "no sample with X = " + std::to_string(w->expect) + " yet"};
                 }});
    script_.Add({std::string(side.name) + " stick to Bottom takes the key-placed mallet to slot 2",
                 [=] {
                   Stick(side.xAxis, side.xValue, 800);
                   Vertical(side, BOTTOM);
                 },
                 [=] {
                   Screen& sc = script_.View();
                   return Until({
                       [=] { return Is("the stick's zone", controllerState.*side.zone, ZONE_BOTTOM); },
                       [=] { return Is("the mallet's slot", game.*side.mallet, 2); },
                       [&sc, side] { return sc.MalletAt(side, 2, false); },
                   });
                 }});
  }

  void AddStages() {
    // Before the game starts both sticks stand at the top, each on its own
    // half: the first sample read shows all four scaled values. (The right
    // state row reaches into the raised left mallet at the top slot; it is
    // read once that mallet has moved.)
    script_.Add({"the first sample shows both sticks' scaled values", nullptr, [this] {
                   Screen& sc = script_.View();
                   return Until({
                       [] { return Is("leftX", controllerState.leftX, LEFT.xValue); },
                       [] { return Is("leftY", controllerState.leftY, UP.raw - Y_OFFSET); },
                       [] { return Is("rightX", controllerState.rightX, RIGHT.xValue); },
                       [] { return Is("rightY", controllerState.rightY, UP.raw - Y_OFFSET); },
                       [] { return Is("leftSide", controllerState.leftSide, SIDE_LEFT); },
                       [] { return Is("rightSide", controllerState.rightSide, SIDE_RIGHT); },
                       [&sc, this] { return sc.RowReads(LEFT.rawRow, RawText(LEFT, UP.raw)); },
                       [&sc, this] { return sc.RowReads(RIGHT.rawRow, RawText(RIGHT, UP.raw)); },
                   });
                 }});
    for (const Side* side : {&LEFT, &RIGHT}) {
      AddZoneStages(*side);
      AddScoringStages(*side);
      AddDeadBandStages(*side);
    }
    script_.Add({"back and start show in the overlay, the strike buttons do not",
                 [this] {
                   Press(&Controls::select, true);
                   Press(&Controls::start, true);
                 },
                 [this] {
                   Screen& sc = script_.View();
                   return Until({
                       [] { return Is("selectButton", controllerState.selectButton, 1); },
                       [] { return Is("startButton", controllerState.startButton, 1); },
                       [&sc] { return sc.RowReads(110, "Select Button Down  = Yes"); },
                       [&sc] { return sc.RowReads(125, "Start Button Down   = Yes"); },
                       [&sc, this] { return sc.RowReads(LEFT.buttonRow, ButtonText(LEFT, false)); },
                       [&sc, this] { return sc.RowReads(RIGHT.buttonRow, ButtonText(RIGHT, false)); },
                   });
                 }});
    script_.Add({"the SDL window shows the frame the game presented", nullptr, [this] {
                   Screen& sc = script_.View();
                   return Until({[&sc] { return sc.WindowShowsFrame(); }});
                 }});
    // Nothing after this stage is done by the script: Esc ends the loop.
    script_.Add(EscEndsTheGame());
  }

  // Plays the game through WinMain with the script's stages, the last of
  // which presses Esc; every other stage must pass.
  void RunScript() {
    gScript = &script_;
    UINT_PTR timer = SetTimer(nullptr, 0, STEP_MS, ScriptStep);
    ASSERT_NE(timer, 0u);

    char commandLine[] = "";
    int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
    KillTimer(nullptr, timer);
    gScript = nullptr;

    std::string passed;
    for (const std::string& p : script_.Passed()) passed += "\n  passed: " + p;
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(script_.Failure(), "") << passed;
    EXPECT_EQ(script_.Passed().size(), script_.StageCount() - 1) << passed;
    EXPECT_EQ(game.lastKeyCode, VK_ESCAPE);
  }

  backend::SdlBackend sdl_;
  VirtualPad pad_;
  Script script_;
};

TEST_P(WholeGameTest, SticksMoveTheMalletsAndHeldButtonsScore) {
  Stick(LEFT.xAxis, LEFT.xValue, 800);
  Stick(LEFT.yAxis, UP.raw, 2000);
  Stick(RIGHT.xAxis, RIGHT.xValue, 800);
  Stick(RIGHT.yAxis, UP.raw, 2000);
  AddStages();
  RunScript();
}

TEST_P(WholeGameTest, F1ShowsTheControllerPageWithPressedButtonsLit) {
  Stick(LEFT.yAxis, UP.raw, 2000);
  Stick(RIGHT.yAxis, UP.raw, 2000);
  const int left = 1;  // the record button of the left strike, on both kinds of device
  const int other = GetParam().otherRecord;
  script_.Add({"F1 turns the controller page on", [] { PressKey(SDL_SCANCODE_F1); },
               [this, other] {
                 Screen& sc = script_.View();
                 return Until({
                     [] { return Is("the page", game.controllerPage, true); },
                     [] { return Is("the last key", game.lastKeyCode, VK_F1); },
                     [&sc, left] { return sc.CellLit(left, false); },
                     [&sc, other] { return sc.CellLit(other, false); },
                 });
               }});
  script_.Add({"pressed buttons light their cells and no other",
               [this] {
                 Press(&Controls::leftStrike, true);
                 Press(&Controls::other, true);
               },
               [this, other] {
                 Screen& sc = script_.View();
                 return Until({
                     [&sc, left] { return sc.CellLit(left, true); },
                     [&sc, other] { return sc.CellLit(other, true); },
                     [&sc] { return sc.CellLit(0, false); },
                     [&sc] { return sc.CellLit(31, false); },
                 });
               }});
  script_.Add({"let go, the cells go dark",
               [this] {
                 Press(&Controls::leftStrike, false);
                 Press(&Controls::other, false);
               },
               [this, other] {
                 Screen& sc = script_.View();
                 return Until({
                     [&sc, left] { return sc.CellLit(left, false); },
                     [&sc, other] { return sc.CellLit(other, false); },
                 });
               }});
  script_.Add({"F1 again brings the default rows back", [] { PressKey(SDL_SCANCODE_F1); },
               [this] {
                 Screen& sc = script_.View();
                 return Until({
                     [] { return Is("the page", game.controllerPage, false); },
                     [&sc, this] { return sc.RowReads(LEFT.buttonRow, ButtonText(LEFT, false)); },
                 });
               }});
  script_.Add(EscEndsTheGame());
  RunScript();
}

// A measurement, not a test: run it with --gtest_also_run_disabled_tests.
// A thread of its own changes the virtual pad every 8 ms, as a 125 Hz pad
// would, while the game polls it every 10 ms; after a second and a half the script
// reads what the page shows (the same functions over the same polls at the
// same clock) and prints the range of it over four seconds.
TEST_P(WholeGameTest, DISABLED_ReportRateShownForAPadChangedEvery8ms) {
  std::atomic<bool> running{true};
  std::thread driver([this, &running] {
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; running; ++i) {
      next += std::chrono::milliseconds(8);
      std::this_thread::sleep_until(next);
      // A new value each time, far enough from the last to read differently on 0..800.
      pad_.Axis(GetParam().leftX, static_cast<int16_t>((i % 64) * 1000 - 32000));
    }
  });
  struct Figures {
    int steps = 0;
    std::vector<int> rates;
    std::vector<DWORD> medians, spreads;
  };
  auto f = std::make_shared<Figures>();
  script_.Add({"the page's report rate over four seconds", nullptr, [f]() -> Outcome {
                 // The first second and a half fills the page's windows.
                 if (++f->steps > 75 && f->steps % 5 == 0) {
                   DWORD now = timeGetTime();
                   IntervalStats s = PollIntervals(padMeter.history, now, PAGE_RATE_WINDOW_MS);
                   f->rates.push_back(CountSampleChanges(padMeter.history, now, PAGE_RATE_WINDOW_MS));
                   f->medians.push_back(s.median);
                   f->spreads.push_back(s.most - s.least);
                 }
                 return f->steps >= 75 + 200 ? Done() : Outcome{Outcome::WAIT, "measuring"};
               }});
  script_.Add(EscEndsTheGame());
  RunScript();
  running = false;
  driver.join();
  ASSERT_FALSE(f->rates.empty());
  auto range = [](auto v) {
    std::sort(v.begin(), v.end());
    return std::to_string(v.front()) + " / " + std::to_string(v[v.size() / 2]) + " / " + std::to_string(v.back());
  };
  std::printf("%s, pad changed every 8 ms, %zu readings of the page (min / median / max):\n"
              "  changes a second over the last second: %s\n  poll interval median, ms: %s\n"
              "  poll interval spread, ms: %s\n",
              GetParam().name, f->rates.size(), range(f->rates).c_str(), range(f->medians).c_str(),
              range(f->spreads).c_str());
}

INSTANTIATE_TEST_SUITE_P(Controllers, WholeGameTest, testing::Values(GAMEPAD, JOYSTICK),
                         [](const testing::TestParamInfo<Controls>& info) { return std::string(info.param.name); });

}  // namespace
