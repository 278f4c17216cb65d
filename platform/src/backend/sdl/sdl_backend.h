// sdl_backend.h - the back-end of the real program: SDL2 window, keyboard, clock and game controllers.
#pragma once

#include <memory>
#include <string>

#include "backend/backend.h"

namespace backend {

// One per process. The window shows the game's picture scaled by whole
// factors with black borders. By default it is drawn on the CPU into SDL's
// window surface (X11 shared memory); KORVANE_RENDERER=<SDL render driver>
// (for instance opengl, opengles2, software) or =gpu (SDL's first choice)
// draws through an SDL renderer with vsync instead.
class SdlBackend : public Backend {
 public:
  // PollEvent hands out at most this many events before it reports none
  // left, even when more are waiting: a backlog of input cannot keep the
  // message loop from drawing.
  static constexpr int EVENTS_PER_ROUND = 256;

  SdlBackend();
  // Closes pads and the window and shuts SDL down.
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Starts SDL's video and controller services and installs the SIGINT and
  // SIGTERM handlers (the first of each becomes CLOSE_REQUEST, a second one
  // acts as the system's default). Calling it again after success does
  // nothing and returns true. False, with "cannot open the display: <why>",
  // when there is no display.
  bool Open(std::string* why) override;
  void DesktopSize(int* width, int* height) override;
  // A borderless window at the desktop's origin and size, hidden. False when
  // not opened, when one exists already, or when SDL refuses.
  bool CreateWindow(const char* title) override;
  // Showing also raises it and asks for the keyboard.
  void ShowWindow(bool visible) override;
  void DestroyWindow() override;
  void ShowCursor(bool visible) override;
  bool IsForeground() override;
  // Also notes unplugged and returning controllers: an open pad whose device
  // comes back (same GUID and name) is reopened under its old id.
  bool PollEvent(Event* out) override;
  bool SetMode(int width, int height) override;
  // Allocates on the first frame and when a size changes, never otherwise.
  void Present(const uint32_t* pixels, int width, int height, int pitch, const Rect* changed = nullptr,
               int changedCount = -1) override;
  int RefreshHz() override;
  // True only on the renderer path, when presenting was measured to wait.
  bool PresentWaitsForRefresh() override;
  // CLOCK_MONOTONIC; usable before Open.
  uint64_t NowMicros() override;
  // Sleeps (absolute clock_nanosleep) until the time; returns at once for a
  // time already past.
  void WaitUntil(uint64_t micros) override;
  // Waits on SDL's event queue; events that are not input are kept for PollEvent.
  bool WaitForInput(uint64_t micros) override;
  // Usable before Open: they start SDL's controller services on their own.
  int PadCount() override;
  bool PadDescribe(int index, PadInfo* out) override;
  // Opening a device that is open already gives the same id.
  int PadOpen(int index) override;
  // Refreshes SDL's controller state first. False while the device is unplugged.
  bool PadRead(int id, PadSample* out) override;
  void PadClose(int id) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace backend
