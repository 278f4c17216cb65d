// sdl_backend.cpp - the SDL2 back-end: the only code of the game that talks to SDL.
#include "sdl_backend.h"

#include <SDL.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "event_queue.h"
#include "key_map.h"
#include "picture_scaler.h"

namespace backend {
namespace {

volatile sig_atomic_t gCloseSignal = 0;
constexpr uint64_t PUMP_INTERVAL_MICROS = 1000;
// A flood of queued keys is handed out a slice at a time: PollEvent reports
// "nothing more" after this many, so the message loop draws a frame between
// slices instead of working through the whole backlog first.
constexpr int MAX_EVENTS_PER_ROUND = SdlBackend::EVENTS_PER_ROUND;

void OnCloseSignal(int) { gCloseSignal = 1; }

// SDL's game-controller axes and buttons in the order of PadAxis and PadButton.
const SDL_GameControllerAxis PAD_AXES[PAD_AXIS_COUNT] = {
    SDL_CONTROLLER_AXIS_LEFTX,       SDL_CONTROLLER_AXIS_LEFTY,
    SDL_CONTROLLER_AXIS_RIGHTX,      SDL_CONTROLLER_AXIS_RIGHTY,
    SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};
const SDL_GameControllerButton PAD_BUTTONS[PAD_BUTTON_COUNT] = {
    SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,          SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,  SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};

uint8_t HatBits(Uint8 hat) {
  uint8_t bits = 0;
  if (hat & SDL_HAT_UP) bits |= PAD_HAT_UP;
  if (hat & SDL_HAT_RIGHT) bits |= PAD_HAT_RIGHT;
  if (hat & SDL_HAT_DOWN) bits |= PAD_HAT_DOWN;
  if (hat & SDL_HAT_LEFT) bits |= PAD_HAT_LEFT;
  return bits;
}

uint64_t MonotonicMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000 + static_cast<uint64_t>(ts.tv_nsec) / 1000;
}

bool IsXrgb(const SDL_PixelFormat* f) {
  return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u &&
         f->Bmask == 0x000000FFu;
}

struct Pad {
  SDL_JoystickGUID guid{};
  std::string name;
  std::string serial;
  SDL_Joystick* joystick = nullptr;        // null while unplugged
  SDL_GameController* controller = nullptr;  // set when SDL knows it as a gamepad
  SDL_JoystickID instance = -1;
  bool open = false;                       // false once the layer closed it
};

}  // namespace

struct SdlBackend::Impl {
  bool videoUp = false;
  bool padsUp = false;
  bool headless = false;  // dummy/offscreen drivers: no focus exists, a shown window counts as in front
  SDL_Window* window = nullptr;
  bool shown = false;
  int modeWidth = 640, modeHeight = 480;  // what SetMode was told; Present follows its own arguments

  // Window-surface path.
  PictureScaler scaler;
  SDL_Surface* surface = nullptr;  // the window surface the placement was made for
  int surfaceWidth = 0, surfaceHeight = 0, pictureWidth = 0, pictureHeight = 0;
  Placement placement;
  ChangedRows changed;       // only rows that changed are scaled and sent
  uint64_t lastPump = 0;     // when SDL last read the X server and the devices
  bool hinted = false;       // this frame came with the rows that changed
  RowSpan hintRows;
  bool bordersDirty = true;  // the borders need painting black again
  bool fullUpdate = true;    // the whole window must go to the screen, not just the picture
  SDL_Surface* staging = nullptr;  // for a window whose pixels are not 0x00RRGGBB

  // Renderer path (KORVANE_RENDERER).
  std::string rendererName;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0, textureHeight = 0;
  bool vsyncMeasured = false;
  bool presentWaits = false;

  std::vector<Pad> pads;  // index = id

  bool signalsInstalled = false;
  struct sigaction oldInt {}, oldTerm {};
  EventQueue queue;         // translated events waiting for PollEvent
  int handedOut = 0;        // events PollEvent gave since it last said "none"

