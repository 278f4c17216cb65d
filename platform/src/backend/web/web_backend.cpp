// web_backend.cpp - the Emscripten back-end: canvas, keyboard, focus, gamepads and the refresh wait.
#include "web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "backend/sdl/key_map.h"
#include "backend/sdl/picture_scaler.h"
#include "gamepad_sample.h"
#include "rumble.h"
#include "key_codes.h"

// The little JavaScript the back-end needs beyond Emscripten's HTML5 calls.

// Hands control to the browser until its next animation frame, a key-down
// (korvaneWake), or timeoutMs, whichever comes first. 1 when the animation
// frame came first.
EM_ASYNC_JS(int, KorvaneYield, (double timeoutMs), {
  Module.korvaneYields = (Module.korvaneYields || 0) + 1;
  return await new Promise(function(resolve) {
    var frame = 0, timer = 0;
    function finish(byFrame) {
      if (Module.korvaneWake !== finish) return;
      Module.korvaneWake = null;
      cancelAnimationFrame(frame);
      clearTimeout(timer);
      resolve(byFrame === true ? 1 : 0);
    }
    Module.korvaneWake = finish;
    frame = requestAnimationFrame(function() { finish(true); });
    timer = setTimeout(function() { finish(false); }, Math.ceil(timeoutMs));
  });
});

EM_JS(void, KorvaneWake, (), {
  if (Module.korvaneWake) Module.korvaneWake();
});

// Copies rows top..bottom-1 of an RGBA picture in the program's memory onto the canvas.
EM_JS(void, KorvanePutRows, (const uint8_t* rgba, int width, int height, int top, int bottom), {
  var canvas = Module.canvas;
  if (!canvas) return;
  if (!Module.korvaneContext || Module.korvaneContext.canvas !== canvas)
    Module.korvaneContext = canvas.getContext('2d', {alpha: false});
  var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  Module.korvaneContext.putImageData(new ImageData(pixels, width, height), 0, 0, 0, top, width, bottom - top);
  Module.korvaneFrames = (Module.korvaneFrames || 0) + 1;
  if (Module.korvaneFrames === 1) {
    Module.korvaneFirstFrameAt = performance.now();
    if (Module.onKorvaneFirstFrame) Module.onKorvaneFirstFrame();
  }
});

EM_JS(int, KorvaneHasCanvas, (), { return Module.canvas ? 1 : 0; });

EM_JS(int, KorvaneHasFocus, (), { return document.hasFocus() ? 1 : 0; });

EM_JS(int, KorvaneViewportWidth, (), { return Math.round(window.innerWidth * (window.devicePixelRatio || 1)); });

EM_JS(int, KorvaneViewportHeight, (), { return Math.round(window.innerHeight * (window.devicePixelRatio || 1)); });

EM_JS(void, KorvaneShowCanvas, (int visible, int cursor), {
  if (!Module.canvas) return;
  Module.canvas.style.visibility = visible ? 'visible' : 'hidden';
  Module.canvas.style.cursor = cursor ? 'auto' : 'none';
});

EM_JS(void, KorvaneEnded, (int exitCode), {
  if (Module.onKorvaneEnded) Module.onKorvaneEnded(exitCode);
});

namespace backend {
namespace {

constexpr char CANVAS[] = "#screen";
// How early an animation frame may come and still end a wait for input as
// if its time had come: the browser's frames and the layer's own 60 Hz grid
// are not in step, and a frame drawn in the animation frame is shown at that
// refresh, not the one after.
constexpr uint64_t EARLY_FRAME_MICROS = 4000;
// The longest the game may run without handing the browser control.
constexpr uint64_t MAX_BUSY_MICROS = 50000;
constexpr int WEB_REFRESH_HZ = 60;
// A refresh and a little: the longest wait for the next animation frame.
constexpr double FRAME_WAIT_MS = 1000.0 / WEB_REFRESH_HZ + 1.0;

struct Pad {
  std::string id;     // the browser's id string of the device
  long slot = -1;     // its index in navigator.getGamepads(); -1 while unplugged
  bool open = false;  // false once the layer closed it
};

}  // namespace

struct WebBackend::Impl {
  bool opened = false;
  bool windowMade = false;
  bool shown = false;
  bool focused = true;
  bool visible = true;
  bool cursorShown = true;
  std::deque<Event> events;

