// sdl_dinput_test.cpp - DirectInput over the SDL back-end with SDL's virtual joysticks: several pads, their identity, rumble.
#include <SDL.h>
#include <gtest/gtest.h>
#include <dinput.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backend/forwarding.h"
#include "backend/sdl/sdl_backend.h"
#include "layer.h"

namespace {

// The tests drive DirectInput calls down through the layer and a real SDL back-end to virtual
// joysticks, and compare what the game would see with what the pads' drivers were told. The
// fixture puts a stepped clock between layer and back-end and installs that pair before it makes
// the window and the DirectInput object, so both run on it. Time moves by explicit steps, so an
// effect changes or ends on a poll that follows one. Motor calls come back through SDL's callbacks
// into a log the test owns, which must outlive its pad.
constexpr DWORD MS = 1000;  // microseconds

// What a virtual pad's motors were told, one "low/high" (or "L left/right"
// for the trigger motors) per call SDL made to the pad's driver.
struct MotorLog {
  std::vector<std::string> calls;
};

// SDL calls this with the pointer put in the descriptor's userdata, so that must be a MotorLog.
// Returning 0 tells SDL the motors took the values.
int SDLCALL OnRumble(void* userdata, Uint16 low, Uint16 high) {
  char line[32];
  std::snprintf(line, sizeof line, "%u/%u", low, high);
  static_cast<MotorLog*>(userdata)->calls.push_back(line);
  return 0;
}

// The leading T lets a test pick these calls out from the main motors' calls by the first
// character.
int SDLCALL OnRumbleTriggers(void* userdata, Uint16 left, Uint16 right) {
  char line[32];
  std::snprintf(line, sizeof line, "T %u/%u", left, right);
  static_cast<MotorLog*>(userdata)->calls.push_back(line);
  return 0;
}

// An SDL virtual gamepad, with motors when given a log.
class VirtualPad {
 public:
  // The descriptor keeps the name and log pointers as given, and Plug hands them to SDL again on a
  // replug, so both must live as long as the pad. Asking for triggers without a log has no effect.
  VirtualPad(const char* name, Uint16 vendor, Uint16 product, MotorLog* motors = nullptr, bool triggers = false) {
    desc_.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc_.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc_.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc_.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc_.vendor_id = vendor;
    desc_.product_id = product;
    desc_.name = name;
    desc_.userdata = motors;
    // A callback left null is how SDL learns that the pad has no such motors.
    if (motors) desc_.Rumble = OnRumble;
    if (motors && triggers) desc_.RumbleTriggers = OnRumbleTriggers;
    Plug();
  }
  ~VirtualPad() { Unplug(); }
  void Plug() {
    // ASSERT_GE returns from the enclosing function, which works here but would not compile in the
    // constructor, hence the separate method.
    int index = SDL_JoystickAttachVirtualEx(&desc_);
    ASSERT_GE(index, 0) << SDL_GetError();
    // The index shifts when an earlier pad goes, so the instance id is kept instead.
    instance_ = SDL_JoystickGetDeviceInstanceID(index);
  }
  void Unplug() {
    // The current index is looked up from the id each time. After a first Unplug the id is -1,
    // which no attached pad has, so the destructor's second call detaches nothing.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == instance_) SDL_JoystickDetachVirtual(i);
    instance_ = -1;
  }

 private:
  SDL_VirtualJoystickDesc desc_{};
  SDL_JoystickID instance_ = -1;
};

// The SDL back-end on a clock the test moves, so that effects step where the
// test says; what the layer tells the motors is kept on the way through.
class SteppedSdl : public backend::ForwardingBackend {
 public:
  explicit SteppedSdl(backend::Backend* sdl) : ForwardingBackend(sdl) {}
  uint64_t NowMicros() override { return now_; }
  void Advance(uint64_t us) { now_ += us; }
  int PadRumble(int id, const backend::PadMotors* motors) override {
    // Noted before forwarding, so a call SDL refuses is still listed. A null request is passed on
    // without an entry.
    if (motors) holds.push_back(motors->holdMs);
    return Inner().PadRumble(id, motors);
  }
  std::vector<uint32_t> holds;