  void SetHints();
  bool EnsurePads();
  void InstallSignals();
  void RestoreSignals();
  bool OpenDevice(int index, Pad* pad);
  void CloseDevice(Pad* pad);
  void TryReattach(Pad* pad);
  void TryReattachAll();
  bool Translate(const SDL_Event& e, Event* out);
  void TakeFromSdl();
  void MakeRenderer();
  void DropRenderer();
  void PresentSurface(const uint32_t* pixels, int width, int height, int pitch);
  void PresentRenderer(const uint32_t* pixels, int width, int height, int pitch);
  void MeasureVsync(const SDL_Rect& at);
  int DisplayHz();
};

void SdlBackend::Impl::SetHints() {
  // Our own handlers turn SIGINT and SIGTERM into CLOSE_REQUEST and let a
  // second one kill the process, which SDL's would swallow.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The close button already arrives as its window event; an SDL_QUIT after
  // it would report the same close twice.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The layer decides whether a pad may be read in the background (the
  // foreground rule of DirectInput); SDL should keep its state current.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // SDL's poll sentinel is an event put in the queue at each pump; waiting
  // on the queue between frames would find it there and wake at once.
  SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
  // While SDL updates joysticks itself, SDL_WaitEventTimeout cannot block
  // on the display connection: with any joystick attached it polls in 1 ms
  // steps instead, and an idle game wakes a thousand times a second. The
  // pads are brought up to date by PadRead, PadCount and PadOpen instead,
  // which the layer calls on its own 10 ms timer; unplugs and replugs are
  // noticed there too.
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_SENSORS, "0");
}

bool SdlBackend::Impl::EnsurePads() {
  if (padsUp) return true;
  SetHints();
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return false;
  padsUp = true;
  return true;
}

void SdlBackend::Impl::InstallSignals() {
  if (signalsInstalled) return;
  struct sigaction sa {};
  sa.sa_handler = OnCloseSignal;
  sigemptyset(&sa.sa_mask);
  // One signal asks politely; a second one, should the game not close,
  // meets the default action and ends the process.
  sa.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &sa, &oldInt);
  sigaction(SIGTERM, &sa, &oldTerm);
  signalsInstalled = true;
}

void SdlBackend::Impl::RestoreSignals() {
  if (!signalsInstalled) return;
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
  signalsInstalled = false;
}

bool SdlBackend::Impl::OpenDevice(int index, Pad* pad) {
  SDL_GameController* controller = nullptr;
  SDL_Joystick* joystick = nullptr;
  if (SDL_IsGameController(index)) {
    controller = SDL_GameControllerOpen(index);
    if (controller) joystick = SDL_GameControllerGetJoystick(controller);
  }
  if (!joystick) joystick = SDL_JoystickOpen(index);
  if (!joystick) {
    if (controller) SDL_GameControllerClose(controller);
    return false;
  }
  const char* serial = SDL_JoystickGetSerial(joystick);
  std::string newSerial = serial ? serial : "";
  if (!pad->serial.empty() && !newSerial.empty() && newSerial != pad->serial) {
    if (controller)
      SDL_GameControllerClose(controller);
    else
      SDL_JoystickClose(joystick);
    return false;
  }
  const char* name = SDL_JoystickName(joystick);
  pad->guid = SDL_JoystickGetGUID(joystick);
  pad->name = name ? name : "";
  pad->serial = newSerial;
  pad->controller = controller;
  pad->joystick = joystick;
  pad->instance = SDL_JoystickInstanceID(joystick);
  return true;
}

void SdlBackend::Impl::CloseDevice(Pad* pad) {
  if (pad->controller)
    SDL_GameControllerClose(pad->controller);
  else if (pad->joystick)
    SDL_JoystickClose(pad->joystick);
  pad->controller = nullptr;
  pad->joystick = nullptr;
  pad->instance = -1;
}

