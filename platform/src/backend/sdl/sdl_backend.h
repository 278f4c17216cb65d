// sdl_backend.h - the back-end of the real program: SDL2 window, keyboard, clock and game controllers.
#pragma once

#include <memory>
#include <string>

#include "backend/backend.h"

namespace backend {

// One per process. The window shows the game's picture scaled by whole
// factors with black borders. By default it is drawn on the CPU into SDL's
// window surface (X11 shared memory), each changed rectangle sent on its
// own. KORVANE_RENDERER=<SDL render driver> (opengl, opengles2, software,
// ...) or =gpu (SDL's first accelerated choice) draws through an SDL
// renderer instead; =surface, or a name SDL does not know (said once on
// standard error), keeps the window surface. On a screen whose depth has no
// window surface (8 or 30 bits) a renderer is used if one can draw there,
// said once on standard error.
//
// Files: sdl_backend.cpp (start-up, window, the choice of presenter),
// sdl_signals.cpp (SIGINT/SIGTERM), sdl_events.cpp (events and waiting),
// surface_presenter.* and renderer_presenter.* (the two ways of showing a
// picture), pads.* (game controllers), key_map.*, picture_scaler.*.
class SdlBackend : public Backend {
 public:
  // PollEvent hands out at most this many events before it reports none
  // left, even when more are waiting: a backlog of input cannot keep the
  // message loop from drawing.
  static constexpr int EVENTS_PER_ROUND = 256;

  SdlBackend();
  // Closes pads and the window, puts the signal handlers back and shuts
  // SDL down.
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Starts SDL's video and controller services (X11 or Wayland, as DISPLAY
  // and WAYLAND_DISPLAY name them; SDL_VIDEODRIVER overrides), always sets
  // XCOMPOSEFILE=/dev/null (the game composes no text, and a broken compose
  // file would hang Xlib), and installs the SIGINT and SIGTERM handlers: the
  // first of each becomes CLOSE_REQUEST and arms a watchdog that ends the
  // process with exit code 0 about 0.9 s later should it still run (its loop
  // may be stuck in Xlib while the X server does not answer); a second one
  // meets the system's default action. False, with "cannot open the
  // display: <what and why>", when there is no display, it cannot be
  // reached, or its colour depth is one nothing here can draw on.
  bool Open(std::string* why) override;
  void DesktopSize(int* width, int* height) override;
  // A borderless window at the desktop's origin and size, hidden, with its
  // presenter ready. False when not opened, when one exists already, or
  // when SDL refuses.
  bool CreateWindow(const char* title) override;
  // Showing also raises it and asks for the keyboard.
  void ShowWindow(bool visible) override;
  void DestroyWindow() override;
  void ShowCursor(bool visible) override;
  // On SDL's dummy and offscreen drivers, which have no focus, a shown
  // window counts as in front.
  bool IsForeground() override;
  // Reads the display at most once a millisecond. Also notes unplugged and
  // returning controllers: an open pad whose own device comes back (see
  // common/pad_table.h) is reopened under its old id.
  bool PollEvent(Event* out) override;
  bool SetMode(int width, int height) override;
  // Allocates on the first frame and when a size changes, never otherwise.
  // On the window surface only the window pixels of the changed rectangles
  // are scaled and sent, one rectangle each (merged where that sends fewer
  // pixels); on a renderer only they are uploaded.
  void Present(const uint32_t* pixels, int width, int height, int pitch, const Rect* changed,
               int changedCount) override;
  int RefreshHz() override;
  // True only on the renderer path, when presenting was measured to keep
  // the display's period (SDL's simulated vsync does not count).
  bool PresentWaitsForRefresh() override;
  // CLOCK_MONOTONIC; usable before Open.
  uint64_t NowMicros() override;
  // Sleeps (absolute clock_nanosleep) until the time; returns at once for a
  // time already past.
  void WaitUntil(uint64_t micros) override;
  // On X11 waits on the X server's connection itself, to the microsecond;
  // elsewhere in SDL's event wait. Game controllers never wake it: they are
  // read when the layer asks.
  bool WaitForInput(uint64_t micros) override;
  // Usable before Open: they start SDL's controller services on their own.
  // Each brings SDL's view of the devices up to date first.
  int PadCount() override;
  bool PadDescribe(int index, PadInfo* out) override;
  // Opening a device that is open already gives the same id.
  int PadOpen(int index) override;
  // False while the device is unplugged.
  bool PadRead(int id, PadSample* out) override;
  void PadClose(int id) override;
  // Vendor and product ids and SDL's device path; the serial once the pad
  // has been opened (SDL tells it of an open device only).
  bool PadIdentify(int index, PadIdentity* out) override;
  // SDL's rumble or haptic devices (rumble.h).
  int PadRumble(int id, const PadMotors* motors) override;
  int PadTakeChanges(int id, PadChange* out, int max, bool* lost) override;  // pad_changes.cpp

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace backend
