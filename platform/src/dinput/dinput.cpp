// dinput.cpp - the DirectInput 8 object and its game-controller devices, over the back-end's pads.
#include <dinput.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dinput/buffer.h"
#include "dinput/dinput_internal.h"
#include "dinput/effects.h"
#include "dinput/pad_mapping.h"
#include "com_object.h"
#include "layer.h"
#include "pacing.h"

static_assert(sizeof(DIJOYSTATE2) == 272, "DIJOYSTATE2 must keep its Windows layout");

const GUID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID IID_IDirectInputDevice8A = {0x54D41080, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};
const GUID GUID_Joystick = {0x6F1D2B70, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {
constexpr DWORD ABSOLUTE_AXES = 0x1;
}  // namespace

// The layer knows this one format by its fields, so it carries no object list.
const DIDATAFORMAT c_dfDIJoystick2 = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), ABSOLUTE_AXES,
                                      sizeof(DIJOYSTATE2), 0, nullptr};

namespace platform {
namespace dinput {
namespace {

// Marks a guidInstance as one of ours: Data1 is the pad's attachment (the
// same while it stays plugged in, never given to another pad), Data4 a fold of
// the pad's own guid, so a stale or foreign guid does not open another pad.
// A back-end that cannot tell attachments apart gets the pad's index with
// the top bit set, which holds only while no pad before it comes or goes.
constexpr WORD INSTANCE_MARK_2 = 0x4B56;
constexpr WORD INSTANCE_MARK_3 = 0x5044;
constexpr WORD HID_USAGE_PAGE_GENERIC = 0x01;
constexpr WORD HID_USAGE_JOYSTICK = 0x04;
constexpr WORD HID_USAGE_GAMEPAD = 0x05;
constexpr DWORD COOPERATIVE_FLAGS = DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND;

constexpr DWORD INDEX_INSTANCE = 0x80000000;
// The gamepad layout's counts, as MapPadSample fills the record.
constexpr DWORD GAMEPAD_AXES = 6;
constexpr DWORD GAMEPAD_BUTTONS = 13;
constexpr DWORD GAMEPAD_POVS = 1;

GUID InstanceGuid(int index, const backend::PadInfo& info) {
  GUID g{};
  g.Data1 = info.instance ? static_cast<DWORD>(info.instance) : (static_cast<DWORD>(index) | INDEX_INSTANCE);
  g.Data2 = INSTANCE_MARK_2;
  g.Data3 = INSTANCE_MARK_3;
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<BYTE>(info.guid[i] ^ info.guid[i + 8]);
  return g;
}

GUID ProductGuid(const backend::PadInfo& info) {
  const uint8_t* b = info.guid;
  GUID g{};
  g.Data1 = static_cast<DWORD>(b[0]) | static_cast<DWORD>(b[1]) << 8 | static_cast<DWORD>(b[2]) << 16 |
            static_cast<DWORD>(b[3]) << 24;
  g.Data2 = static_cast<WORD>(b[4] | b[5] << 8);
  g.Data3 = static_cast<WORD>(b[6] | b[7] << 8);
  std::memcpy(g.Data4, b + 8, 8);
  return g;
}

// What enumeration offers for the attached pad at this index, and what its
// device's GetDeviceInfo answers.
DIDEVICEINSTANCEA DescribePad(int index, const backend::PadInfo& info) {
  DIDEVICEINSTANCEA inst{};
  inst.dwSize = sizeof(inst);
  inst.guidInstance = InstanceGuid(index, info);
  inst.guidProduct = ProductGuid(info);
  inst.dwDevType = info.isGamepad ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_JOYSTICK;
  std::snprintf(inst.tszInstanceName, sizeof(inst.tszInstanceName), "%.*s", static_cast<int>(sizeof(info.name)),
                info.name);
  std::snprintf(inst.tszProductName, sizeof(inst.tszProductName), "%s", inst.tszInstanceName);
  inst.wUsagePage = HID_USAGE_PAGE_GENERIC;
  inst.wUsage = info.isGamepad ? HID_USAGE_GAMEPAD : HID_USAGE_JOYSTICK;
  return inst;
}

bool IsJoystickFormat(LPCDIDATAFORMAT f) {
  const DIDATAFORMAT& j = c_dfDIJoystick2;
  return f && f->dwSize == j.dwSize && f->dwObjSize == j.dwObjSize && f->dwFlags == j.dwFlags &&
         f->dwDataSize == j.dwDataSize && f->dwNumObjs == j.dwNumObjs && f->rgodf == j.rgodf;
}

bool SameSample(const backend::PadSample& a, const backend::PadSample& b) {
  return a.numAxes == b.numAxes && a.numButtons == b.numButtons &&
         a.numHats == b.numHats && std::equal(std::begin(a.axes), std::end(a.axes), std::begin(b.axes)) &&
         std::equal(std::begin(a.buttons), std::end(a.buttons), std::begin(b.buttons)) &&
         std::equal(std::begin(a.hats), std::end(a.hats), std::begin(b.hats));
}

class Device;
// Every live device, to share pads and settle exclusive use. Never destroyed,
// as all the layer's state (see layer.h): the game releases its device at exit.
std::vector<Device*>& Devices() {
  static auto* const d = new std::vector<Device*>;
  return *d;
}

class Device final : public ComObject<IDirectInputDevice8A>, private EffectHost {
 public:
  Device(backend::Backend* b, int padId, const DIDEVICEINSTANCEA& instance, const backend::PadIdentity* identity,
         int rumbleCaps)
      : ComObject(IID_IDirectInputDevice8A),
        backend_(b),
        padId_(padId),
        instance_(instance),
        hasIdentity_(identity != nullptr),
        rumbleCaps_(rumbleCaps),
        effects_(this) {
    if (identity) identity_ = *identity;
    std::fill(std::begin(ranges_), std::end(ranges_), DEFAULT_AXIS_RANGE);
    Devices().push_back(this);
    LiveAdd(Live::DEVICE, 1);
  }

