// backend.h - what the Win32 layer needs from whatever really drives the machine: the calls every back-end answers, and optional capabilities.
//
// The layer above (user, gdi, ddraw, dinput) talks only to this interface;
// sdl/ drives the real program, web/ the game in a browser, fake/ the tests.
// No SDL, X11 or other system type appears here.
//
// The calls up to PadClose are what every back-end must answer (template/
// is a back-end with a stub for each). The calls after them are optional
// capabilities: each has a default here that means "not supported", so a
// back-end that lacks one compiles unchanged, and the layer treats that
// answer as the device's honest "cannot". What back-ends share (the pad
// table, the key table, placement, rectangle merging, the wait test) is in
// common/; run_game.h starts the game on any of them.
//
// Who calls: the layer, from the game's one thread, and nothing else; no
// call is made from two threads or re-entered. Open comes first: every call
// but NowMicros, WaitUntil and the Pad* calls may assume it succeeded, and
// must do nothing harmful (answer "nothing", "false" or -1) if it did not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace backend {

enum class EventType {
  KEY_DOWN,       // vk, alt, repeat
  KEY_UP,         // vk, alt
  CLOSE_REQUEST,  // the window manager's close button, SIGINT, SIGTERM
};

struct Event {
  EventType type = EventType::KEY_DOWN;
  int vk = 0;           // Windows virtual-key code (the back-end translates)
  bool alt = false;     // an Alt key is held
  bool repeat = false;  // auto-repeat of a held key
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
  bool isGamepad = false;  // its samples follow PadAxis/PadButton
  // This attachment of the device: the same while it stays plugged in,
  // different for every device attached at the same time and for every new
  // plug-in. 0 when the back-end cannot tell.
  uint32_t instance = 0;
};

// One sample. Axes are -32768..32767 (triggers 0..32767 on a gamepad). How
// to read it, as PadAxis/PadButton or by index, PadInfo::isGamepad says.
struct PadSample {
  int numAxes = 0;
  int numButtons = 0;
  int numHats = 0;
  int16_t axes[PAD_MAX_AXES] = {};
  uint8_t buttons[PAD_MAX_BUTTONS] = {};  // 1 = down
  uint8_t hats[PAD_MAX_HATS] = {};        // PadHat bits
};

// Who an attached pad is, as far as the system can tell. Identical pads of
// one model differ only in serial or path, when the system knows either.
struct PadIdentity {
  uint16_t vendorId = 0;   // USB vendor id; 0 when unknown
  uint16_t productId = 0;  // USB product id; 0 when unknown
  char serial[64] = {};    // the device's serial number; "" when unknown
  char path[256] = {};     // the system's path of the device; "" when unknown
};

// What a pad's vibration motors are to do from now on, replacing whatever
// they did: strengths 0..65535 of the heavy low-frequency motor and of the
// light high-frequency one, and of the trigger motors on pads that have
// them, all held for holdMs milliseconds and then off by themselves (so a
// caller that stops stepping never leaves a pad shaking). All zero stops.
struct PadMotors {
  uint16_t low = 0;
  uint16_t high = 0;
  uint16_t leftTrigger = 0;
  uint16_t rightTrigger = 0;
  uint32_t holdMs = 0;
};

// What PadRumble says a pad can do, as bits.
enum PadRumbleCaps {
  PAD_RUMBLE_MOTORS = 1,    // the two motors
  PAD_RUMBLE_TRIGGERS = 2,  // trigger motors as well
};
// One change of one control of a pad, as the device reported it.
enum PadControl { PAD_CONTROL_AXIS, PAD_CONTROL_BUTTON, PAD_CONTROL_HAT };
struct PadChange {
  PadControl control = PAD_CONTROL_BUTTON;
  int index = 0;          // which one, numbered as in PadSample
  int value = 0;          // its new value as PadSample holds it: axis value, 1/0, PadHat bits
  uint64_t micros = 0;    // when, on NowMicros' clock
  bool readTime = false;  // micros is when the back-end read the change, not when it happened
};
// Changes a back-end keeps for one pad between two PadTakeChanges calls.
constexpr int PAD_CHANGES_KEPT = 4096;

