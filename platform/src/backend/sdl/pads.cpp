// pads.cpp - SDL joysticks and game controllers as the back-end's pads.
#include "pads.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace backend {
namespace {

// SDL's game-controller axes and buttons in the order of PadAxis and PadButton.
const SDL_GameControllerAxis PAD_AXES[PAD_AXIS_COUNT] = {
    SDL_CONTROLLER_AXIS_LEFTX,       SDL_CONTROLLER_AXIS_LEFTY,
    SDL_CONTROLLER_AXIS_RIGHTX,      SDL_CONTROLLER_AXIS_RIGHTY,
    SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};
const SDL_GameControllerButton PAD_BUTTONS[PAD_BUTTON_COUNT] = {
    SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,          SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,  SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};

uint8_t HatBits(Uint8 hat) {
  uint8_t bits = 0;
  if (hat & SDL_HAT_UP) bits |= PAD_HAT_UP;
  if (hat & SDL_HAT_RIGHT) bits |= PAD_HAT_RIGHT;
  if (hat & SDL_HAT_DOWN) bits |= PAD_HAT_DOWN;
  if (hat & SDL_HAT_LEFT) bits |= PAD_HAT_LEFT;
  return bits;
}

}  // namespace

bool SdlPads::Ensure() {
  if (up_) return true;
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return false;
  up_ = true;
  return true;
}

bool SdlPads::OpenDevice(int index, Pad* pad) {
  SDL_GameController* controller = nullptr;
  SDL_Joystick* joystick = nullptr;
  if (SDL_IsGameController(index)) {
    controller = SDL_GameControllerOpen(index);
    if (controller) joystick = SDL_GameControllerGetJoystick(controller);
  }
  if (!joystick) joystick = SDL_JoystickOpen(index);
  if (!joystick) {
    if (controller) SDL_GameControllerClose(controller);
    return false;
  }
  const char* serial = SDL_JoystickGetSerial(joystick);
  std::string newSerial = serial ? serial : "";
  if (!pad->serial.empty() && !newSerial.empty() && newSerial != pad->serial) {
    if (controller)
      SDL_GameControllerClose(controller);
    else
      SDL_JoystickClose(joystick);
    return false;
  }
  const char* name = SDL_JoystickName(joystick);
  pad->guid = SDL_JoystickGetGUID(joystick);
  pad->name = name ? name : "";
  pad->serial = newSerial;
  pad->controller = controller;
  pad->joystick = joystick;
  pad->instance = SDL_JoystickInstanceID(joystick);
  return true;
}

void SdlPads::CloseDevice(Pad* pad) {
  if (pad->controller)
    SDL_GameControllerClose(pad->controller);
  else if (pad->joystick)
    SDL_JoystickClose(pad->joystick);
  pad->controller = nullptr;
  pad->joystick = nullptr;
  pad->instance = -1;
}

void SdlPads::CloseAll() {
  for (Pad& p : pads_) CloseDevice(&p);
}

// An unplugged pad takes the first attached device of its model and name that
// no other pad holds.
void SdlPads::TryReattach(Pad* pad) {
  int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(i);
    bool taken = std::any_of(pads_.begin(), pads_.end(),
                             [&](const Pad& p) { return p.instance == instance; });
    if (taken) continue;
    SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(i);
    if (std::memcmp(guid.data, pad->guid.data, sizeof guid.data) != 0) continue;
    const char* name = SDL_JoystickNameForIndex(i);
    if (pad->name != (name ? name : "")) continue;
    if (OpenDevice(i, pad)) return;
  }
}

void SdlPads::DeviceAdded() {
  for (Pad& p : pads_)
    if (p.open && !p.joystick) TryReattach(&p);
}

void SdlPads::DeviceRemoved(SDL_JoystickID instance) {
  for (Pad& p : pads_)
    if (p.joystick && p.instance == instance) CloseDevice(&p);
}

int SdlPads::Count() {
  if (!Ensure()) return 0;
  SDL_JoystickUpdate();  // lets SDL notice devices plugged in or out since the last look
  return std::max(SDL_NumJoysticks(), 0);
}