  int modeWidth = 640, modeHeight = 480;
  int pictureWidth = 0, pictureHeight = 0;
  std::vector<uint8_t> rgba;  // the canvas's picture, 4 bytes a pixel
  bool wholePicture = true;  // the canvas does not show rgba yet

  uint64_t lastYield = 0;
  bool presentedSinceYield = false;

  std::vector<Pad> pads;  // index = id
  EmscriptenGamepadEvent reading{};

  bool Yield(double timeoutMs);
  void Push(const Event& e);
  void Layout();
  void PrepareSize(int width, int height);
  bool Sample();
  bool ReadSlot(long slot);
  long SlotOfDevice(int index);
  bool SlotTaken(long slot, size_t except);

  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user);
  static EM_BOOL OnFocus(int type, const EmscriptenFocusEvent* e, void* user);
  static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* user);
  static EM_BOOL OnResize(int type, const EmscriptenUiEvent* e, void* user);
  static EM_BOOL OnFullscreen(int type, const EmscriptenFullscreenChangeEvent* e, void* user);
};

bool WebBackend::Impl::Yield(double timeoutMs) {
  bool byFrame = KorvaneYield(std::max(timeoutMs, 0.0)) != 0;
  lastYield = static_cast<uint64_t>(emscripten_get_now() * 1000.0);
  presentedSinceYield = false;
  return byFrame;
}

void WebBackend::Impl::Push(const Event& e) {
  events.push_back(e);
  if (e.type == EventType::KEY_DOWN || e.type == EventType::CLOSE_REQUEST) KorvaneWake();
}

// The canvas keeps the picture's own size; its size on the page is the
// largest whole enlargement that fits, in device pixels, so that every
// picture pixel becomes the same square of screen pixels.
void WebBackend::Impl::Layout() {
  int width = pictureWidth > 0 ? pictureWidth : modeWidth;
  int height = pictureHeight > 0 ? pictureHeight : modeHeight;
  Placement at = PlacePicture(width, height, KorvaneViewportWidth(), KorvaneViewportHeight());
  if (at.width <= 0 || at.height <= 0) return;
  double ratio = emscripten_get_device_pixel_ratio();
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

// Pads are looked at afresh at each call: a pad that goes leaves its slot
// empty or to another device, which PadRead notices, so no gamepad events
// are needed. A browser without the Gamepad API has no pads, and the game is
// played from the keyboard.
bool WebBackend::Impl::Sample() {
  return emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS;
}

// Reads one slot of the last sample into `reading`; false for an empty slot.
bool WebBackend::Impl::ReadSlot(long slot) {
  if (slot < 0 || slot > 0x7FFFFFFF) return false;
  return emscripten_get_gamepad_status(static_cast<int>(slot), &reading) == EMSCRIPTEN_RESULT_SUCCESS &&
         reading.connected;
}

// Device indexes count the occupied slots of the last sample, in slot order.
long WebBackend::Impl::SlotOfDevice(int index) {
  if (index < 0) return -1;
  int slots = emscripten_get_num_gamepads();
  for (int s = 0; s < slots; ++s) {
    if (!ReadSlot(s)) continue;
    if (index-- == 0) return s;
  }
  return -1;
}

bool WebBackend::Impl::SlotTaken(long slot, size_t except) {
  for (size_t id = 0; id < pads.size(); ++id)
    if (id != except && pads[id].open && pads[id].slot == slot) return true;
  return false;
}

EM_BOOL WebBackend::Impl::OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  auto* m = static_cast<Impl*>(user);
  int vk = VirtualKeyFromScancode(UsbUsageFromKeyCode(e->code));
  if (vk == 0) return EM_FALSE;
  Event out;
  out.type = type == EMSCRIPTEN_EVENT_KEYDOWN ? EventType::KEY_DOWN : EventType::KEY_UP;
  out.vk = vk;
  out.alt = e->altKey != 0;
  out.repeat = out.type == EventType::KEY_DOWN && e->repeat != 0;
  m->Push(out);
  // The game's keys are the game's (F1 shows its controller page, not the
  // browser's help); the browser keeps its shortcuts with Ctrl or the system
  // key, reload (F5), full screen (F11) and the developer tools (F12).
  constexpr int VK_F5 = 0x74, VK_F11 = 0x7A, VK_F12 = 0x7B;
  bool browserKey = e->ctrlKey || e->metaKey || vk == VK_F5 || vk == VK_F11 || vk == VK_F12;
  return browserKey ? EM_FALSE : EM_TRUE;
}

