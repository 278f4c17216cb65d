// pad_list.cpp - listing the attached controllers through DirectInput, and opening the next one.
#include "pad_list.h"

#include <cstring>

// Keeps a list of attached game controllers and switches play from one to the next. RefreshPadList
// enumerates into a scratch list, reuses what it already knew of each instance, opens only the new
// ones and then replaces the caller's list. MoveToNextController refreshes first, finds the
// controller in use, and reopens the input on its successor.
PadList padList;

namespace {

BOOL CALLBACK TakeEntry(LPCDIDEVICEINSTANCEA instance, LPVOID reference) {
  auto* fresh = static_cast<PadList*>(reference);
  if (fresh->count >= PAD_LIST_MAX) return DIENUM_STOP;
  PadEntry& e = fresh->entries[fresh->count++];
  std::memset(&e, 0, sizeof(e));
  e.instance = *instance;
  return DIENUM_CONTINUE;
}

// If the device cannot be opened or a query fails, the known flags keep the false that TakeEntry's
// memset gave them.
void Describe(IDirectInput8A* di, PadEntry* e) {
  IDirectInputDevice8A* device = nullptr;
  if (FAILED(di->CreateDevice(e->instance.guidInstance, &device, nullptr)) || !device) return;
  DIPROPDWORD vidPid;
  std::memset(&vidPid, 0, sizeof(vidPid));
  vidPid.diph.dwSize = sizeof(vidPid);
  vidPid.diph.dwHeaderSize = sizeof(DIPROPHEADER);
  vidPid.diph.dwHow = DIPH_DEVICE;
  if (SUCCEEDED(device->GetProperty(DIPROP_VIDPID, &vidPid.diph))) {
    e->vidPidKnown = true;
    // The low word is the vendor and the high word the product: 0x00020001 gives vendor 1, product
    // 2.
    e->vendorId = static_cast<WORD>(vidPid.dwData & 0xFFFF);
    e->productId = static_cast<WORD>(vidPid.dwData >> 16);
  }
  // DirectInput requires the structure's size to be set before GetCapabilities.
  e->caps.dwSize = sizeof(e->caps);
  e->capsKnown = SUCCEEDED(device->GetCapabilities(&e->caps));
  device->Release();
}

bool SameIdentity(const PadEntry& e, const DIDEVICEINSTANCEA& d) {
  return std::strcmp(e.instance.tszProductName, d.tszProductName) == 0 && e.instance.guidProduct == d.guidProduct;
}

}  // namespace

bool RefreshPadList(PadList* list) {
  void* object = nullptr;
  if (FAILED(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A, &object,
                                nullptr))) {
    list->count = 0;
    list->taken = true;
    return false;
  }
  IDirectInput8A* di = static_cast<IDirectInput8A*>(object);
  // Static, so calls must not overlap. Resetting count is enough, since TakeEntry clears each
  // entry it fills.
  static PadList fresh;
  fresh.count = 0;
  if (FAILED(di->EnumDevices(DI8DEVCLASS_GAMECTRL, TakeEntry, &fresh, DIEDFL_ATTACHEDONLY))) fresh.count = 0;
  for (int i = 0; i < fresh.count; ++i) {
    PadEntry& e = fresh.entries[i];
    bool known = false;
    for (int j = 0; j < list->count && !known; ++j) {
      if (list->entries[j].instance.guidInstance != e.instance.guidInstance) continue;
      e = list->entries[j];
      known = true;
    }
    if (!known) Describe(di, &e);
  }
  di->Release();
  list->count = fresh.count;
  std::memcpy(list->entries, fresh.entries, sizeof(PadEntry) * static_cast<size_t>(fresh.count));
  list->taken = true;
  return true;
}

int PadInUse(const PadList& list, const ControllerInput& input) {
  if (!input.device) return -1;
  for (int i = 0; i < list.count; ++i)
    if (list.entries[i].instance.guidInstance == input.deviceInfo.guidInstance) return i;
  // Runs only after no instance matched; with two identical models the first listed wins.
  for (int i = 0; i < list.count; ++i)
    if (SameIdentity(list.entries[i], input.deviceInfo)) return i;
  return -1;
}

namespace {
MoveResult Move(ControllerInput* input, HWND window, UINT periodMs) {
  RefreshPadList(&padList);
  if (padList.count == 0) return MOVE_NONE_ATTACHED;
  int current = PadInUse(padList, *input);
  if (padList.count == 1 && current == 0) return MOVE_ONLY_ONE;
  // Wraps round: with three pads, place 2 is followed by place 0.
  int next = current < 0 ? 0 : (current + 1) % padList.count;
  input->Release();
  // Must be set before Create, and is compared afterwards because opening some other controller
  // counts as a failed move.
  preferredController = padList.entries[next].instance.guidInstance;
  bool opened = input->Create(window, periodMs);
  return opened && input->deviceInfo.guidInstance == preferredController ? MOVE_MOVED : MOVE_FAILED;
}
}  // namespace

MoveResult MoveToNextController(ControllerInput* input, HWND window, UINT periodMs) {
  MoveResult r = Move(input, window, periodMs);
  padList.lastMove = r;
  return r;
}