  ~Device() override {
    // Its effects stop, and the motors with them, before the pad may close.
    effects_.Detach();
    Devices().erase(std::find(Devices().begin(), Devices().end(), this));
    // Opening a pad twice can give the same id; it is closed with its last device.
    bool shared = std::any_of(Devices().begin(), Devices().end(),
                              [this](const Device* d) { return d->backend_ == backend_ && d->padId_ == padId_; });
    if (!shared) {
      if (backend::Backend* b = Backend()) b->PadClose(padId_);
    }
    LiveAdd(Live::DEVICE, -1);
  }


  HRESULT SetDataFormat(LPCDIDATAFORMAT format) override {
    if (acquired_) return DIERR_ACQUIRED;
    if (TakeFault(Fault::SET_DATA_FORMAT)) return DIERR_INVALIDPARAM;
    if (!IsJoystickFormat(format)) return DIERR_INVALIDPARAM;
    formatSet_ = true;
    return DI_OK;
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
    if (acquired_) return DIERR_ACQUIRED;
    if (flags & ~COOPERATIVE_FLAGS) return DIERR_INVALIDPARAM;
    bool exclusive = (flags & DISCL_EXCLUSIVE) != 0;
    bool foreground = (flags & DISCL_FOREGROUND) != 0;
    if (exclusive == ((flags & DISCL_NONEXCLUSIVE) != 0)) return DIERR_INVALIDPARAM;
    if (foreground == ((flags & DISCL_BACKGROUND) != 0)) return DIERR_INVALIDPARAM;
    // Only a shared background device may do without a window.
    if ((window || exclusive || foreground) && !IsWindow(window)) return DIERR_INVALIDPARAM;
    window_ = window;
    exclusive_ = exclusive;
    foreground_ = foreground;
    return DI_OK;
  }

  HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) override {
    // Properties are small integers posing as GUID references: compare addresses.
    if (&property == &DIPROP_VIDPID) return DIERR_READONLY;
    if (&property == &DIPROP_AUTOCENTER) {
      if (!IsDeviceDword(header)) return DIERR_INVALIDPARAM;
      DWORD value = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
      if (value != DIPROPAUTOCENTER_OFF && value != DIPROPAUTOCENTER_ON) return DIERR_INVALIDPARAM;
      // Vibration motors have no spring to centre; the setting is kept and read back.
      if (!rumbleCaps_) return DIERR_UNSUPPORTED;
      autoCenter_ = value;
      return DI_OK;
    }
    if (&property == &DIPROP_BUFFERSIZE) return buffer_.SetSize(header, acquired_);
    if (&property != &DIPROP_RANGE) return E_NOTIMPL;
    if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER) || header->dwSize != sizeof(DIPROPRANGE))
      return DIERR_INVALIDPARAM;
    const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
    if (range->lMin > range->lMax) return DIERR_INVALIDPARAM;
    AxisRange r = {range->lMin, range->lMax};
    switch (header->dwHow) {
      case DIPH_DEVICE:
        if (header->dwObj != 0) return DIERR_INVALIDPARAM;
        std::fill(std::begin(ranges_), std::end(ranges_), r);
        return DI_OK;
      case DIPH_BYOFFSET: {
        int slot = AxisSlotAtOffset(header->dwObj);
        if (slot < 0) return DIERR_INVALIDPARAM;
        ranges_[slot] = r;
        return DI_OK;
      }
      case DIPH_BYID:
        return E_NOTIMPL;  // the layer hands out no object ids
      default:
        return DIERR_INVALIDPARAM;
    }
  }