EM_BOOL WebBackend::Impl::OnFocus(int type, const EmscriptenFocusEvent*, void* user) {
  static_cast<Impl*>(user)->focused = type == EMSCRIPTEN_EVENT_FOCUS;
  return EM_FALSE;
}

EM_BOOL WebBackend::Impl::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  static_cast<Impl*>(user)->visible = !e->hidden;
  return EM_FALSE;
}

EM_BOOL WebBackend::Impl::OnResize(int, const EmscriptenUiEvent*, void* user) {
  static_cast<Impl*>(user)->Layout();
  return EM_FALSE;
}

EM_BOOL WebBackend::Impl::OnFullscreen(int, const EmscriptenFullscreenChangeEvent*, void* user) {
  static_cast<Impl*>(user)->Layout();
  return EM_FALSE;
}

WebBackend::WebBackend() : impl_(new Impl) {}

WebBackend::~WebBackend() {
  if (impl_->opened) emscripten_html5_remove_all_event_listeners();
}

bool WebBackend::Open(std::string* why) {
  Impl& m = *impl_;
  if (m.opened) return true;
  if (!KorvaneHasCanvas()) {
    if (why) *why = "cannot open the display: the page has no canvas for the game";
    return false;
  }
  Impl* self = impl_.get();
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, Impl::OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, Impl::OnKey);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, Impl::OnFocus);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, Impl::OnFocus);
  emscripten_set_visibilitychange_callback(self, EM_FALSE, Impl::OnVisibility);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, Impl::OnResize);
  emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_FALSE,
                                           Impl::OnFullscreen);
  EmscriptenVisibilityChangeEvent visibility{};
  m.visible = emscripten_get_visibility_status(&visibility) != EMSCRIPTEN_RESULT_SUCCESS || !visibility.hidden;
  m.focused = KorvaneHasFocus() != 0;
  m.lastYield = NowMicros();
  m.opened = true;
  return true;
}

void WebBackend::DesktopSize(int* width, int* height) {
  if (!impl_->opened) {
    *width = *height = 0;
    return;
  }
  *width = KorvaneViewportWidth();
  *height = KorvaneViewportHeight();
}

bool WebBackend::CreateWindow(const char* title) {
  Impl& m = *impl_;
  if (!m.opened || m.windowMade) return false;
  m.windowMade = true;
  m.shown = false;
  m.wholePicture = true;
  if (title && *title) emscripten_set_window_title(title);
  KorvaneShowCanvas(0, m.cursorShown);
  m.Layout();
  return true;
}

void WebBackend::ShowWindow(bool visible) {
  Impl& m = *impl_;
  if (!m.windowMade || visible == m.shown) return;
  m.shown = visible;
  KorvaneShowCanvas(visible, m.cursorShown);
}

void WebBackend::DestroyWindow() {
  Impl& m = *impl_;
  if (!m.windowMade) return;
  KorvaneShowCanvas(0, 1);
  m.windowMade = m.shown = false;
}

void WebBackend::ShowCursor(bool visible) {
  Impl& m = *impl_;
  m.cursorShown = visible;
  if (m.opened) KorvaneShowCanvas(m.shown, visible);
}

bool WebBackend::IsForeground() {
  const Impl& m = *impl_;
  return m.windowMade && m.shown && m.focused && m.visible;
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
  // The browser paints only when it has control: a second frame before a
  // wait would replace the first unseen.
  if (m.presentedSinceYield) m.Yield(FRAME_WAIT_MS);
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
  m.presentedSinceYield = true;
  if (first >= last) return;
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
  KorvanePutRows(m.rgba.data(), width, height, first, last);
  m.wholePicture = false;
}

