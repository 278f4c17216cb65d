// sdl_backend.cpp - the SDL back-end's start-up, window and presentation choice; events, pads and presenters live beside it.
#include "sdl_backend.h"

#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diagnostics.h"
#include "sdl_internal.h"
#include "wayland_seat.h"

namespace backend {
namespace {

void SetHints() {
  // Our own handlers turn SIGINT, SIGTERM and SIGHUP into CLOSE_REQUEST and let a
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
  // pads are brought up to date when they are read (see pads.h).
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_SENSORS, "0");
}

// Xlib's descriptor and default depth for an X11 window; -1 elsewhere.
int X11Descriptor(SDL_Window* window, int* depth) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  Display* display = info.info.x11.display;
  if (depth) *depth = DefaultDepth(display, DefaultScreen(display));
  return ConnectionNumber(display);
}

// An environment value as a reason shows it: whole when short, else its
// start and its length, so that the reason stays one readable line.
std::string Shown(const char* value) {
  constexpr size_t MOST = 64;
  size_t length = std::strlen(value);
  if (length <= MOST) return value;
  return std::string(value, MOST) + "... (" + std::to_string(length) + " characters)";
}

// The reason Open gives when SDL's video would not start.
std::string NoDisplayReason(const char* givenX11, const char* givenWayland) {
  std::string sdl = SDL_GetError();
  std::string x11Text = givenX11 ? Shown(givenX11) : "", waylandText = givenWayland ? Shown(givenWayland) : "";
  const char* x11 = givenX11 ? x11Text.c_str() : nullptr;
  const char* wayland = givenWayland ? waylandText.c_str() : nullptr;
  std::string why = "cannot open the display: ";
  if (std::getenv("SDL_VIDEODRIVER"))
    return why + "SDL's video driver " + std::getenv("SDL_VIDEODRIVER") + " did not start (" + sdl + ")";
  bool hasX = x11 && *x11, hasWayland = wayland && *wayland;
  if (hasX && hasWayland)
    return why + "neither the X server at DISPLAY=" + x11 + " nor the Wayland compositor at WAYLAND_DISPLAY=" +
           wayland + " can be reached (" + sdl + ")";
  if (hasX) return why + "the X server at DISPLAY=" + x11 + " cannot be reached or refused the connection (" + sdl + ")";
  return why + "the Wayland compositor at WAYLAND_DISPLAY=" + wayland + " cannot be reached (" + sdl + ")";
}

}  // namespace

SdlBackend::SdlBackend() : impl_(new Impl) { SetHints(); }

SdlBackend::~SdlBackend() {
  impl_->rumble.CloseAll();
  impl_->pads.CloseAll();
  DestroyWindow();
  if (impl_->signalsInstalled) RestoreCloseSignals();
  if (impl_->pads.Up() || impl_->videoUp) SDL_Quit();
}

int SdlBackend::Impl::DisplayHz() {
  if (!videoUp) return 60;
  uint64_t now = MonotonicMicros();
  if (hz > 0 && now - hzAt < 1000000) return hz;
  SDL_DisplayMode mode{};
  int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
  bool known = SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0;
  hz = known ? mode.refresh_rate : 60;
  hzAt = now;
  return hz;
}

