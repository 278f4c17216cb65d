// sdl_internal.h - what the SDL back-end's files share: its state, the close signals and the clock.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "event_queue.h"
#include "pad_changes.h"
#include "pads.h"
#include "renderer_presenter.h"
#include "rumble.h"
#include "sdl_backend.h"
#include "sdl_signals.h"
#include "surface_presenter.h"

namespace backend {

struct SdlBackend::Impl {
  bool videoUp = false;
  bool headless = false;  // dummy/offscreen drivers: no focus exists, a shown window counts as in front
  SDL_Window* window = nullptr;
  bool shown = false;
  bool focusAsked = false;  // shown and asked for the keyboard; asked again once it is on screen
  int modeWidth = 0, modeHeight = 0;  // what SetMode was told, prepared for at window creation

  // How pictures reach the window: the renderer when renderDriver is set or
  // the screen has no usable window surface, else the window surface.
  std::string renderDriver;       // as ChooseRenderDriver gives it
  bool surfaceUnusable = false;   // the screen's depth has no window surface SDL can draw into
  SurfacePresenter surface;
  RendererPresenter renderer;

  EventQueue queue;        // translated events waiting for PollEvent
  int handedOut = 0;       // events PollEvent gave since it last said "none"
  uint64_t lastPump = 0;   // when SDL last read the display
  int displayFd = -1;      // the X server connection, waited on directly; -1: SDL waits
  // Something may have arrived from the display that SDL has not looked at:
  // a presented frame (Xlib may read events while it waits for a reply),
  // or the connection was readable. Only then is SDL asked to pump.
  bool displayNews = true;
  uint64_t quietAt = 0;  // when the connection was last seen to hold nothing

  // Whether pumping SDL can bring anything new (see displayNews); asks the
  // connection without waiting when nothing says so.
  bool DisplayHasNews();
  // SDL_PumpEvents, and what it brings into `queue`.
  void Pump();

  SdlPads pads;
  SdlRumble rumble;
  SdlPadChanges changes;  // after pads: it goes first
  bool signalsInstalled = false;

  // Turns one SDL event into ours; false for those the layer does not see
  // (they may still update the presenters or the pads).
  bool Translate(const SDL_Event& e, Event* out);
  // Moves what SDL has queued into `queue` while there is room.
  void TakeFromSdl();
  // The refresh rate of the display the window is on. Asked of SDL at most
  // once a second: finding the window's display costs more than the rest of
  // an unchanged frame, and a flip asks for it every frame.
  int DisplayHz();
  int hz = 0;
  uint64_t hzAt = 0;
};

// CLOCK_MONOTONIC in microseconds.
uint64_t MonotonicMicros();


}  // namespace backend