// An unplugged pad takes the first attached device of its model and name that
// no other pad holds.
void SdlBackend::Impl::TryReattach(Pad* pad) {
  int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(i);
    bool taken = std::any_of(pads.begin(), pads.end(),
                             [&](const Pad& p) { return p.instance == instance; });
    if (taken) continue;
    SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(i);
    if (std::memcmp(guid.data, pad->guid.data, sizeof guid.data) != 0) continue;
    const char* name = SDL_JoystickNameForIndex(i);
    if (pad->name != (name ? name : "")) continue;
    if (OpenDevice(i, pad)) return;
  }
}

void SdlBackend::Impl::TryReattachAll() {
  for (Pad& p : pads)
    if (p.open && !p.joystick) TryReattach(&p);
}

bool SdlBackend::Impl::Translate(const SDL_Event& e, Event* out) {
  *out = Event{};
  switch (e.type) {
    case SDL_QUIT:
      out->type = EventType::CLOSE_REQUEST;
      return true;
    case SDL_WINDOWEVENT:
      if (!window || e.window.windowID != SDL_GetWindowID(window)) return false;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          out->type = EventType::CLOSE_REQUEST;
          return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          out->type = EventType::FOCUS_GAINED;
          return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          out->type = EventType::FOCUS_LOST;
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
          fullUpdate = true;
          return false;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          bordersDirty = fullUpdate = true;
          return false;
        default:
          return false;
      }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int vk = VirtualKeyFromScancode(e.key.keysym.scancode);
      if (vk == 0) return false;
      out->type = e.type == SDL_KEYDOWN ? EventType::KEY_DOWN : EventType::KEY_UP;
      out->vk = vk;
      out->alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      out->repeat = e.type == SDL_KEYDOWN && e.key.repeat != 0;
      return true;
    }
    // A gamepad also sends SDL_CONTROLLERDEVICE*; the joystick events cover every pad once.
    case SDL_JOYDEVICEADDED:
      TryReattachAll();
      out->type = EventType::PAD_ADDED;
      out->pad = e.jdevice.which;
      return true;
    case SDL_JOYDEVICEREMOVED: {
      out->type = EventType::PAD_REMOVED;
      out->pad = -1;
      for (size_t id = 0; id < pads.size(); ++id) {
        if (pads[id].joystick && pads[id].instance == e.jdevice.which) {
          CloseDevice(&pads[id]);
          out->pad = static_cast<int>(id);
        }
      }
      return true;
    }
    default:
      return false;
  }
}

// Moves what SDL has queued into our queue, a bounded number at a time and
// only while there is room; the rest waits in SDL's queue.
void SdlBackend::Impl::TakeFromSdl() {
  SDL_Event batch[32];
  int taken = 0;
  while (taken < MAX_EVENTS_PER_ROUND && !queue.Full()) {
    int room = static_cast<int>(std::min<size_t>(EventQueue::CAPACITY - queue.Size(), 32));
    room = std::min(room, MAX_EVENTS_PER_ROUND - taken);
    int n = SDL_PeepEvents(batch, room, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (n <= 0) return;
    taken += n;
    Event ev;
    for (int i = 0; i < n; ++i)
      if (Translate(batch[i], &ev)) queue.Push(ev);
  }
}

void SdlBackend::Impl::MakeRenderer() {
  if (rendererName.empty() || !window) return;
  std::string driver = rendererName == "gl" ? "opengl" : rendererName;
  if (driver != "gpu") SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver.c_str());
  Uint32 flags = SDL_RENDERER_PRESENTVSYNC | (driver == "gpu" ? SDL_RENDERER_ACCELERATED : 0);
  renderer = SDL_CreateRenderer(window, -1, flags);
  if (!renderer) {
    std::fprintf(stderr, "korvane: renderer '%s' unavailable (%s); drawing on the CPU\n",
                 rendererName.c_str(), SDL_GetError());
    rendererName.clear();
  }
}

void SdlBackend::Impl::DropRenderer() {
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  texture = nullptr;
  renderer = nullptr;
  textureWidth = textureHeight = 0;
  vsyncMeasured = presentWaits = false;
}

int SdlBackend::Impl::DisplayHz() {
  if (!videoUp) return 60;
  SDL_DisplayMode mode{};
  int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0 || mode.refresh_rate <= 0)
    return 60;
  return mode.refresh_rate;
}