  HRESULT GetProperty(REFGUID property, LPDIPROPHEADER header) override {
    if (&property == &DIPROP_VIDPID || &property == &DIPROP_AUTOCENTER) {
      if (!IsDeviceDword(header)) return DIERR_INVALIDPARAM;
      DWORD& out = reinterpret_cast<DIPROPDWORD*>(header)->dwData;
      if (&property == &DIPROP_AUTOCENTER) {
        if (!rumbleCaps_) return DIERR_UNSUPPORTED;
        out = autoCenter_;
        return DI_OK;
      }
      if (!hasIdentity_ || (identity_.vendorId == 0 && identity_.productId == 0)) return DIERR_UNSUPPORTED;
      out = static_cast<DWORD>(MAKELONG(identity_.vendorId, identity_.productId));
      return DI_OK;
    }
    if (&property != &DIPROP_RANGE) return E_NOTIMPL;
    if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER) || header->dwSize != sizeof(DIPROPRANGE) ||
        header->dwHow != DIPH_BYOFFSET)
      return DIERR_INVALIDPARAM;
    int slot = AxisSlotAtOffset(header->dwObj);
    if (slot < 0) return DIERR_INVALIDPARAM;
    auto* range = reinterpret_cast<DIPROPRANGE*>(header);
    range->lMin = ranges_[slot].min;
    range->lMax = ranges_[slot].max;
    return DI_OK;
  }

  HRESULT GetCapabilities(LPDIDEVCAPS caps) override {
    if (!caps) return E_POINTER;
    if (caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
    backend::Backend* b = Backend();
    backend::PadSample sample = last_;
    bool attached = b && b->PadRead(padId_, &sample);
    if (attached) {
      last_ = acquired_ ? last_ : sample;
      if (int now = b->PadRumble(padId_, nullptr)) rumbleCaps_ = now;
    }
    DWORD size = caps->dwSize;
    *caps = DIDEVCAPS{};
    caps->dwSize = size;
    caps->dwFlags = (attached ? DIDC_ATTACHED : 0) | DIDC_POLLEDDEVICE | DIDC_POLLEDDATAFORMAT |
                    (rumbleCaps_ ? DIDC_FORCEFEEDBACK : 0);
    caps->dwDevType = instance_.dwDevType;
    if (IsGamepad()) {
      caps->dwAxes = GAMEPAD_AXES;
      caps->dwButtons = GAMEPAD_BUTTONS;
      caps->dwPOVs = GAMEPAD_POVS;
    } else {
      caps->dwAxes = static_cast<DWORD>(std::clamp(sample.numAxes, 0, static_cast<int>(AXIS_SLOT_COUNT)));
      caps->dwButtons = static_cast<DWORD>(std::clamp(sample.numButtons, 0, backend::PAD_MAX_BUTTONS));
      caps->dwPOVs = static_cast<DWORD>(std::clamp(sample.numHats, 0, backend::PAD_MAX_HATS));
    }
    return DI_OK;
  }

  HRESULT CreateEffect(REFGUID effect, LPCDIEFFECT params, LPDIRECTINPUTEFFECT* out, LPUNKNOWN outer) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return DIERR_NOINTERFACE;
    if (!rumbleCaps_) return DIERR_UNSUPPORTED;
    return effects_.Create(effect, params, out);
  }

  HRESULT Acquire() override {
    if (!formatSet_) return DIERR_INVALIDPARAM;
    if (acquired_) {
      if (InFront()) return S_FALSE;
      acquired_ = false;
    }
    backend::Backend* b = Backend();
    if (!b) return DIERR_INPUTLOST;
    if (!InFront()) return DIERR_OTHERAPPHASPRIO;
    if (exclusive_ && OtherHoldsExclusively()) return DIERR_OTHERAPPHASPRIO;
    // The first sample doubles as the check that the pad is still plugged in,
    // and lets GetDeviceState answer before the first Poll.
    backend::PadSample sample;
    if (!b->PadRead(padId_, &sample)) return DIERR_INPUTLOST;
    last_ = sample;
    acquired_ = true;
    // A pad plugged back in may be another of its model; ask again.
    if (int now = b->PadRumble(padId_, nullptr)) rumbleCaps_ = now;
    lost_ = false;
    buffer_.Start(View(), sample);
    return DI_OK;
  }

  HRESULT Unacquire() override {
    if (!acquired_) return DI_NOEFFECT;
    acquired_ = false;
    effects_.StopAll();
    lost_ = false;
    return DI_OK;
  }

  HRESULT Poll() override {
    if (!acquired_) return DIERR_NOTACQUIRED;
    backend::Backend* b = Backend();
    backend::PadSample sample;
    if (!b || !InFront() || !b->PadRead(padId_, &sample)) {
      Lose();
      return DIERR_INPUTLOST;
    }
    effects_.Tick();
    // A sample that moved shows on the overlay: the frame that shows it
    // need not wait for the refresh.
    if (!SameSample(sample, last_)) pacing::NoteInput();
    last_ = sample;
    buffer_.Collect(View(), &last_);
    return DI_OK;
  }

  HRESULT GetDeviceState(DWORD size, LPVOID data) override {
    if (!data || size != sizeof(DIJOYSTATE2)) return DIERR_INVALIDPARAM;
    if (!acquired_) return DIERR_NOTACQUIRED;
    if (!InFront()) {
      Lose();
      return DIERR_INPUTLOST;
    }
    effects_.Tick();
    MapPadSample(last_, IsGamepad(), ranges_, static_cast<DIJOYSTATE2*>(data));
    return DI_OK;
  }

  bool OnPad(const backend::Backend* b, int id) const { return backend_ == b && padId_ == id; }
  HRESULT GetDeviceData(DWORD objectSize, LPDIDEVICEOBJECTDATA data, DWORD* inOut, DWORD flags) override {
    if (!acquired_) return lost_ ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
    if (!InFront()) {
      Lose();
      return DIERR_INPUTLOST;
    }
    // Changes since the last poll come in too; a back-end with states
    // only has nothing new between polls.
    buffer_.Collect(View(), nullptr);
    return buffer_.Read(objectSize, data, inOut, flags);
  }

  HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA info) override {
    if (!info) return E_POINTER;
    if (info->dwSize != sizeof(DIDEVICEINSTANCEA)) return DIERR_INVALIDPARAM;
    *info = instance_;
    return DI_OK;
  }

 private:
  // The back-end the pad was opened on, while it is still the installed one:
  // a test that swapped back-ends must not reach into the old one.
  backend::Backend* Backend() const { return backend_ == CurrentBackend() ? backend_ : nullptr; }

  bool IsGamepad() const { return (instance_.dwDevType & 0xFF) == DI8DEVTYPE_GAMEPAD; }

  static bool IsDeviceDword(LPCDIPROPHEADER h) {
    return h && h->dwHeaderSize == sizeof(DIPROPHEADER) && h->dwSize == sizeof(DIPROPDWORD) &&
           h->dwHow == DIPH_DEVICE && h->dwObj == 0;
  }

  // --- EffectHost ---
  HRESULT CanPlay() override {
    if (!acquired_) return DIERR_NOTACQUIRED;
    if (!exclusive_) return DIERR_NOTEXCLUSIVEACQUIRED;
    backend::Backend* b = Backend();
    backend::PadSample sample;
    if (!b || !InFront() || !b->PadRead(padId_, &sample)) {
      Lose();
      return DIERR_INPUTLOST;
    }
    return DI_OK;
  }
  backend::Backend* MotorBackend() override { return Backend(); }
  int MotorPad() const override { return padId_; }
  uint64_t NowMicros() override {
    backend::Backend* b = Backend();
    return b ? b->NowMicros() : 0;
  }

  // Whether samples may flow: a foreground device needs its window in front.
  bool InFront() const {
    if (!foreground_) return true;
    backend::Backend* b = Backend();
    return b && IsWindow(window_) && b->IsForeground();
  }

  // Acquisition lost, not given up: GetDeviceData says so until the next
  // Acquire. Effects stop with it, as Windows stops them.
  void Lose() {
    acquired_ = false;
    lost_ = true;
    effects_.StopAll();
  }

  PadView View() const {
    return {Backend(), padId_, (instance_.dwDevType & 0xFF) == DI8DEVTYPE_GAMEPAD, &ranges_};
  }

  bool OtherHoldsExclusively() const {
    for (Device* d : Devices()) {
      if (d == this || d->backend_ != backend_ || d->padId_ != padId_) continue;
      if (d->acquired_ && d->exclusive_ && d->InFront()) return true;
    }
    return false;
  }

  backend::Backend* backend_;
  int padId_;
  DIDEVICEINSTANCEA instance_;
  bool formatSet_ = false;
  // Without SetCooperativeLevel a device is shared and reads in the background.
  HWND window_ = nullptr;
  bool exclusive_ = false;
  bool foreground_ = false;
  bool acquired_ = false;
  bool lost_ = false;
  AxisRange ranges_[AXIS_SLOT_COUNT];
  backend::PadSample last_;
  bool hasIdentity_;
  backend::PadIdentity identity_;
  int rumbleCaps_;  // PadRumbleCaps bits as the pad last answered
  DWORD autoCenter_ = DIPROPAUTOCENTER_ON;
  EffectPlayer effects_;  // last: its effects are cut off before the rest goes
  ChangeBuffer buffer_;
};

