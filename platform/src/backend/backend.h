// backend.h - the dozen calls the Win32 layer needs from whatever really drives the machine.
//
// The layer above (user, gdi, ddraw, dinput) talks only to this interface. Two
// implementations exist: sdl/ for the real program and fake/ for tests. No SDL,
// X11 or other system type appears here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace backend {

enum class EventType {
  KEY_DOWN,       // vk, alt, repeat
  KEY_UP,         // vk, alt
  CLOSE_REQUEST,  // window manager close button, SIGINT, SIGTERM
  FOCUS_GAINED,
  FOCUS_LOST,
  PAD_ADDED,      // a game controller was plugged in (pad = its device index)
  PAD_REMOVED,    // a game controller was unplugged (pad = the open pad's id)
};

struct Event {
  EventType type = EventType::KEY_DOWN;
  int vk = 0;           // Windows virtual-key code (the back-end translates)
  bool alt = false;     // an Alt key is held
  bool repeat = false;  // auto-repeat of a held key
  int pad = -1;
};

// Axes and buttons of a pad the back-end recognises as a standard game
// controller, in this order. Other joysticks report their raw axes/buttons.
enum PadAxis { PAD_AXIS_LEFT_X, PAD_AXIS_LEFT_Y, PAD_AXIS_RIGHT_X, PAD_AXIS_RIGHT_Y,
               PAD_AXIS_TRIGGER_LEFT, PAD_AXIS_TRIGGER_RIGHT, PAD_AXIS_COUNT };
enum PadButton { PAD_BUTTON_SOUTH, PAD_BUTTON_EAST, PAD_BUTTON_WEST, PAD_BUTTON_NORTH,
                 PAD_BUTTON_BACK, PAD_BUTTON_GUIDE, PAD_BUTTON_START,
                 PAD_BUTTON_LEFT_STICK, PAD_BUTTON_RIGHT_STICK,
                 PAD_BUTTON_LEFT_SHOULDER, PAD_BUTTON_RIGHT_SHOULDER,
                 PAD_BUTTON_DPAD_UP, PAD_BUTTON_DPAD_DOWN, PAD_BUTTON_DPAD_LEFT,
                 PAD_BUTTON_DPAD_RIGHT, PAD_BUTTON_COUNT };

constexpr int PAD_MAX_AXES = 8;
constexpr int PAD_MAX_BUTTONS = 32;
constexpr int PAD_MAX_HATS = 4;

// Hat bits, as joysticks usually report them.
enum PadHat { PAD_HAT_UP = 1, PAD_HAT_RIGHT = 2, PAD_HAT_DOWN = 4, PAD_HAT_LEFT = 8 };

struct PadInfo {
  char name[128] = {};
  uint8_t guid[16] = {};   // stable for the same model on the same port
  bool isGamepad = false;  // axes/buttons follow PadAxis/PadButton
};

// One sample. Axes are -32768..32767 (triggers 0..32767 on a gamepad).
struct PadSample {
  bool isGamepad = false;
  int numAxes = 0;
  int numButtons = 0;
  int numHats = 0;
  int16_t axes[PAD_MAX_AXES] = {};
  uint8_t buttons[PAD_MAX_BUTTONS] = {};  // 1 = down
  uint8_t hats[PAD_MAX_HATS] = {};        // PadHat bits
};

// A rectangle of pixels: left and top inside, right and bottom outside.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Connects to the display. Called once, lazily, by the first layer call that
  // needs it. False, with a one-line reason in *why, when there is no display.
  virtual bool Open(std::string* why) = 0;
  // Desktop size in pixels. Only valid after Open succeeded.
  virtual void DesktopSize(int* width, int* height) = 0;

  // The one top-level window: created hidden, covering the desktop.
  virtual bool CreateWindow(const char* title) = 0;
  virtual void ShowWindow(bool visible) = 0;
  virtual void DestroyWindow() = 0;
  virtual void ShowCursor(bool visible) = 0;
  // True while the window is in front and has the keyboard.
  virtual bool IsForeground() = 0;

  // Takes the next pending event without blocking. False when there is none.
  virtual bool PollEvent(Event* out) = 0;

  // Sets the size of the picture that Present hands over (the game's display
  // mode). The back-end scales it to its window; there is no real mode switch.
  virtual bool SetMode(int width, int height) = 0;
  // Shows one frame of 0x00RRGGBB pixels; pitch in pixels. When the caller
  // knows how the frame differs from the one it presented before, changed
  // lists changedCount rectangles outside which every pixel is as it was
  // (0 rectangles: the same picture again); changedCount < 0 means unknown.
  virtual void Present(const uint32_t* pixels, int width, int height, int pitch,
                       const Rect* changed = nullptr, int changedCount = -1) = 0;
  // Display refresh rate (60 when unknown), and whether Present itself already
  // waits for the next refresh (vsync) so that the caller need not.
  virtual int RefreshHz() = 0;
  virtual bool PresentWaitsForRefresh() = 0;

  // Monotonic clock in microseconds, and a sleep until a time of that clock.
  virtual uint64_t NowMicros() = 0;
  virtual void WaitUntil(uint64_t micros) = 0;
  // The same sleep, cut short when a key-down or a close request arrives, so
  // that a frame waiting for the refresh does not hold up what the player
  // just did. True when input cut it short; the input stays for PollEvent.
  virtual bool WaitForInput(uint64_t micros) = 0;

  // Game controllers, in the system's order. An open pad keeps its id across
  // an unplug/replug of the same device; PadRead fails while it is unplugged.
  virtual int PadCount() = 0;
  virtual bool PadDescribe(int index, PadInfo* out) = 0;
  virtual int PadOpen(int index) = 0;  // -1 on failure
  virtual bool PadRead(int id, PadSample* out) = 0;
  virtual void PadClose(int id) = 0;
};

}  // namespace backend
