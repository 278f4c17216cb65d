// web_backend.h - the back-end of the game in a web page: one canvas, the browser's keyboard, clock and gamepads.
#pragma once

#include <memory>
#include <string>

#include "backend/backend.h"

namespace backend {

// One per page, over Emscripten's HTML5 interface. The picture goes to the
// page's canvas (#screen) at its own size; the page shows it enlarged by the
// largest whole factor that fits the browser window, black around it.
// Every wait hands control back to the browser (Asyncify) until a browser
// timer or a key-down, so the page stays responsive while the game's loop
// runs; only while a new picture waits to be painted does a wait also end
// at the browser's next animation frame.
class WebBackend : public Backend {
 public:
  WebBackend();
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  // Listens to the page's keyboard, focus, visibility and size events.
  // Calling it again after success does nothing and returns true.
  // False, with a reason, only when the page has no #screen canvas.
  bool Open(std::string* why) override;
  // The browser window's inner size in device pixels.
  void DesktopSize(int* width, int* height) override;
  // Titles the page. False when not opened or when a window exists already.
  bool CreateWindow(const char* title) override;
  void ShowWindow(bool visible) override;
  void DestroyWindow() override;
  // Over the canvas only.
  void ShowCursor(bool visible) override;
  // True while the window is shown and the page is visible and has the keyboard.
  bool IsForeground() override;
  // Also yields to the browser when the game has not waited for a while, so
  // that a loop that never presents cannot freeze the page.
  bool PollEvent(Event* out) override;
  // Sizes the canvas and the picture buffer at once (after Open).
  bool SetMode(int width, int height) override;
  // Sends the rows that changed to the canvas; a frame that repeats the last
  // sends nothing. Two pictures without a wait between them yield to the
  // browser first, so that each is painted.
  void Present(const uint32_t* pixels, int width, int height, int pitch, const Rect* changed,
               int changedCount) override;
  // Browsers do not tell their refresh rate: 60.
  int RefreshHz() override;
  bool PresentWaitsForRefresh() override;
  // performance.now(), from the page's start.
  uint64_t NowMicros() override;
  // Yields to the browser until the time has come.
  void WaitUntil(uint64_t micros) override;
  // The same, cut short by a key-down; while a picture waits to be painted,
  // an animation frame at most a few milliseconds before the time also ends
  // it (false), as it is the refresh the time stands for.
  bool WaitForInput(uint64_t micros) override;
  // Pads from the Gamepad API, in the order of their slots; none when the
  // browser has no Gamepad API or the page may not use it. Usable before Open.
  int PadCount() override;
  // name is the browser's id string; a pad with the "standard" mapping is a gamepad.
  bool PadDescribe(int index, PadInfo* out) override;
  // Opening a pad that is open already gives the same id.
  int PadOpen(int index) override;
  // False while the pad is unplugged and when the browser's call fails; a
  // pad plugged back in is read again, as the pad table (common/) decides.
  bool PadRead(int id, PadSample* out) override;
  void PadClose(int id) override;
  // The pad's vibrationActuator (see rumble.h).
  int PadRumble(int id, const PadMotors* motors) override;
  // One refresh period: a wake-up of the page costs the browser more than a
  // 10 ms timer gains here (web_waits.cpp).
  uint64_t TimerSlackMicros() override;

  // Tells the page that the game's WinMain returned with this code and stops
  // listening to the page's events.
  void GameEnded(int exitCode);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace backend