void SdlBackend::Impl::PresentSurface(const uint32_t* pixels, int width, int height, int pitch) {
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (!s) return;
  if (s != surface || s->w != surfaceWidth || s->h != surfaceHeight || width != pictureWidth ||
      height != pictureHeight) {
    surface = s;
    surfaceWidth = s->w;
    surfaceHeight = s->h;
    pictureWidth = width;
    pictureHeight = height;
    placement = PlacePicture(width, height, s->w, s->h);
    bordersDirty = fullUpdate = true;
  }
  RowSpan rows;
  if (hinted && !fullUpdate) {
    rows = hintRows;
    changed.Forget();  // its row hashes are stale now: an unhinted frame reports all rows
  } else {
    rows = changed.Update(pixels, width, height, pitch);
  }
  if (bordersDirty) rows = RowSpan{0, height};
  if (rows.Empty() && !fullUpdate) return;  // the screen shows this picture already
  RowSpan covered;
  if (IsXrgb(s->format)) {
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) {
      changed.Forget();  // these rows were not drawn: draw them next time
      fullUpdate = true;
      return;
    }
    scaler.ScaleRows(pixels, width, height, pitch, static_cast<uint32_t*>(s->pixels), s->w, s->h,
                     s->pitch / 4, placement, bordersDirty, rows, &covered);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  } else {
    // Rare: a window in another pixel format. Scale into our own buffer and
    // let SDL convert; all the border and picture work stays the same.
    if (!staging || staging->w != s->w || staging->h != s->h) {
      if (staging) SDL_FreeSurface(staging);
      staging = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_RGB888);
      if (!staging) {
        changed.Forget();
        fullUpdate = true;
        return;
      }
      bordersDirty = true;
      rows = RowSpan{0, height};
    }
    scaler.ScaleRows(pixels, width, height, pitch, static_cast<uint32_t*>(staging->pixels),
                     staging->w, staging->h, staging->pitch / 4, placement, bordersDirty, rows,
                     &covered);
    SDL_BlitSurface(staging, nullptr, s, nullptr);
  }
  bordersDirty = false;
  if (fullUpdate) {
    SDL_UpdateWindowSurface(window);
    fullUpdate = false;
  } else if (!covered.Empty()) {
    SDL_Rect r{placement.x, covered.first, placement.width, covered.last - covered.first};
    SDL_UpdateWindowSurfaceRects(window, &r, 1);
  }
}

// Whether SDL_RenderPresent really waits for the refresh is only known by
// trying: several drivers accept the vsync flag and then return at once.
void SdlBackend::Impl::MeasureVsync(const SDL_Rect& at) {
  vsyncMeasured = true;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_PRESENTVSYNC)) {
    presentWaits = false;
    return;
  }
  const uint64_t period = 1000000 / static_cast<uint64_t>(DisplayHz());
  uint64_t shortest = ~uint64_t{0};
  uint64_t last = 0;
  for (int i = 0; i < 3; ++i) {
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &at);
    SDL_RenderPresent(renderer);
    uint64_t now = MonotonicMicros();
    if (i > 0) shortest = std::min(shortest, now - last);
    last = now;
  }
  presentWaits = shortest >= period / 2;
}

void SdlBackend::Impl::PresentRenderer(const uint32_t* pixels, int width, int height, int pitch) {
  if (!texture || textureWidth != width || textureHeight != height) {
    if (texture) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                width, height);
    if (!texture) return;
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    textureWidth = width;
    textureHeight = height;
  }
  SDL_UpdateTexture(texture, nullptr, pixels, pitch * 4);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer, &outW, &outH);
  Placement p = PlacePicture(width, height, outW, outH);
  SDL_Rect at{p.x, p.y, p.width, p.height};
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  if (!vsyncMeasured && shown) {
    MeasureVsync(at);
    return;
  }
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, &at);
  SDL_RenderPresent(renderer);
}

SdlBackend::SdlBackend() : impl_(new Impl) {}

