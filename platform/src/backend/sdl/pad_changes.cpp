// pad_changes.cpp - SDL's joystick and game-controller events as the back-end's pad changes.
#include "pad_changes.h"

#include "sdl_internal.h"

namespace backend {
namespace {

// SDL numbers a game controller's axes and buttons as PadAxis and PadButton do.
static_assert(static_cast<int>(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) == static_cast<int>(PAD_AXIS_TRIGGER_RIGHT), "SDL's axes are PadAxis's");
// Note passes SDL's axis and button numbers on unchanged as a change's index, so a value added or
// moved in one list but not the other would deliver the wrong control. Comparing the last entries
// catches a shift in length, not a swap in the middle.
static_assert(static_cast<int>(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) == static_cast<int>(PAD_BUTTON_DPAD_RIGHT), "SDL's buttons are PadButton's");

// The same event types that Note's switch handles: a kind added there needs an entry here too, or
// SDL may never make the event.
const Uint32 WANTED[] = {SDL_JOYAXISMOTION,        SDL_JOYHATMOTION,         SDL_JOYBUTTONDOWN,
                         SDL_JOYBUTTONUP,          SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONDOWN,
                         SDL_CONTROLLERBUTTONUP};

// Translated bit by bit, so a diagonal keeps both of its directions, and a centred hat gives 0.
uint8_t Hat(Uint8 hat) {
  uint8_t bits = 0;
  if (hat & SDL_HAT_UP) bits |= PAD_HAT_UP;
  if (hat & SDL_HAT_RIGHT) bits |= PAD_HAT_RIGHT;
  if (hat & SDL_HAT_DOWN) bits |= PAD_HAT_DOWN;
  if (hat & SDL_HAT_LEFT) bits |= PAD_HAT_LEFT;
  return bits;
}

}  // namespace

// SDL holds a bare pointer to this object for as long as the watch is installed, so the watch has
// to go before the members do.
SdlPadChanges::~SdlPadChanges() {
  if (installed_) SDL_DelEventWatch(OnEvent, this);
}

void SdlPadChanges::WantEvents() {
  for (Uint32 type : WANTED)
    if (SDL_EventState(type, SDL_QUERY) != SDL_ENABLE) SDL_EventState(type, SDL_ENABLE);
}

// SDL ignores what an event watch returns; the event still goes on to the queue whatever is done
// here.
int SDLCALL SdlPadChanges::OnEvent(void* self, SDL_Event* event) {
  static_cast<SdlPadChanges*>(self)->Note(*event);
  return 0;
}

void SdlPadChanges::Note(const SDL_Event& e) {
  bool controller = false;
  SDL_JoystickID which = -1;
  PadChange c;
  switch (e.type) {
    case SDL_JOYAXISMOTION:
      which = e.jaxis.which;
      c.control = PAD_CONTROL_AXIS;
      c.index = e.jaxis.axis;
      c.value = e.jaxis.value;
      break;
    case SDL_JOYHATMOTION:
      which = e.jhat.which;
      c.control = PAD_CONTROL_HAT;
      c.index = e.jhat.hat;
      c.value = Hat(e.jhat.value);
      break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      which = e.jbutton.which;
      c.control = PAD_CONTROL_BUTTON;
      c.index = e.jbutton.button;
      c.value = e.jbutton.state == SDL_PRESSED ? 1 : 0;
      break;
    case SDL_CONTROLLERAXISMOTION:
      controller = true;
      which = e.caxis.which;
      c.control = PAD_CONTROL_AXIS;
      c.index = e.caxis.axis;
      c.value = e.caxis.value;
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      controller = true;
      which = e.cbutton.which;
      c.control = PAD_CONTROL_BUTTON;
      c.index = e.cbutton.button;
      c.value = e.cbutton.state == SDL_PRESSED ? 1 : 0;
      break;
    default:
      return;
  }
  // The control kind picks the bound, so an index past what a PadSample can hold is dropped
  // instead of queued.
  int limit = c.control == PAD_CONTROL_AXIS ? PAD_MAX_AXES : c.control == PAD_CONTROL_HAT ? PAD_MAX_HATS : PAD_MAX_BUTTONS;
  if (c.index < 0 || c.index >= limit) return;
  // SDL stamps its events in whole milliseconds of its own clock; the
  // event is made as SDL reads the pad, which is now.
  c.micros = MonotonicMicros();
  c.readTime = true;
  // SDL reports a gamepad's movement both as joystick and as controller events under one instance
  // id. Matching the controller flag as well keeps each movement from being queued twice, with two
  // different numberings.
  for (Watched& w : watched_)
    if (w.instance == which && w.controller == controller) w.queue.Push(c);
}

int SdlPadChanges::Take(SdlPads& pads, int id, PadChange* out, int max, bool* lost) {
  // Cleared first, so the returns that never reach a queue report no loss.
  if (lost) *lost = false;
  SDL_JoystickID instance = -1;
  bool controller = false;
  // An unplugged pad gives 0 and keeps its entry; the instance comparison below sorts out what
  // happens when it returns.
  if (!pads.Attachment(id, &instance, &controller)) return 0;
  WantEvents();
  if (!installed_) {
    SDL_AddEventWatch(OnEvent, this);
    installed_ = true;
  }
  for (Watched& w : watched_) {
    if (w.id != id) continue;
    if (w.instance == instance) return w.queue.Take(out, max, lost);
    // Plugged in again: what the old attachment left is of no use.
    w.instance = instance;
    w.controller = controller;
    w.queue.Stop();
    w.queue.Watch();
    return 0;
  }
  // The first Take for an id only starts the watching and gives 0; changes made before it are not
  // reported.
  watched_.push_back(Watched{id, instance, controller, PadChangeQueue()});
  watched_.back().queue.Watch();
  return 0;
}

int SdlBackend::PadTakeChanges(int id, PadChange* out, int max, bool* lost) {
  return impl_->changes.Take(impl_->pads, id, out, max, lost);
}

}  // namespace backend
