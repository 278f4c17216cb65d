// web_waits.cpp - the clock and every wait, each handing control back to the browser.
#include <emscripten.h>

#include <algorithm>

#include "backend/common/wait.h"
#include "web_internal.h"
#include "web_script.h"

namespace backend {
namespace {

// How early an animation frame may come and still end a wait for input as
// if its time had come: the browser's frames and the layer's own 60 Hz grid
// are not in step, and a frame drawn in the animation frame is shown at that
// refresh, not the one after.
constexpr uint64_t EARLY_FRAME_MICROS = 4000;
// The longest the game may run without handing the browser control.
constexpr uint64_t MAX_BUSY_MICROS = 50000;

}  // namespace

bool WebBackend::Impl::Yield(double timeoutMs) {
  bool byFrame = script::Yield(std::max(timeoutMs, 0.0), frameUnseen);
  lastYield = static_cast<uint64_t>(emscripten_get_now() * 1000.0);
  presentedSinceYield = false;
  if (byFrame) frameUnseen = false;
  return byFrame;
}

bool WebBackend::PollEvent(Event* out) {
  Impl& m = *impl_;
  if (!m.opened) return false;
  if (NowMicros() - m.lastYield >= MAX_BUSY_MICROS) m.Yield(0);
  if (m.events.empty()) return false;
  *out = m.events.front();
  m.events.pop_front();
  return true;
}

uint64_t WebBackend::NowMicros() { return static_cast<uint64_t>(emscripten_get_now() * 1000.0); }

// Every wake-up of the page is a task for the browser's main thread, which
// costs more than the game's own work in it. The game's 10 ms timers (the pad
// poll) gain nothing from firing between frames here: the browser reads its
// pads once a refresh (Chromium every 16 ms), so a poll between two frames
// reads the same sample again. Each such timer waits for the frame's wake-up
// instead, and the loop wakes once a refresh, as the game does on Windows,
// where it waits inside Flip and its timers come with the frames.
uint64_t WebBackend::TimerSlackMicros() { return 1000000 / static_cast<uint64_t>(RefreshHz()); }

// Waits sleep on a browser timer until their time; only while a picture
// waits to be painted do they also end at the animation frame that paints
// it. Such a frame shortly before the time ends the wait as the time would,
// as it does a wait for input: a frame drawn in it shows at that refresh,
// not the one after.
void WebBackend::WaitUntil(uint64_t micros) {
  for (uint64_t now = NowMicros(); now < micros; now = NowMicros()) {
    bool byFrame = impl_->Yield(static_cast<double>(micros - now) / 1000.0);
    if (byFrame && NowMicros() + EARLY_FRAME_MICROS >= micros) return;
  }
}

bool WebBackend::WaitForInput(uint64_t micros) {
  Impl& m = *impl_;
  for (bool byFrame = false;;) {
    if (std::any_of(m.events.begin(), m.events.end(), EndsWait)) return true;
    uint64_t now = NowMicros();
    if (now >= micros || (byFrame && now + EARLY_FRAME_MICROS >= micros)) return false;
    byFrame = m.Yield(static_cast<double>(micros - now) / 1000.0);
  }
}

}  // namespace backend
