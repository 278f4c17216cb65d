// web_present.cpp - the game's pictures on the page's canvas, enlarged by a whole factor.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "backend/common/placement.h"
#include "web_internal.h"
#include "web_script.h"

namespace backend {
namespace {

constexpr char CANVAS[] = "#screen";
constexpr int WEB_REFRESH_HZ = 60;
// A refresh and a little: the longest wait for the next animation frame.
constexpr double FRAME_WAIT_MS = 1000.0 / WEB_REFRESH_HZ + 1.0;
// Frames the game presented, new or repeated, for the page's measurements.
uint64_t gPresents = 0;

}  // namespace

WebBackend::Impl* WebBackend::Impl::fitted = nullptr;

void WebBackend::Impl::Refit() {
  if (fitted) fitted->Layout();
}

EM_BOOL WebBackend::Impl::OnResize(int, const EmscriptenUiEvent*, void* user) {
  static_cast<Impl*>(user)->Layout();
  return EM_FALSE;
}

EM_BOOL WebBackend::Impl::OnFullscreen(int, const EmscriptenFullscreenChangeEvent*, void* user) {
  static_cast<Impl*>(user)->Layout();
  return EM_FALSE;
}

// The canvas keeps the picture's own size; its size on the page is the
// largest whole enlargement that fits, in device pixels, so that every
// picture pixel becomes the same square of screen pixels.
void WebBackend::Impl::Layout() {
  int width = pictureWidth > 0 ? pictureWidth : modeWidth;
  int height = pictureHeight > 0 ? pictureHeight : modeHeight;
  Placement at = PlacePicture(width, height, script::ViewportWidth(), script::ViewportHeight());
  if (at.width <= 0 || at.height <= 0) return;
  double ratio = emscripten_get_device_pixel_ratio();
  layoutRatio = ratio;
  if (!(ratio > 0)) ratio = 1;
  emscripten_set_element_css_size(CANVAS, at.width / ratio, at.height / ratio);
}

// The canvas and the picture buffer for pictures of this size, so that a
// frame of the size set allocates nothing.
void WebBackend::Impl::PrepareSize(int width, int height) {
  if (width == pictureWidth && height == pictureHeight) return;
  pictureWidth = width;
  pictureHeight = height;
  rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  emscripten_set_canvas_element_size(CANVAS, width, height);
  Layout();
  wholePicture = true;
}

void WebBackend::Impl::ListenToLayout() {
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, Impl::OnResize);
  emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_FALSE, Impl::OnFullscreen);
  fitted = this;
  script::WatchResolution(Refit);
}

void WebBackend::Impl::StopLayout() {
  if (fitted == this) fitted = nullptr;
  script::StopWatchingResolution();
}

bool WebBackend::SetMode(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  impl_->modeWidth = width;
  impl_->modeHeight = height;
  if (impl_->opened) impl_->PrepareSize(width, height);
  return true;
}

void WebBackend::Present(const uint32_t* pixels, int width, int height, int pitch, const Rect* changed,
                         int changedCount) {
  Impl& m = *impl_;
  if (!m.windowMade || !pixels || width <= 0 || height <= 0 || pitch < width) return;
  ++gPresents;
  m.PrepareSize(width, height);
  // Only the rows the caller says changed go to the canvas; without its
  // account, all of them.
  int first = 0, last = height;
  if (changedCount >= 0 && !m.wholePicture) {
    first = height;
    last = 0;
    for (int i = 0; i < changedCount; ++i) {
      int top = std::max(changed[i].top, 0), bottom = std::min(changed[i].bottom, height);
      if (top >= bottom || changed[i].left >= changed[i].right) continue;
      first = std::min(first, top);
      last = std::max(last, bottom);
    }
  }
  // A frame that repeats the last gives the browser nothing to do.
  if (first >= last) return;
  // Not every browser tells a page of a new device-pixel ratio (emulated
  // screens send no media-query change): each new picture looks (the
  // targets alone bring one every 800 ms).
  if (emscripten_get_device_pixel_ratio() != m.layoutRatio) m.Layout();
  // The browser paints only when it has control: a second picture before a
  // wait would replace the first unseen.
  if (m.presentedSinceYield) m.Yield(FRAME_WAIT_MS);
  for (int y = first; y < last; ++y) {
    const uint32_t* src = pixels + static_cast<size_t>(y) * pitch;
    uint8_t* dst = m.rgba.data() + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x, dst += 4) {
      uint32_t p = src[x];
      dst[0] = static_cast<uint8_t>(p >> 16);
      dst[1] = static_cast<uint8_t>(p >> 8);
      dst[2] = static_cast<uint8_t>(p);
      dst[3] = 0xFF;
    }
  }
  script::PutRows(m.rgba.data(), width, height, first, last);
  m.wholePicture = false;
  m.presentedSinceYield = true;
  m.frameUnseen = true;
}

int WebBackend::RefreshHz() { return WEB_REFRESH_HZ; }

// For the page's measurements: frames the game presented, new or repeated.
extern "C" EMSCRIPTEN_KEEPALIVE double KorvanePresentCount() { return static_cast<double>(gPresents); }

bool WebBackend::PresentWaitsForRefresh() { return false; }

}  // namespace backend