SdlBackend::~SdlBackend() {
  for (Pad& p : impl_->pads) impl_->CloseDevice(&p);
  DestroyWindow();
  impl_->RestoreSignals();
  if (impl_->padsUp || impl_->videoUp) SDL_Quit();
}

bool SdlBackend::Open(std::string* why) {
  Impl& m = *impl_;
  if (m.videoUp) return true;
  const char* renderer = std::getenv("KORVANE_RENDERER");
  m.rendererName = renderer && std::strcmp(renderer, "surface") != 0 ? renderer : "";
  m.SetHints();
  // SDL's own default would put an OpenGL texture behind the window surface;
  // the X11 shared-memory image is far cheaper for a CPU-drawn picture.
  if (m.rendererName.empty()) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Left to itself SDL falls back to its invisible offscreen driver when
  // there is no display, and the game would run unseen. Offer only the
  // desktops the environment names; SDL_VIDEODRIVER still chooses any driver.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!std::getenv("SDL_VIDEODRIVER")) {
    std::string drivers;
    if (x11 && *x11) drivers = "x11";
    if (wayland && *wayland) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty()) {
      if (why) *why = "cannot open the display: neither DISPLAY nor WAYLAND_DISPLAY is set";
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  // The game takes keys, never text: spare Xlib reading and compiling the
  // locale's table of compose sequences, the slowest part of its start.
  setenv("XCOMPOSEFILE", "/dev/null", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (why) {
      *why = std::string("cannot open the display: ") + SDL_GetError();
      if (x11 && *x11) *why += std::string(" (DISPLAY=") + x11 + ")";
    }
    return false;
  }
  m.videoUp = true;
  m.EnsurePads();  // no controller services is not fatal: the game is keyboard-only then
  const char* driver = SDL_GetCurrentVideoDriver();
  m.headless = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
  SDL_StopTextInput();
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
                      SDL_TEXTINPUT, SDL_TEXTEDITING, SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION,
                      SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION, SDL_JOYBUTTONDOWN,
                      SDL_JOYBUTTONUP, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONDOWN,
                      SDL_CONTROLLERBUTTONUP})
    SDL_EventState(type, SDL_IGNORE);
  gCloseSignal = 0;
  m.InstallSignals();
  return true;
}

void SdlBackend::DesktopSize(int* width, int* height) {
  SDL_DisplayMode mode{};
  if (!impl_->videoUp || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    *width = *height = 0;
    return;
  }
  *width = mode.w;
  *height = mode.h;
}

bool SdlBackend::CreateWindow(const char* title) {
  Impl& m = *impl_;
  if (!m.videoUp || m.window) return false;
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(0, &bounds) != 0) return false;
  m.window = SDL_CreateWindow(title ? title : "", bounds.x, bounds.y, bounds.w, bounds.h,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (!m.window) return false;
  m.shown = false;
  m.surface = nullptr;
  m.bordersDirty = m.fullUpdate = true;
  m.MakeRenderer();
  return true;
}

void SdlBackend::ShowWindow(bool visible) {
  Impl& m = *impl_;
  if (!m.window || visible == m.shown) return;
  m.shown = visible;
  if (visible) {
    SDL_ShowWindow(m.window);
    SDL_RaiseWindow(m.window);
    // Without a window manager (a bare X server) nobody hands out the
    // keyboard; take it, as a window raised to the front has it on a desktop.
    if (!m.headless) SDL_SetWindowInputFocus(m.window);
    m.fullUpdate = true;
  } else {
    SDL_HideWindow(m.window);
  }
  if (m.headless) {
    Event e;
    e.type = visible ? EventType::FOCUS_GAINED : EventType::FOCUS_LOST;
    m.queue.Push(e);
  }
}

void SdlBackend::DestroyWindow() {
  Impl& m = *impl_;
  m.DropRenderer();
  if (m.staging) SDL_FreeSurface(m.staging);
  m.staging = nullptr;
  if (m.window) SDL_DestroyWindow(m.window);
  m.window = nullptr;
  m.surface = nullptr;
  m.shown = false;
}

