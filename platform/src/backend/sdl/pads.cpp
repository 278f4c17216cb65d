// pads.cpp - SDL joysticks and game controllers as the back-end's pads, over the pad table.
#include "pads.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "mapping_file.h"

namespace backend {
namespace {

// SDL's game-controller axes and buttons in the order of PadAxis and PadButton.
const SDL_GameControllerAxis PAD_AXES[PAD_AXIS_COUNT] = {
    SDL_CONTROLLER_AXIS_LEFTX,       SDL_CONTROLLER_AXIS_LEFTY,
    SDL_CONTROLLER_AXIS_RIGHTX,      SDL_CONTROLLER_AXIS_RIGHTY,
    SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};
// Read stores the state of entry b in buttons[b], so moving an entry swaps buttons without any
// compile error.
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

// Each direction is tested on its own because SDL reports a diagonal as two bits: up and right
// together give PAD_HAT_UP | PAD_HAT_RIGHT, and a centred hat gives 0.
uint8_t HatBits(Uint8 hat) {
  uint8_t bits = 0;
  if (hat & SDL_HAT_UP) bits |= PAD_HAT_UP;
  if (hat & SDL_HAT_RIGHT) bits |= PAD_HAT_RIGHT;
  if (hat & SDL_HAT_DOWN) bits |= PAD_HAT_DOWN;
  if (hat & SDL_HAT_LEFT) bits |= PAD_HAT_LEFT;
  return bits;
}

// SDL's instance ids are never reused within a run; they start at 0, and
// the table's instances start at 1.
uint32_t InstanceAt(int index) { return static_cast<uint32_t>(SDL_JoystickGetDeviceInstanceID(index)) + 1; }

// SDL's device index of the attached device with that instance; -1 when none is.
int IndexOf(uint32_t instance) {
  int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i)
    if (InstanceAt(i) == instance) return i;
  return -1;
}

}  // namespace

bool SdlPads::Ensure() {
  if (up_) return true;
  KeepMappingFileSafe();
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return false;
  up_ = true;
  return true;
}

// Its samples must follow the layout PadDescribe promised for it: a device
// SDL knows as a gamepad opens as one or not at all.
bool SdlPads::OpenHandle(uint32_t instance, Handle* h) {
  int index = IndexOf(instance);
  if (index < 0) return false;
  if (SDL_IsGameController(index)) {
    h->controller = SDL_GameControllerOpen(index);
    h->joystick = h->controller ? SDL_GameControllerGetJoystick(h->controller) : nullptr;
  } else {
    h->joystick = SDL_JoystickOpen(index);
  }
  if (!h->joystick) {
    CloseHandle(h);
    return false;
  }
  h->instance = instance;
  return true;
}

void SdlPads::CloseHandle(Handle* h) {
  if (h->controller)
    SDL_GameControllerClose(h->controller);
  else if (h->joystick)
    SDL_JoystickClose(h->joystick);
  *h = Handle{};
}

void SdlPads::CloseAll() {
  for (Handle& h : handles_) CloseHandle(&h);
  handles_.clear();
  table_ = PadTable{};
}

void SdlPads::Sync() {
  int count = std::max(SDL_NumJoysticks(), 0);
  listed_.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    PadDevice& d = listed_[static_cast<size_t>(i)];
    d.instance = InstanceAt(i);
    SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(i);
    static_assert(sizeof guid.data == sizeof d.guid, "a GUID is 16 bytes");
    std::memcpy(d.guid, guid.data, sizeof d.guid);
    const char* name = SDL_JoystickNameForIndex(i);
    d.name = name ? name : "";
    // SDL tells a serial only of an open device (the table keeps what it
    // learned then), and its paths are device nodes the system hands out
    // again to the next device plugged in: neither says who a device is here.
    d.serial.clear();
    d.path.clear();
  }
  table_.Sync(listed_);
  Settle();
}

void SdlPads::Settle() {
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t id = 0; id < handles_.size() && !changed; ++id) {
      Handle& h = handles_[id];
      uint32_t want = table_.Reading(static_cast<int>(id));
      if (h.instance == want) continue;
      CloseHandle(&h);
      if (want == 0) continue;
      changed = true;  // the table may decide anew below: look at every pad again
      if (!OpenHandle(want, &h)) {
        table_.Refused(static_cast<int>(id));
        continue;
      }
      const char* serial = SDL_JoystickGetSerial(h.joystick);
      table_.Learned(want, serial ? serial : "");
    }
  }
}

void SdlPads::DevicesChanged() {
  if (up_) Sync();
}

int SdlPads::Count() {
  if (!Ensure()) return 0;
  SDL_JoystickUpdate();  // lets SDL notice devices plugged in or out since the last look
  Sync();
  return table_.AttachedCount();
}

