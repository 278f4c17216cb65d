// pad_changes.h - the SDL back-end's per-change pad events: SDL's joystick and game-controller axis, button and hat events, kept per pad.
#pragma once

#include <SDL.h>

#include <vector>

#include "backend/pad_change_queue.h"
#include "pads.h"

namespace backend {

// Watches SDL's events from the first Take on, and only for the pads asked
// about. SDL makes a pad's events when the pad is updated (SdlPads reads
// update it), so each change carries the time SDL read it, not when it
// happened: readTime is set. A game controller's changes are its
// controller events (numbered as PadAxis and PadButton), a plain
// joystick's its joystick events.
class SdlPadChanges {
 public:
  SdlPadChanges() = default;
  ~SdlPadChanges();
  SdlPadChanges(const SdlPadChanges&) = delete;
  SdlPadChanges& operator=(const SdlPadChanges&) = delete;

  // As Backend::PadTakeChanges.
  int Take(SdlPads& pads, int id, PadChange* out, int max, bool* lost);

 private:
  struct Watched {
    int id;
    SDL_JoystickID instance;
    bool controller;
    PadChangeQueue queue;
  };
  static int SDLCALL OnEvent(void* self, SDL_Event* event);
  void Note(const SDL_Event& e);
  // SDL makes no pad events of the kinds the back-end ignores; these are wanted now.
  static void WantEvents();

  bool installed_ = false;
  std::vector<Watched> watched_;
};

}  // namespace backend