bool SdlPads::Describe(int index, PadInfo* out) {
  if (!Ensure() || index < 0 || index >= SDL_NumJoysticks()) return false;
  *out = PadInfo{};
  const char* name = SDL_JoystickNameForIndex(index);
  std::snprintf(out->name, sizeof out->name, "%s", name ? name : "");
  SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
  static_assert(sizeof guid.data == sizeof out->guid, "a GUID is 16 bytes");
  std::memcpy(out->guid, guid.data, sizeof out->guid);
  out->isGamepad = SDL_IsGameController(index) == SDL_TRUE;
  // SDL's instance ids are never reused within a run; they start at 0.
  out->instance = static_cast<uint32_t>(SDL_JoystickGetDeviceInstanceID(index)) + 1;
  return true;
}

int SdlPads::Open(int index) {
  if (!Ensure() || index < 0 || index >= SDL_NumJoysticks()) return -1;
  SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
  for (size_t id = 0; id < pads_.size(); ++id)
    if (pads_[id].open && pads_[id].joystick && pads_[id].instance == instance)
      return static_cast<int>(id);
  Pad pad;
  if (!OpenDevice(index, &pad)) return -1;
  // Its samples must follow the layout PadDescribe promised for it.
  if (SDL_IsGameController(index) && !pad.controller) {
    CloseDevice(&pad);
    return -1;
  }
  pad.open = true;
  pads_.push_back(pad);
  return static_cast<int>(pads_.size()) - 1;
}

bool SdlPads::Read(int id, PadSample* out) {
  if (id < 0 || id >= static_cast<int>(pads_.size())) return false;
  Pad& pad = pads_[static_cast<size_t>(id)];
  if (!pad.open) return false;
  // SDL's joystick state is only as fresh as its last update, and nothing
  // else updates it.
  SDL_JoystickUpdate();
  // An unplug may not have reached PollEvent yet; let go of the dead handle
  // here so that a device plugged back in can be taken at once.
  if (pad.joystick && !SDL_JoystickGetAttached(pad.joystick)) CloseDevice(&pad);
  if (!pad.joystick) TryReattach(&pad);
  if (!pad.joystick) return false;
  *out = PadSample{};
  if (pad.controller) {
    out->numAxes = PAD_AXIS_COUNT;
    out->numButtons = PAD_BUTTON_COUNT;
    for (int a = 0; a < PAD_AXIS_COUNT; ++a)
      out->axes[a] = SDL_GameControllerGetAxis(pad.controller, PAD_AXES[a]);
    for (int b = 0; b < PAD_BUTTON_COUNT; ++b)
      out->buttons[b] = SDL_GameControllerGetButton(pad.controller, PAD_BUTTONS[b]) ? 1 : 0;
    return true;
  }
  out->numAxes = std::clamp(SDL_JoystickNumAxes(pad.joystick), 0, PAD_MAX_AXES);
  out->numButtons = std::clamp(SDL_JoystickNumButtons(pad.joystick), 0, PAD_MAX_BUTTONS);
  out->numHats = std::clamp(SDL_JoystickNumHats(pad.joystick), 0, PAD_MAX_HATS);
  for (int a = 0; a < out->numAxes; ++a) out->axes[a] = SDL_JoystickGetAxis(pad.joystick, a);
  for (int b = 0; b < out->numButtons; ++b)
    out->buttons[b] = SDL_JoystickGetButton(pad.joystick, b) ? 1 : 0;
  for (int h = 0; h < out->numHats; ++h) out->hats[h] = HatBits(SDL_JoystickGetHat(pad.joystick, h));
  return true;
}

bool SdlPads::Attachment(int id, SDL_JoystickID* instance, bool* controller) const {
  if (id < 0 || id >= static_cast<int>(pads_.size())) return false;
  const Pad& pad = pads_[static_cast<size_t>(id)];
  if (!pad.open || !pad.joystick) return false;
  *instance = pad.instance;
  *controller = pad.controller != nullptr;
  return true;
}

void SdlPads::Close(int id) {
  if (id < 0 || id >= static_cast<int>(pads_.size())) return;
  CloseDevice(&pads_[static_cast<size_t>(id)]);
  pads_[static_cast<size_t>(id)].open = false;
}

}  // namespace backend