bool SdlBackend::Open(std::string* why) {
  Impl& m = *impl_;
  if (m.videoUp) return true;
  SetHints();
  // Left to itself SDL falls back to its invisible offscreen driver when
  // there is no display, and the game would run unseen. Offer only the
  // desktops the environment names; SDL_VIDEODRIVER still chooses any driver.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  bool offersX = x11 && *x11;
  bool offersWayland = wayland && *wayland && (!asked || std::strstr(asked, "wayland"));
  // SDL 2's Wayland start-up crashes on a compositor without a seat (see
  // wayland_seat.h); a desktop always has one, and without one there would
  // be no keyboard to play with anyway.
  if (offersWayland && ProbeWaylandSeat() == WaylandSeat::NONE) {
    if (!offersX || (asked && !std::strstr(asked, "x11"))) {
      if (why)
        *why = "cannot open the display: the Wayland compositor at WAYLAND_DISPLAY=" + Shown(wayland) +
               " offers no seat (no keyboard), which SDL's Wayland video cannot start without";
      return false;
    }
    wayland = nullptr;  // X alone, then
    offersWayland = false;
    if (asked) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  if (!asked) {
    std::string drivers;
    if (offersX) drivers = "x11";
    if (offersWayland) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty()) {
      if (why) *why = "cannot open the display: neither DISPLAY nor WAYLAND_DISPLAY is set";
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  // The game takes keys, never text: spare Xlib reading and compiling the
  // locale's table of compose sequences, the slowest part of its start; a
  // broken one of the user's would even hang it. Wayland's keyboard reads
  // the same variable through xkbcommon, which cannot take /dev/null: a
  // Wayland-only session keeps it as it is.
  if (offersX || !offersWayland) setenv("XCOMPOSEFILE", "/dev/null", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (why) *why = NoDisplayReason(x11, wayland);
    return false;
  }
  m.videoUp = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  m.headless = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);

  std::string note;
  m.renderDriver = ChooseRenderDriver(std::getenv("KORVANE_RENDERER"), &note);
  if (!note.empty()) platform::Diagnostic("%s", note.c_str());
  // SDL's default would put an OpenGL texture behind the window surface,
  // and its software renderer draws into that surface; the X11
  // shared-memory image is far cheaper for a picture drawn on the CPU.
  // Wayland has no such image: there the window surface always needs a renderer.
  bool x11Driver = driver && std::strcmp(driver, "x11") == 0;
  if (x11Driver && (m.renderDriver.empty() || m.renderDriver == "software"))
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

  // A screen depth SDL has no pixel format for (8 or 30 bits, say) has no
  // window surface; find out now whether a renderer can draw there instead.
  SDL_DisplayMode mode{};
  if (!m.headless && SDL_GetDesktopDisplayMode(0, &mode) == 0 &&
      (mode.format == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(mode.format))) {
    m.surfaceUnusable = true;
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    int depth = 0;
    if (probe) X11Descriptor(probe, &depth);
    std::string depthText = depth > 0 ? std::to_string(depth) + "-bit" : "unknown";
    std::string failure = probe ? "" : SDL_GetError();
    bool drawable = false;
    std::string name;
    for (const std::string& tried : {m.renderDriver, std::string()}) {
      if (!probe) break;
      RendererPresenter r;
      if (r.Attach(probe, tried, 60, &failure)) {
        drawable = true;
        name = r.Name();
        m.renderDriver = tried;
        break;
      }
      if (tried.empty()) break;
    }
    if (probe) SDL_DestroyWindow(probe);
    if (!drawable) {
      if (why)
        *why = "cannot open the display: its " + depthText +
               " colour depth is one SDL can draw on neither through the window surface nor through a renderer (" +
               failure + ")";
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      m.videoUp = false;
      return false;
    }
    platform::Diagnostic("the screen's %s colour depth has no window surface; drawing through SDL's %s renderer",
                        depthText.c_str(), name.c_str());
  }

  m.pads.Ensure();  // no controller services is not fatal: the game is keyboard-only then
  SDL_StopTextInput();
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
                      SDL_TEXTINPUT, SDL_TEXTEDITING, SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION,
                      SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION, SDL_JOYBUTTONDOWN,
                      SDL_JOYBUTTONUP, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONDOWN,
                      SDL_CONTROLLERBUTTONUP})
    SDL_EventState(type, SDL_IGNORE);
  if (!m.signalsInstalled) InstallCloseSignals();
  m.signalsInstalled = true;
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
  m.displayNews = true;  // talks to the display, which may answer with events
  if (!m.videoUp || m.window) return false;
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(0, &bounds) != 0) return false;
  m.window = SDL_CreateWindow(title ? title : "", bounds.x, bounds.y, bounds.w, bounds.h,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (!m.window) return false;
  m.shown = false;
  m.displayFd = X11Descriptor(m.window, nullptr);
  std::string why;
  bool drawing = false;
  if (!m.renderDriver.empty() || m.surfaceUnusable) {
    drawing = m.renderer.Attach(m.window, m.renderDriver, m.DisplayHz(), &why);
    if (!drawing && !m.surfaceUnusable)
      platform::Diagnostic("renderer %s unavailable (%s); drawing on the CPU",
                          m.renderDriver.c_str(), why.c_str());
  }
  if (!drawing) drawing = m.surface.Attach(m.window, &why);
  if (!drawing) {
    DestroyWindow();
    return false;
  }
  if (m.modeWidth > 0) {
    m.surface.Prepare(m.modeWidth, m.modeHeight);
    m.renderer.Prepare(m.modeWidth, m.modeHeight);
  }
  return true;
}