 private:
  uint64_t now_ = 1000000;
};

class SdlDinputTest : public testing::Test {
 protected:
  void SetUp() override {
    // SDL reads this when its video starts, so it has to be set before Open.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Saved ahead of the first assertion, because TearDown runs even when SetUp stops early and
    // must have something to put back.
    previous_ = platform::CurrentBackend();
    platform::UseBackend(&stepped_);
    platform::ResetUserState();
    ASSERT_TRUE(stepped_.Open(nullptr));
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "SdlDinputTest";
    RegisterClassExA(&wc);
    window_ = CreateWindowExA(0, "SdlDinputTest", "Korvane", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    void* out = nullptr;
    ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInput8A, &out, nullptr), DI_OK);
    di_ = static_cast<IDirectInput8A*>(out);
  }
  void TearDown() override {
    // Null when SetUp failed before creating it. It is released while the stepped back-end is
    // still installed, and the back-end is switched afterwards because stepped_ dies with the
    // fixture.
    if (di_) di_->Release();
    platform::ResetUserState();
    platform::UseBackend(previous_);
  }

  static BOOL CALLBACK Collect(LPCDIDEVICEINSTANCEA instance, LPVOID ref) {
    // The structure is copied, so the list stays usable after the enumeration ends.
    static_cast<std::vector<DIDEVICEINSTANCEA>*>(ref)->push_back(*instance);
    return DIENUM_CONTINUE;
  }
  std::vector<DIDEVICEINSTANCEA> Enumerate(DWORD flags = DIEDFL_ATTACHEDONLY) {
    std::vector<DIDEVICEINSTANCEA> seen;
    EXPECT_EQ(di_->EnumDevices(DI8DEVCLASS_GAMECTRL, Collect, &seen, flags), DI_OK);
    return seen;
  }
  // The device named so, set up as the game sets it up, and acquired.
  IDirectInputDevice8A* Open(const char* name) {
    // The first match wins and the caller releases it. Failed setup steps are only recorded, so a
    // device can come back without being acquired; null means no match or no device.
    for (const DIDEVICEINSTANCEA& d : Enumerate()) {
      if (std::string(d.tszInstanceName) != name) continue;
      IDirectInputDevice8A* dev = nullptr;
      EXPECT_EQ(di_->CreateDevice(d.guidInstance, &dev, nullptr), DI_OK);
      if (!dev) return nullptr;
      // DirectInput refuses Acquire until a data format is set.
      EXPECT_EQ(dev->SetDataFormat(&c_dfDIJoystick2), DI_OK);
      // Force feedback needs exclusive access, so effects could not play on a device opened as
      // shared.
      EXPECT_EQ(dev->SetCooperativeLevel(window_, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
      EXPECT_EQ(dev->Acquire(), DI_OK);
      return dev;
    }
    ADD_FAILURE() << "no pad named " << name;
    return nullptr;
  }

  static DWORD VidPid(IDirectInputDevice8A* dev) {
    DIPROPDWORD p{};
    p.diph.dwSize = sizeof(p);
    p.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    p.diph.dwHow = DIPH_DEVICE;
    EXPECT_EQ(dev->GetProperty(DIPROP_VIDPID, &p.diph), DI_OK);
    // The vendor is the low word and the product the high one: 0x045E and 0x028E give 0x028E045E.
    return p.dwData;
  }

  // A constant force or a sine on X and Y, the way the game's test makes them.
  struct Params {
    // After Fill, the effect points at the arrays and structures beside it, so a filled Params
    // must not be copied and must outlive the calls that use it.
    DWORD axes[2] = {DIJOFS_X, DIJOFS_Y};
    LONG direction[2] = {0, 0};
    DICONSTANTFORCE constant{};
    DIPERIODIC periodic{};
    DIEFFECT effect{};
  };
  // Times are in microseconds and magnitude runs to 10000. Both type structures are filled, but
  // the effect refers to just one, so the period counts only for a sine.
  static void Fill(Params* p, bool sine, DWORD magnitude, DWORD duration, DWORD period = 0) {
    p->constant.lMagnitude = static_cast<LONG>(magnitude);
    p->periodic.dwMagnitude = magnitude;
    p->periodic.dwPeriod = period;
    p->effect.dwSize = sizeof(DIEFFECT);
    p->effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
    p->effect.dwDuration = duration;
    p->effect.dwGain = DI_FFNOMINALMAX;
    p->effect.dwTriggerButton = DIEB_NOTRIGGER;
    p->effect.cAxes = 2;
    p->effect.rgdwAxes = p->axes;
    p->effect.rglDirection = p->direction;
    // The size and the pointer below must choose the same structure.
    p->effect.cbTypeSpecificParams = sine ? sizeof(DIPERIODIC) : sizeof(DICONSTANTFORCE);
    p->effect.lpvTypeSpecificParams = sine ? static_cast<void*>(&p->periodic) : static_cast<void*>(&p->constant);
  }

  // Polls as the game does, every 10 ms of the stepped clock.
  void PollFor(IDirectInputDevice8A* dev, DWORD ms) {
    // The clock moves before each poll, so 500 ms makes 50 polls and the last falls exactly on
    // 500, where a 500 ms effect ends. A length that is no multiple of 10 rounds up.
    for (DWORD t = 0; t < ms; t += 10) {
      stepped_.Advance(10 * MS);
      dev->Poll();
    }
  }

  // Declared before stepped_, which holds its address, and so destroyed after it.
  backend::SdlBackend sdl_;
  SteppedSdl stepped_{&sdl_};
  backend::Backend* previous_ = nullptr;
  HWND window_ = nullptr;
  IDirectInput8A* di_ = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(SdlDinputTest, ThreePadsAreThreeDevicesWithTheirIdsAndGuidsThatOutliveAnotherPad) {
  VirtualPad a("Pad A", 0x045E, 0x028E), b("Pad B", 0x054C, 0x09CC), c("Pad C", 0x057E, 0x2009);
  std::vector<DIDEVICEINSTANCEA> three = Enumerate();
  ASSERT_EQ(three.size(), 3u);
  const char* names[] = {"Pad A", "Pad B", "Pad C"};
  const DWORD ids[] = {0x028E045E, 0x09CC054C, 0x2009057E};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(three[i].tszInstanceName, names[i]);
    for (size_t j = 0; j < i; ++j) EXPECT_NE(three[i].guidInstance, three[j].guidInstance);
    IDirectInputDevice8A* dev = Open(names[i]);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(VidPid(dev), ids[i]) << names[i];
    dev->Release();
  }
  // Taking out the middle pad moves C from index 2 to 1 while A stays, so a guid built from the
  // index would fail below.
  b.Unplug();
  std::vector<DIDEVICEINSTANCEA> two = Enumerate();
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].guidInstance, three[0].guidInstance);
  EXPECT_EQ(two[1].guidInstance, three[2].guidInstance);
  // C's guid still opens C, though it is second in SDL's list now.
  IDirectInputDevice8A* dev = nullptr;
  ASSERT_EQ(di_->CreateDevice(three[2].guidInstance, &dev, nullptr), DI_OK);
  EXPECT_EQ(VidPid(dev), ids[2]);
  dev->Release();
}

