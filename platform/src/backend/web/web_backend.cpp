// web_backend.cpp - the Emscripten back-end's start, its one window (the canvas) and its end.
#include "web_backend.h"

#include <emscripten/html5.h>

#include "rumble.h"
#include "web_internal.h"
#include "web_script.h"

namespace backend {

WebBackend::WebBackend() : impl_(new Impl) {}

WebBackend::~WebBackend() {
  // Without a successful Open there is nothing to take down, and after GameEnded, which clears
  // opened, it is already done.
  if (!impl_->opened) return;
  // This removes only listeners set through Emscripten's HTML5 calls; the media-query watch is set
  // in plain JavaScript, so StopLayout ends it. The callbacks hold a pointer to Impl, so both must
  // go before it does.
  emscripten_html5_remove_all_event_listeners();
  impl_->StopLayout();
}

bool WebBackend::Open(std::string* why) {
  Impl& m = *impl_;
  if (m.opened) return true;
  // Tested before anything is registered, so a failed Open leaves no listeners and can be tried
  // again.
  if (!script::HasCanvas()) {
    if (why) *why = "cannot open the display: the page has no canvas for the game";
    return false;
  }
  m.ListenToKeys();
  m.ListenToLayout();
  m.lastYield = NowMicros();
  m.opened = true;
  return true;
}

void WebBackend::DesktopSize(int* width, int* height) {
  if (!impl_->opened) {
    *width = *height = 0;
    return;
  }
  *width = script::ViewportWidth();
  *height = script::ViewportHeight();
}

bool WebBackend::CreateWindow(const char* title) {
  Impl& m = *impl_;
  if (!m.opened || m.windowMade) return false;
  m.windowMade = true;
  m.shown = false;
  // Makes the next Present send all rows, whatever its list of changes says.
  m.wholePicture = true;
  if (title && *title) emscripten_set_window_title(title);
  script::ShowCanvas(false, m.cursorShown);
  m.Layout();
  return true;
}

void WebBackend::ShowWindow(bool visible) {
  Impl& m = *impl_;
  if (!m.windowMade || visible == m.shown) return;
  m.shown = visible;
  script::ShowCanvas(visible, m.cursorShown);
}

void WebBackend::DestroyWindow() {
  Impl& m = *impl_;
  if (!m.windowMade) return;
  // Gives the page its cursor back, while cursorShown keeps the game's wish for the next
  // CreateWindow.
  script::ShowCanvas(false, true);
  m.windowMade = m.shown = false;
}

void WebBackend::ShowCursor(bool visible) {
  Impl& m = *impl_;
  m.cursorShown = visible;
  // Before Open the wish is only remembered; CreateWindow applies it.
  if (m.opened) script::ShowCanvas(m.shown, visible);
}

bool WebBackend::IsForeground() {
  const Impl& m = *impl_;
  return m.windowMade && m.shown && m.focused && m.visible;
}

int WebBackend::PadCount() { return impl_->pads.Count(); }
bool WebBackend::PadDescribe(int index, PadInfo* out) { return impl_->pads.Describe(index, out); }
int WebBackend::PadOpen(int index) { return impl_->pads.Open(index); }
bool WebBackend::PadRead(int id, PadSample* out) { return impl_->pads.Read(id, out); }
void WebBackend::PadClose(int id) { impl_->pads.Close(id); }

int WebBackend::PadRumble(int id, const PadMotors* motors) {
  PadSample current;
  if (!PadRead(id, &current)) return 0;  // also finds a pad that moved to another slot
  // PadRead has just sampled the slots, so SlotOfPad answers from the current look.
  return WebPadRumble(impl_->pads.SlotOfPad(id), motors);
}

void WebBackend::GameEnded(int exitCode) {
  if (impl_->opened) {
    emscripten_html5_remove_all_event_listeners();
    impl_->StopLayout();
  }
  // From here CreateWindow fails, DesktopSize gives 0 by 0 and the destructor has nothing left to
  // do.
  impl_->opened = false;
  script::Ended(exitCode);
}

}  // namespace backend