// A rectangle of pixels: left and top inside, right and bottom outside.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // --- display and window ---

  // Connects to the display. The layer calls it once, lazily, from the
  // first call that needs it; calling it again after success does nothing
  // and returns true. False, with one line (no newline) in *why when why is
  // not null, when there is no display the game can draw on.
  virtual bool Open(std::string* why) = 0;
  // The desktop's size in pixels; 0 x 0 before Open succeeded.
  virtual void DesktopSize(int* width, int* height) = 0;
  // Creates the one top-level window, hidden, covering the desktop. False
  // when not opened, when the window exists already, or when the system
  // refuses; there is no window then.
  virtual bool CreateWindow(const char* title) = 0;
  // Shows (raising it and asking for the keyboard) or hides the window.
  // Nothing without a window.
  virtual void ShowWindow(bool visible) = 0;
  // Destroys the window if there is one; Present then shows nothing.
  virtual void DestroyWindow() = 0;
  // The mouse pointer over the window.
  virtual void ShowCursor(bool visible) = 0;
  // True while the window is in front and has the keyboard.
  virtual bool IsForeground() = 0;

  // --- events ---

  // Takes the next pending event without blocking. False when there is
  // none; a back-end may also answer false after a bounded number of events
  // with more still pending, so that the caller can draw in between; the
  // rest come at the next calls.
  virtual bool PollEvent(Event* out) = 0;

  // --- pictures ---

  // The size of the pictures Present will hand over from now on (the game's
  // display mode); the back-end scales them to its window, there is no real
  // mode switch, and prepares for that size at once (where the picture
  // lands, its scaling tables or texture), so that the first frame costs no
  // more than the others. False, leaving the mode as it was, for a size
  // that is not positive.
  virtual bool SetMode(int width, int height) = 0;
  // Shows one frame of 0x00RRGGBB pixels, pitch in pixels; the back-end
  // reads them only during the call. changed lists changedCount rectangles
  // (in picture pixels) outside which every pixel is as in the frame
  // presented before; 0 rectangles: the same picture again; changedCount < 0
  // (changed may then be null): unknown, the whole picture is taken. A
  // frame of another size than the last is taken whole. Nothing happens
  // without a window or with a picture that is empty or whose pitch is less
  // than its width.
  virtual void Present(const uint32_t* pixels, int width, int height, int pitch,
                       const Rect* changed, int changedCount) = 0;
  // The display's refresh rate in Hz; 60 when it is not known.
  virtual int RefreshHz() = 0;
  // True when Present itself waits for the next refresh (vsync that was
  // seen to keep the display's own period), so that the caller need not
  // pace frames; false otherwise, and always before Open.
  virtual bool PresentWaitsForRefresh() = 0;

  // --- clock ---

  // A monotonic clock in microseconds; usable before Open.
  virtual uint64_t NowMicros() = 0;
  // Sleeps until that time of the clock; returns at once for a time that has
  // passed. Input does not cut it short; a back-end whose display refreshes
  // on a clock of its own (the browser's animation frames) may end it at a
  // refresh a few milliseconds before the time.
  virtual void WaitUntil(uint64_t micros) = 0;
  // Sleeps until that time of the clock or until a key-down or a close
  // request is pending, whichever comes first, without spinning. True when
  // such input is pending (it stays for PollEvent; so does every other
  // event that arrived), false when the time came. A backlog of events the
  // back-end could not yet look into also answers true.
  virtual bool WaitForInput(uint64_t micros) = 0;

  // --- game controllers (usable before Open) ---

  // How many pads are attached, in the system's order; 0 when the system
  // has no controller services.
  virtual int PadCount() = 0;
  // Describes the pad at that index (0..PadCount()-1). False for an index
  // with no pad; *out is then unchanged.
  virtual bool PadDescribe(int index, PadInfo* out) = 0;
  // Opens the pad at that index and gives its id (0 or more); opening a
  // pad that is open already gives the same id. -1 when there is no such
  // pad or it cannot be opened.
  virtual int PadOpen(int index) = 0;
  // The pad's current state. An open pad keeps its id across an unplug and
  // replug of the same device, and reads no other device in between (the
  // pad table, common/pad_table.h, decides which device is the same): while
  // it is unplugged, and for an id that is not open, the answer is false and
  // *out is unchanged.
  virtual bool PadRead(int id, PadSample* out) = 0;
  // Closes the pad; its id reads false from then on. Nothing for an id that
  // is not open.
  virtual void PadClose(int id) = 0;

  // --- optional capabilities (defaults: not supported) ---
  //
  // A new capability is one virtual call here, with its contract and a body
  // that answers "not supported" (false, -1 or nothing, leaving *out alone),
  // plus its one forwarding line in forwarding.h. A back-end that can do it
  // overrides it in its own files; every other back-end, the template among
  // them, builds unchanged and answers the default. The layer shows the
  // game only what DirectInput itself would say of a device that cannot.
  // Add new calls at the end of this section; the types they need go above
  // the class.

  // The identity of the pad at that index (0..PadCount()-1). False, *out
  // unchanged, when there is no such pad or the back-end cannot tell.
  virtual bool PadIdentify(int index, PadIdentity* out) {
    (void)index, (void)out;
    return false;
  }
  // Vibration of the open pad with that id. With motors null it only asks:
  // the PadRumbleCaps bits of what the pad can do, 0 when it cannot vibrate,
  // is not open or is unplugged. With motors it sets them and answers the
  // same bits, or 0 when the pad took nothing (cannot vibrate, not open,
  // unplugged, or the system refused).
  virtual int PadRumble(int id, const PadMotors* motors) {
    (void)id, (void)motors;
    return 0;
  }
  // The changes of an open pad's controls since the previous call, oldest
  // first: up to max of them into out, and how many; the rest stay for the
  // next call. The first call for a pad starts keeping them and answers 0,
  // so that a pad nobody asks costs nothing. Beyond PAD_CHANGES_KEPT waiting
  // the newest are dropped and *lost is set (it is cleared otherwise). 0 for
  // an id that is not open or is unplugged. -1 when the back-end has no
  // per-change events (its pads give states only).
  virtual int PadTakeChanges(int id, PadChange* out, int max, bool* lost) {
    (void)id, (void)out, (void)max, (void)lost;
    return -1;
  }
  // How late, in microseconds, a timer of the layer may fire so that it
  // shares the wake-up of the frame due after it instead of waking the loop
  // on its own. 0: every timer fires at its own time. A back-end whose
  // wake-ups cost more than the game gains from its timers' precision (a
  // browser, which reads pads once a refresh anyway) answers up to one
  // refresh period, and the game's 10 ms timers then tick once a frame, as
  // they do on Windows, where the game waits for the refresh inside Flip.
  virtual uint64_t TimerSlackMicros() { return 0; }
};

}  // namespace backend