class DirectInput final : public ComObject<IDirectInput8A> {
 public:
  explicit DirectInput(backend::Backend* b) : ComObject(IID_IDirectInput8A), backend_(b) {
    LiveAdd(Live::COM_OBJECT, 1);
  }
  ~DirectInput() override { LiveAdd(Live::COM_OBJECT, -1); }


  HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref, DWORD flags) override {
    if (!callback || (flags & ~static_cast<DWORD>(DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK)))
      return DIERR_INVALIDPARAM;
    bool gamepads = true, joysticks = true;
    switch (devType) {
      case DI8DEVCLASS_ALL:
      case DI8DEVCLASS_GAMECTRL:
        break;
      case DI8DEVTYPE_GAMEPAD:
        joysticks = false;
        break;
      case DI8DEVTYPE_JOYSTICK:
        gamepads = false;
        break;
      case DI8DEVCLASS_DEVICE:
      case DI8DEVCLASS_POINTER:
      case DI8DEVCLASS_KEYBOARD:
        return DI_OK;  // the layer offers game controllers only
      default:
        return DIERR_INVALIDPARAM;
    }
    backend::Backend* b = Backend();
    if (!b) return DIERR_GENERIC;
    // Listed before the first callback, which may well open one of them.
    std::vector<DIDEVICEINSTANCEA> offered;
    int count = b->PadCount();
    for (int i = 0; i < count; ++i) {
      backend::PadInfo info;
      if (!b->PadDescribe(i, &info) || !(info.isGamepad ? gamepads : joysticks)) continue;
      if ((flags & DIEDFL_FORCEFEEDBACK) && !RumbleCaps(b, i, info)) continue;
      offered.push_back(DescribePad(i, info));
    }
    for (const DIDEVICEINSTANCEA& inst : offered)
      if (callback(&inst, ref) == DIENUM_STOP) break;
    return DI_OK;
  }

  HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8A* device, LPUNKNOWN outer) override {
    if (!device) return E_POINTER;
    *device = nullptr;
    if (outer) return DIERR_NOINTERFACE;
    backend::Backend* b = Backend();
    if (!b) return DIERR_DEVICENOTREG;
    int index = FindPad(b, instance);
    if (index < 0) return DIERR_DEVICENOTREG;
    backend::PadInfo info;
    b->PadDescribe(index, &info);
    backend::PadIdentity identity;
    bool known = b->PadIdentify(index, &identity);
    int id = b->PadOpen(index);
    if (id < 0) return DIERR_DEVICENOTREG;
    int caps = b->PadRumble(id, nullptr);
    Remember(info.instance, caps);
    *device = new Device(b, id, DescribePad(index, info), known ? &identity : nullptr, caps);
    return DI_OK;
  }

 private:
  backend::Backend* Backend() const { return backend_ == CurrentBackend() ? backend_ : nullptr; }

  // The index of the attached pad an instance guid names, or -1. As on
  // Windows, GUID_Joystick names a kind of product, not a device.
  static int FindPad(backend::Backend* b, const GUID& instance) {
    if (instance.Data2 != INSTANCE_MARK_2 || instance.Data3 != INSTANCE_MARK_3) return -1;
    int count = b->PadCount();
    for (int i = 0; i < count; ++i) {
      backend::PadInfo info;
      if (b->PadDescribe(i, &info) && InstanceGuid(i, info) == instance) return i;
    }
    return -1;
  }

  // What the pad at this index can do to vibrate. Asking means opening the
  // pad, so each attachment is asked once and remembered (attachments are
  // never reused); a pad some device holds open is asked through it.
  int RumbleCaps(backend::Backend* b, int index, const backend::PadInfo& info) {
    for (const auto& known : rumbleCaps_)
      if (info.instance && known.first == info.instance) return known.second;
    bool held = false;
    int id = b->PadOpen(index);
    if (id < 0) return 0;
    for (Device* d : Devices())
      if (d->OnPad(b, id)) held = true;
    int caps = b->PadRumble(id, nullptr);
    if (!held) b->PadClose(id);
    Remember(info.instance, caps);
    return caps;
  }

  void Remember(uint32_t instance, int caps) {
    if (!instance) return;
    for (auto& known : rumbleCaps_)
      if (known.first == instance) {
        known.second = caps;
        return;
      }
    rumbleCaps_.emplace_back(instance, caps);
  }

  backend::Backend* backend_;
  std::vector<std::pair<uint32_t, int>> rumbleCaps_;  // attachment, PadRumbleCaps
};

}  // namespace

}  // namespace dinput
}  // namespace platform

HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID riid, LPVOID* out, LPUNKNOWN outer) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Windows has codes of its own for older and newer versions; one answer does here.
  if (version != 0x0800 || riid != IID_IDirectInput8A || outer) return DIERR_NOINTERFACE;
  backend::Backend* b = platform::OpenBackend();
  if (!b) return DIERR_GENERIC;
  *out = static_cast<IDirectInput8A*>(new platform::dinput::DirectInput(b));
  return DI_OK;
}
