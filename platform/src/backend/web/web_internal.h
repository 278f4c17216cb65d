// web_internal.h - what the web back-end's files share: its state and the page's event handlers.
#pragma once

#include <emscripten/html5.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "web_backend.h"
#include "web_pads.h"

namespace backend {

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
  bool wholePicture = true;   // the canvas does not show rgba yet
  double layoutRatio = 0;     // the device-pixel ratio the canvas was last fitted for

  uint64_t lastYield = 0;
  bool presentedSinceYield = false;

  WebPads pads;

  // waits: hands control to the browser (web_waits.cpp).
  bool Yield(double timeoutMs);
  // keys: queues an event, waking a wait for input (web_keys.cpp).
  void Push(const Event& e);
  bool Key(const char* code, bool down, bool alt, bool ctrl, bool meta, bool repeat);
  void ListenToKeys();
  // presenting: the canvas's size on the page and its picture (web_present.cpp).
  void Layout();
  void PrepareSize(int width, int height);
  void ListenToLayout();
  void StopLayout();

  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user);
  static EM_BOOL OnFocus(int type, const EmscriptenFocusEvent* e, void* user);
  static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* user);
  // The one back-end of the page, whose canvas a change of resolution re-fits.
  static Impl* fitted;
  static void Refit();
  static EM_BOOL OnResize(int type, const EmscriptenUiEvent* e, void* user);
  static EM_BOOL OnFullscreen(int type, const EmscriptenFullscreenChangeEvent* e, void* user);
};

}  // namespace backend
