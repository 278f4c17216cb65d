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
  bool byFrame = script::Yield(std::max(timeoutMs, 0.0));
  lastYield = static_cast<uint64_t>(emscripten_get_now() * 1000.0);
  presentedSinceYield = false;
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

// An animation frame shortly before the time ends the wait as the time
// would, as it does a wait for input: a frame drawn in it shows at that
// refresh, not the one after.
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