void SdlBackend::ShowWindow(bool visible) {
  Impl& m = *impl_;
  m.displayNews = true;  // talks to the display, which may answer with events
  if (!m.window || visible == m.shown) return;
  m.shown = visible;
  if (visible) {
    SDL_ShowWindow(m.window);
    SDL_RaiseWindow(m.window);
    // Without a window manager (a bare X server) nobody hands out the
    // keyboard; take it, as a window raised to the front has it on a desktop.
    if (!m.headless) SDL_SetWindowInputFocus(m.window);
    m.focusAsked = !m.headless;
    m.surface.Exposed();
    m.renderer.Exposed();
  } else {
    SDL_HideWindow(m.window);
  }
}

void SdlBackend::DestroyWindow() {
  Impl& m = *impl_;
  m.renderer.Detach();
  m.surface.Detach();
  if (m.window) SDL_DestroyWindow(m.window);
  m.window = nullptr;
  m.displayFd = -1;
  m.shown = false;
  m.hz = 0;  // the next window may be on another display
}

void SdlBackend::ShowCursor(bool visible) {
  impl_->displayNews = true;  // talks to the display, which may answer with events
  if (impl_->videoUp) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool SdlBackend::IsForeground() {
  Impl& m = *impl_;
  if (!m.window) return false;
  if (m.headless) return m.shown;
  return (SDL_GetWindowFlags(m.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool SdlBackend::SetMode(int width, int height) {
  Impl& m = *impl_;
  if (width <= 0 || height <= 0) return false;
  m.modeWidth = width;
  m.modeHeight = height;
  m.surface.Prepare(width, height);
  m.renderer.Prepare(width, height);
  return true;
}

void SdlBackend::Present(const uint32_t* pixels, int width, int height, int pitch, const Rect* changed,
                         int changedCount) {
  Impl& m = *impl_;
  if (!m.window || !pixels || width <= 0 || height <= 0 || pitch < width) return;
  if (changedCount > 0 && !changed) changedCount = -1;
  if (changedCount != 0) m.displayNews = true;  // Xlib may read events while it sends the picture
  if (m.renderer.Attached())
    m.renderer.Present(pixels, width, height, pitch, changed, changedCount, m.shown);
  else
    m.surface.Present(pixels, width, height, pitch, changed, changedCount);
}

int SdlBackend::RefreshHz() { return impl_->DisplayHz(); }

bool SdlBackend::PresentWaitsForRefresh() {
  return impl_->renderer.Attached() && impl_->renderer.WaitsForRefresh();
}

int SdlBackend::PadCount() { return impl_->pads.Count(); }

bool SdlBackend::PadDescribe(int index, PadInfo* out) { return impl_->pads.Describe(index, out); }

int SdlBackend::PadOpen(int index) { return impl_->pads.Open(index); }

bool SdlBackend::PadRead(int id, PadSample* out) { return impl_->pads.Read(id, out); }

void SdlBackend::PadClose(int id) {
  impl_->rumble.Forget(id);
  impl_->pads.Close(id);
}

int SdlBackend::PadRumble(int id, const PadMotors* motors) {
  return impl_->rumble.Rumble(id, impl_->pads.Joystick(id), motors);
}

bool SdlBackend::PadIdentify(int index, PadIdentity* out) { return impl_->pads.Identify(index, out); }

}  // namespace backend