int WebBackend::RefreshHz() { return WEB_REFRESH_HZ; }

bool WebBackend::PresentWaitsForRefresh() { return false; }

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
    for (const Event& e : m.events)
      if (e.type == EventType::KEY_DOWN || e.type == EventType::CLOSE_REQUEST) return true;
    uint64_t now = NowMicros();
    if (now >= micros || (byFrame && now + EARLY_FRAME_MICROS >= micros)) return false;
    byFrame = m.Yield(static_cast<double>(micros - now) / 1000.0);
  }
}

int WebBackend::PadCount() {
  Impl& m = *impl_;
  if (!m.Sample()) return 0;
  int count = 0;
  int slots = emscripten_get_num_gamepads();
  for (int s = 0; s < slots; ++s)
    if (m.ReadSlot(s)) ++count;
  return count;
}

bool WebBackend::PadDescribe(int index, PadInfo* out) {
  Impl& m = *impl_;
  if (!m.Sample() || m.SlotOfDevice(index) < 0) return false;
  *out = PadInfo{};
  std::snprintf(out->name, sizeof out->name, "%s", m.reading.id);
  GuidFromGamepadId(m.reading.id, out->guid);
  out->isGamepad = std::strcmp(m.reading.mapping, "standard") == 0;
  return true;
}

int WebBackend::PadOpen(int index) {
  Impl& m = *impl_;
  if (!m.Sample()) return -1;
  long slot = m.SlotOfDevice(index);
  if (slot < 0) return -1;
  for (size_t id = 0; id < m.pads.size(); ++id)
    if (m.pads[id].open && m.pads[id].slot == slot) return static_cast<int>(id);
  Pad pad;
  pad.id = m.reading.id;
  pad.slot = slot;
  pad.open = true;
  m.pads.push_back(pad);
  return static_cast<int>(m.pads.size()) - 1;
}

bool WebBackend::PadRead(int id, PadSample* out) {
  Impl& m = *impl_;
  if (id < 0 || id >= static_cast<int>(m.pads.size()) || !m.Sample()) return false;
  size_t self = static_cast<size_t>(id);
  Pad& pad = m.pads[self];
  if (!pad.open) return false;
  // A slot that now holds another device, or none, means this one is gone.
  if (pad.slot >= 0 && !(m.ReadSlot(pad.slot) && pad.id == m.reading.id)) pad.slot = -1;
  if (pad.slot < 0) {
    int slots = emscripten_get_num_gamepads();
    for (int s = 0; s < slots && pad.slot < 0; ++s)
      if (!m.SlotTaken(s, self) && m.ReadSlot(s) && pad.id == m.reading.id) pad.slot = s;
    if (pad.slot < 0) return false;
  }
  bool pressed[64];
  int buttons = std::clamp(m.reading.numButtons, 0, 64);
  for (int b = 0; b < buttons; ++b) pressed[b] = m.reading.digitalButton[b] != 0;
  GamepadReading reading;
  reading.standard = std::strcmp(m.reading.mapping, "standard") == 0;
  reading.numAxes = std::clamp(m.reading.numAxes, 0, 64);
  reading.numButtons = buttons;
  reading.axes = m.reading.axis;
  reading.buttonValues = m.reading.analogButton;
  reading.buttonPressed = pressed;
  PadSampleFromGamepad(reading, out);
  return true;
}

void WebBackend::PadClose(int id) {
  Impl& m = *impl_;
  if (id < 0 || id >= static_cast<int>(m.pads.size())) return;
  m.pads[static_cast<size_t>(id)].open = false;
  m.pads[static_cast<size_t>(id)].slot = -1;
}

int WebBackend::PadRumble(int id, const PadMotors* motors) {
  PadSample current;
  if (!PadRead(id, &current)) return 0;  // also finds a pad that moved to another slot
  return WebPadRumble(impl_->pads[static_cast<size_t>(id)].slot, motors);
}

void WebBackend::GameEnded(int exitCode) {
  if (impl_->opened) emscripten_html5_remove_all_event_listeners();
  impl_->opened = false;
  KorvaneEnded(exitCode);
}

}  // namespace backend