void SdlBackend::ShowCursor(bool visible) {
  if (impl_->videoUp) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool SdlBackend::IsForeground() {
  Impl& m = *impl_;
  if (!m.window) return false;
  if (m.headless) return m.shown;
  return (SDL_GetWindowFlags(m.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool SdlBackend::PollEvent(Event* out) {
  Impl& m = *impl_;
  if (gCloseSignal) {
    gCloseSignal = 0;
    *out = Event{};
    out->type = EventType::CLOSE_REQUEST;
    return true;
  }
  if (m.handedOut >= MAX_EVENTS_PER_ROUND) {
    m.handedOut = 0;
    return false;
  }
  if (m.queue.Empty() && (m.videoUp || m.padsUp)) {
    // Asking the X server and the devices costs system calls; the message
    // loop asks many times a frame, the answer is fresh enough for a
    // millisecond (and a wait for the refresh wakes at once for input).
    uint64_t now = MonotonicMicros();
    if (now - m.lastPump >= PUMP_INTERVAL_MICROS) {
      SDL_PumpEvents();
      m.lastPump = now;
    }
    m.TakeFromSdl();
  }
  if (!m.queue.Pop(out)) {
    m.handedOut = 0;
    return false;
  }
  ++m.handedOut;
  return true;
}

bool SdlBackend::SetMode(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  impl_->modeWidth = width;
  impl_->modeHeight = height;
  return true;
}

void SdlBackend::Present(const uint32_t* pixels, int width, int height, int pitch, const Rect* changed,
                         int changedCount) {
  Impl& m = *impl_;
  if (!m.window || !pixels || width <= 0 || height <= 0 || pitch < width) return;
  if (m.renderer) {
    m.PresentRenderer(pixels, width, height, pitch);
    return;
  }
  // The caller's account of what changed saves reading the whole frame.
  m.hinted = changedCount >= 0;
  m.hintRows = RowSpan{};
  for (int i = 0; i < changedCount; ++i) {
    int top = std::max(changed[i].top, 0), bottom = std::min(changed[i].bottom, height);
    if (top >= bottom) continue;
    if (m.hintRows.Empty()) m.hintRows = RowSpan{top, bottom};
    m.hintRows.first = std::min(m.hintRows.first, top);
    m.hintRows.last = std::max(m.hintRows.last, bottom);
  }
  m.PresentSurface(pixels, width, height, pitch);
}

int SdlBackend::RefreshHz() { return impl_->DisplayHz(); }

bool SdlBackend::PresentWaitsForRefresh() { return impl_->renderer && impl_->presentWaits; }

uint64_t SdlBackend::NowMicros() { return MonotonicMicros(); }

void SdlBackend::WaitUntil(uint64_t micros) {
  timespec until{};
  until.tv_sec = static_cast<time_t>(micros / 1000000);
  until.tv_nsec = static_cast<long>(micros % 1000000) * 1000;
  // A signal cuts the sleep short; sleep again for what is left.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

bool SdlBackend::WaitForInput(uint64_t micros) {
  Impl& m = *impl_;
  if (!m.videoUp) {
    WaitUntil(micros);
    return false;
  }
  for (;;) {
    // A full queue is a backlog of input the loop has yet to take.
    if (gCloseSignal || m.queue.HoldsWakingInput() || m.queue.Full()) return true;
    uint64_t now = MonotonicMicros();
    if (now >= micros) return false;
    uint64_t left = micros - now;
    // SDL waits in whole milliseconds; the last stretch is slept exactly.
    if (left < 1500) {
      WaitUntil(micros);
      return false;
    }
    // Whatever wakes the wait is taken off SDL's queue, so that the next
    // wait does not wake at once for an event that is not input;
    // PollEvent hands it out later.
    SDL_Event e;
    bool woken = SDL_WaitEventTimeout(&e, static_cast<int>((left - 500) / 1000)) != 0;
    m.lastPump = MonotonicMicros();
    if (!woken) continue;
    Event ev;
    if (m.Translate(e, &ev)) m.queue.Push(ev);
    m.TakeFromSdl();
  }
}

int SdlBackend::PadCount() {
  if (!impl_->EnsurePads()) return 0;
  SDL_JoystickUpdate();  // lets SDL notice devices plugged in or out since the last look
  return std::max(SDL_NumJoysticks(), 0);
}

bool SdlBackend::PadDescribe(int index, PadInfo* out) {
  if (!impl_->EnsurePads() || index < 0 || index >= SDL_NumJoysticks()) return false;
  *out = PadInfo{};
  const char* name = SDL_JoystickNameForIndex(index);
  std::snprintf(out->name, sizeof out->name, "%s", name ? name : "");
  SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
  static_assert(sizeof guid.data == sizeof out->guid, "a GUID is 16 bytes");
  std::memcpy(out->guid, guid.data, sizeof out->guid);
  out->isGamepad = SDL_IsGameController(index) == SDL_TRUE;
  return true;
}

int SdlBackend::PadOpen(int index) {
  Impl& m = *impl_;
  if (!m.EnsurePads() || index < 0 || index >= SDL_NumJoysticks()) return -1;
  SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
  for (size_t id = 0; id < m.pads.size(); ++id)
    if (m.pads[id].open && m.pads[id].joystick && m.pads[id].instance == instance)
      return static_cast<int>(id);
  Pad pad;
  if (!m.OpenDevice(index, &pad)) return -1;
  pad.open = true;
  m.pads.push_back(pad);
  return static_cast<int>(m.pads.size()) - 1;
}

bool SdlBackend::PadRead(int id, PadSample* out) {
  Impl& m = *impl_;
  if (id < 0 || id >= static_cast<int>(m.pads.size())) return false;
  Pad& pad = m.pads[static_cast<size_t>(id)];
  if (!pad.open) return false;
  // Reading SDL's joystick state is only as fresh as its last update; the
  // game polls on its own timer, not after each event pump.
  SDL_JoystickUpdate();
  // An unplug may not have reached PollEvent yet; let go of the dead handle
  // here so that a device plugged back in can be taken at once.
  if (pad.joystick && !SDL_JoystickGetAttached(pad.joystick)) m.CloseDevice(&pad);
  if (!pad.joystick) m.TryReattach(&pad);
  if (!pad.joystick) return false;
  *out = PadSample{};
  if (pad.controller) {
    out->isGamepad = true;
    out->numAxes = PAD_AXIS_COUNT;
    out->numButtons = PAD_BUTTON_COUNT;
    for (int a = 0; a < PAD_AXIS_COUNT; ++a)
      out->axes[a] = SDL_GameControllerGetAxis(pad.controller, PAD_AXES[a]);
    for (int b = 0; b < PAD_BUTTON_COUNT; ++b)
      out->buttons[b] = SDL_GameControllerGetButton(pad.controller, PAD_BUTTONS[b]) ? 1 : 0;
    return true;
  }
  out->numAxes = std::clamp(SDL_JoystickNumAxes(pad.joystick), 0, PAD_MAX_AXES);
  out->numButtons = std::clamp(SDL_JoystickNumButtons(pad.joystick), 0, PAD_MAX_BUTTONS);
  out->numHats = std::clamp(SDL_JoystickNumHats(pad.joystick), 0, PAD_MAX_HATS);
  for (int a = 0; a < out->numAxes; ++a) out->axes[a] = SDL_JoystickGetAxis(pad.joystick, a);
  for (int b = 0; b < out->numButtons; ++b)
    out->buttons[b] = SDL_JoystickGetButton(pad.joystick, b) ? 1 : 0;
  for (int h = 0; h < out->numHats; ++h) out->hats[h] = HatBits(SDL_JoystickGetHat(pad.joystick, h));
  return true;
}

void SdlBackend::PadClose(int id) {
  Impl& m = *impl_;
  if (id < 0 || id >= static_cast<int>(m.pads.size())) return;
  m.CloseDevice(&m.pads[static_cast<size_t>(id)]);
  m.pads[static_cast<size_t>(id)].open = false;
}

}  // namespace backend