TEST_F(SdlDinputTest, OnlyAPadWithMotorsHasForceFeedback) {
  MotorLog log;
  VirtualPad quiet("Quiet", 0x1234, 0x0001), rumble("Rumble", 0x1234, 0x0002, &log);
  std::vector<DIDEVICEINSTANCEA> ff = Enumerate(DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK);
  ASSERT_EQ(ff.size(), 1u);
  EXPECT_STREQ(ff[0].tszInstanceName, "Rumble");

  const char* names[] = {"Quiet", "Rumble"};
  for (const char* name : names) {
    bool motors = std::string(name) == "Rumble";
    IDirectInputDevice8A* dev = Open(name);
    ASSERT_NE(dev, nullptr);
    DIDEVCAPS caps{};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(dev->GetCapabilities(&caps), DI_OK);
    // Only this flag may differ between the two pads; the counts below are the same with or
    // without motors.
    EXPECT_EQ((caps.dwFlags & DIDC_FORCEFEEDBACK) != 0, motors) << name;
    EXPECT_EQ(caps.dwAxes, 6u) << name;
    EXPECT_EQ(caps.dwButtons, 13u) << name;
    EXPECT_EQ(caps.dwPOVs, 1u) << name;
    Params p;
    Fill(&p, false, 5000, 500 * MS);
    IDirectInputEffect* effect = nullptr;
    EXPECT_EQ(dev->CreateEffect(GUID_ConstantForce, &p.effect, &effect, nullptr), motors ? DI_OK : DIERR_UNSUPPORTED)
        << name;
    // Creation fails on the pad without motors and leaves this null.
    if (effect) effect->Release();
    dev->Release();
  }
  EXPECT_TRUE(log.calls.empty());  // made and let go without playing
}