bool SdlPads::Describe(int index, PadInfo* out) {
  if (!Ensure() || index < 0 || index >= SDL_NumJoysticks()) return false;
  *out = PadInfo{};
  const char* name = SDL_JoystickNameForIndex(index);
  std::snprintf(out->name, sizeof out->name, "%s", name ? name : "");
  SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
  std::memcpy(out->guid, guid.data, sizeof out->guid);
  out->isGamepad = SDL_IsGameController(index) == SDL_TRUE;
  out->instance = InstanceAt(index);
  return true;
}

bool SdlPads::Identify(int index, PadIdentity* out) {
  if (!Ensure() || index < 0 || index >= SDL_NumJoysticks()) return false;
  *out = PadIdentity{};
  out->vendorId = SDL_JoystickGetDeviceVendor(index);
  out->productId = SDL_JoystickGetDeviceProduct(index);
  const char* path = SDL_JoystickPathForIndex(index);
  std::snprintf(out->path, sizeof out->path, "%s", path ? path : "");
  if (const PadDevice* d = table_.Device(InstanceAt(index)))
    std::snprintf(out->serial, sizeof out->serial, "%s", d->serial.c_str());
  return true;
}

int SdlPads::Open(int index) {
  if (!Ensure() || index < 0 || index >= SDL_NumJoysticks()) return -1;
  Sync();
  uint32_t instance = InstanceAt(index);
  int id = table_.Open(instance);
  if (id < 0) return -1;
  if (static_cast<size_t>(id) >= handles_.size()) handles_.resize(static_cast<size_t>(id) + 1);
  Handle& h = handles_[static_cast<size_t>(id)];
  if (h.instance == instance) return id;
  if (!OpenHandle(instance, &h)) {
    table_.Close(id);
    return -1;
  }
  const char* serial = SDL_JoystickGetSerial(h.joystick);
  table_.Learned(instance, serial ? serial : "");
  return id;
}

bool SdlPads::Read(int id, PadSample* out) {
  if (!table_.IsOpen(id) || static_cast<size_t>(id) >= handles_.size()) return false;
  // SDL's joystick state is only as fresh as its last update, and nothing
  // else updates it.
  SDL_JoystickUpdate();
  // An unplug or a plug-in may not have reached PollEvent yet: the table
  // hears of it here, so that a device plugged back in is read at once.
  const Handle& seen = handles_[static_cast<size_t>(id)];
  if (!seen.joystick || !SDL_JoystickGetAttached(seen.joystick) || SDL_NumJoysticks() != table_.AttachedCount())
    Sync();
  const Handle& h = handles_[static_cast<size_t>(id)];
  if (!h.joystick) return false;
  *out = PadSample{};
  if (h.controller) {
    out->numAxes = PAD_AXIS_COUNT;
    out->numButtons = PAD_BUTTON_COUNT;
    for (int a = 0; a < PAD_AXIS_COUNT; ++a)
      out->axes[a] = SDL_GameControllerGetAxis(h.controller, PAD_AXES[a]);
    for (int b = 0; b < PAD_BUTTON_COUNT; ++b)
      out->buttons[b] = SDL_GameControllerGetButton(h.controller, PAD_BUTTONS[b]) ? 1 : 0;
    return true;
  }
  out->numAxes = std::clamp(SDL_JoystickNumAxes(h.joystick), 0, PAD_MAX_AXES);
  out->numButtons = std::clamp(SDL_JoystickNumButtons(h.joystick), 0, PAD_MAX_BUTTONS);
  out->numHats = std::clamp(SDL_JoystickNumHats(h.joystick), 0, PAD_MAX_HATS);
  for (int a = 0; a < out->numAxes; ++a) out->axes[a] = SDL_JoystickGetAxis(h.joystick, a);
  for (int b = 0; b < out->numButtons; ++b)
    out->buttons[b] = SDL_JoystickGetButton(h.joystick, b) ? 1 : 0;
  for (int hat = 0; hat < out->numHats; ++hat) out->hats[hat] = HatBits(SDL_JoystickGetHat(h.joystick, hat));
  return true;
}

bool SdlPads::Attachment(int id, SDL_JoystickID* instance, bool* controller) const {
  if (!table_.IsOpen(id) || static_cast<size_t>(id) >= handles_.size()) return false;
  const Handle& h = handles_[static_cast<size_t>(id)];
  if (!h.joystick) return false;
  *instance = SDL_JoystickInstanceID(h.joystick);
  *controller = h.controller != nullptr;
  return true;
}

void SdlPads::Close(int id) {
  if (!table_.IsOpen(id)) return;
  if (static_cast<size_t>(id) < handles_.size()) CloseHandle(&handles_[static_cast<size_t>(id)]);
  table_.Close(id);
  Settle();  // its device may be another unplugged pad's own
}

}  // namespace backend