TEST_F(SdlDinputTest, ConstantForceAndSineReachThePadsMotorsWithTheirStrengthsAndTimes) {
  MotorLog log;
  VirtualPad pad("Rumble", 0x1234, 0x0002, &log, true);
  IDirectInputDevice8A* dev = Open("Rumble");
  ASSERT_NE(dev, nullptr);

  // Half, then full magnitude, 500 ms each.
  Params p;
  Fill(&p, false, 5000, 500 * MS);
  IDirectInputEffect* constant = nullptr;
  ASSERT_EQ(dev->CreateEffect(GUID_ConstantForce, &p.effect, &constant, nullptr), DI_OK);
  ASSERT_EQ(constant->Start(1, 0), DI_OK);
  PollFor(dev, 500);
  Fill(&p, false, 10000, 500 * MS);
  // Only the magnitude is taken from the structure. The first run has already ended, so the start
  // flag is what makes the effect play again.
  ASSERT_EQ(constant->SetParameters(&p.effect, DIEP_TYPESPECIFICPARAMS | DIEP_START), DI_OK);
  PollFor(dev, 500);
  // 5000 of 10000 is 32767.5 of 65535, rounded up to 32768. Each change reaches the main motors
  // first, then the triggers.
  EXPECT_EQ(log.calls, (Strings{"32768/32768", "T 32768/32768", "0/0", "T 0/0", "65535/65535", "T 65535/65535",
                                "0/0", "T 0/0"}));
  EXPECT_EQ(stepped_.holds, (std::vector<uint32_t>{500, 0, 500, 0}));
  log.calls.clear();
  stepped_.holds.clear();
  constant->Release();

  // A sine of 100 ms for 500 ms: the motors take turns each half period.
  Params w;
  Fill(&w, true, 10000, 500 * MS, 100 * MS);
  IDirectInputEffect* sine = nullptr;
  ASSERT_EQ(dev->CreateEffect(GUID_Sine, &w.effect, &sine, nullptr), DI_OK);
  ASSERT_EQ(sine->Start(1, 0), DI_OK);
  // Runs 100 ms past the effect's end, so anything sent after the stop would show up in the list.
  PollFor(dev, 600);
  Strings motors;
  for (const std::string& call : log.calls)
    if (call[0] != 'T') motors.push_back(call);
  Strings expected;
  // A half period is 50 ms, so 500 ms holds ten: the low motor on even halves, the high one on
  // odd.
  for (int half = 0; half < 10; ++half) expected.push_back(half % 2 ? "0/65535" : "65535/0");
  expected.push_back("0/0");
  EXPECT_EQ(motors, expected);
  // Each half period held a little past its end, the last exactly to the effect's end.
  ASSERT_EQ(stepped_.holds.size(), 11u);
  // The 50 ms half plus 100 ms more, so the motors do not drop out if the next poll comes late.
  EXPECT_EQ(stepped_.holds[0], 150u);
  // The tenth half begins at 450 ms, leaving 50 ms to play.
  EXPECT_EQ(stepped_.holds[9], 50u);
  EXPECT_EQ(stepped_.holds[10], 0u);
  sine->Release();
  dev->Release();
}

TEST_F(SdlDinputTest, UnplugDuringAnEffectThenReplugPlaysAgain) {
  MotorLog log;
  VirtualPad pad("Rumble", 0x1234, 0x0002, &log);
  IDirectInputDevice8A* dev = Open("Rumble");
  ASSERT_NE(dev, nullptr);
  Params p;
  // With no end of its own, the effect is surely still playing when the pad goes.
  Fill(&p, false, 10000, INFINITE);
  IDirectInputEffect* effect = nullptr;
  ASSERT_EQ(dev->CreateEffect(GUID_ConstantForce, &p.effect, &effect, nullptr), DI_OK);
  ASSERT_EQ(effect->Start(1, 0), DI_OK);
  // Start itself drives the motors; no poll has happened yet.
  EXPECT_EQ(log.calls, (Strings{"65535/65535"}));

  pad.Unplug();
  stepped_.Advance(10 * MS);
  // This poll finds the loss and leaves the device unacquired, which is why Start then answers
  // DIERR_NOTACQUIRED rather than DIERR_INPUTLOST.
  EXPECT_EQ(dev->Poll(), DIERR_INPUTLOST);
  EXPECT_EQ(effect->Start(1, 0), DIERR_NOTACQUIRED);
  EXPECT_EQ(dev->Acquire(), DIERR_INPUTLOST);

  // Drops whatever the loss sent to the motors, so the list below starts with the replug.
  log.calls.clear();
  // The pad returns under a new SDL instance id, yet the same device and effect objects must work
  // once acquired again.
  pad.Plug();
  ASSERT_EQ(dev->Acquire(), DI_OK);
  ASSERT_EQ(effect->Start(1, 0), DI_OK);
  EXPECT_EQ(log.calls, (Strings{"65535/65535"}));
  // Releasing a playing effect has to stop the motors, since nothing else would end an infinite
  // one.
  effect->Release();
  EXPECT_EQ(log.calls, (Strings{"65535/65535", "0/0"}));
  dev->Release();
}

}  // namespace
