// effects_test.cpp - contract tests of force feedback and device identity: effects on pad motors, capabilities, VID/PID, stable instance guids.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "backend/fake/fake_backend.h"
#include "dinput/dinput_internal.h"
#include "dinput/effects.h"
#include "layer.h"

namespace {

using platform::Live;
using platform::LiveCount;
using platform::dinput::EffectKind;
using platform::dinput::EffectShape;
using platform::dinput::MotorStep;
using platform::dinput::MotorsAt;

// Checks how force-feedback effects turn into motor commands and how pads are identified. The
// first tests call MotorsAt directly with effect shapes and times; the fixture tests go through
// DirectInput to a fake back-end that records motor commands and has a clock moved by hand. A
// playing effect is carried forward by polling: Advance moves the time, Poll sends the step that
// is due, and TakeRumbles reads and clears the record. An effect plays just on an exclusively
// acquired device, so Open prepares one. TearDown compares live-object counts, so a test has to
// release its devices and effects.
constexpr uint32_t MS = 1000;  // microseconds

// --- the mapping from an effect to motor steps, alone ---

EffectShape Shape(EffectKind kind, uint32_t level, uint32_t durationUs) {
  // Fields that are not set here keep the defaults of EffectShape; the tests add a period, phase,
  // start delay or envelope to a copy where a case needs one.
  EffectShape s;
  s.kind = kind;
  s.level = level;
  s.durationUs = durationUs;
  return s;
}

// Levels run from 0 to 10000 and motor strengths from 0 to 65535, rounded to the nearest: 5000
// gives 32767.5 and so 32768, 2500 gives 16383.75 and so 16384. Times are in microseconds from the
// start of the effect.
TEST(MotorMapping, MagnitudeEnvelopeAndTimeBecomeStrengthsAndStepEnds) {
  EffectShape constant = Shape(EffectKind::CONSTANT, 10000, 500 * MS);
  EffectShape half = Shape(EffectKind::CONSTANT, 5000, 500 * MS);
  EffectShape sine = Shape(EffectKind::SINE, 10000, 500 * MS);
  sine.periodUs = 100 * MS;
  EffectShape shifted = sine;
  // Phase is in hundredths of a degree, so 18000 is half a turn and swaps which motor gets the
  // first half period.
  shifted.phase = 18000;
  EffectShape buzz = sine;
  buzz.periodUs = 10 * MS;
  EffectShape delayed = constant;
  delayed.startDelayUs = 100 * MS;
  // INFINITE is a marker for no end, not a length in microseconds. Such an effect still yields
  // steps that finish, a second at a time, and none of them is the last.
  EffectShape endless = Shape(EffectKind::CONSTANT, 2500, INFINITE);
  // The level climbs from 0 to 10000 over the first 200 ms, holds, and falls towards 2000 over the
  // last 100 ms. At 450 ms the fade is half done: 6000 of 10000, which is 39321 of 65535.
  EffectShape enveloped = constant;
  enveloped.attackLevel = 0;
  enveloped.attackUs = 200 * MS;
  enveloped.fadeLevel = 2000;
  enveloped.fadeUs = 100 * MS;

  // end is the time at which the motors need looking at again, last says that nothing follows this
  // step, and over says that the effect has already finished at the time asked.
  struct Case {
    const char* what;
    const EffectShape* shape;
    uint32_t iterations;
    uint64_t at;
    uint16_t low, high;
    uint64_t end;
    bool last, over;
  };
  // Iterations repeat the duration end to end. With 500 ms and endless iterations, 2250 ms falls
  // in the fifth play, which ends at 2500 ms and is not the last. With two iterations, 600 ms is
  // in the second play and the step is the last one.
  const Case cases[] = {
      {"full constant force: both motors full to its end", &constant, 1, 0, 65535, 65535, 500 * MS, true, false},
      {"half a constant force rounds to half the motor", &half, 1, 123 * MS, 32768, 32768, 500 * MS, true, false},
      {"a constant force is over at its duration", &constant, 1, 500 * MS, 0, 0, 500 * MS, false, true},
      {"sine: first half period on the low motor", &sine, 1, 0, 65535, 0, 50 * MS, false, false},
      {"sine: second half period on the high motor", &sine, 1, 50 * MS, 0, 65535, 100 * MS, false, false},
      {"sine: the last half period ends with the effect", &sine, 1, 470 * MS, 0, 65535, 500 * MS, true, false},
      {"sine shifted half a turn starts on the high motor", &shifted, 1, 10 * MS, 0, 65535, 50 * MS, false, false},
      {"a sine faster than the motors can follow drives both", &buzz, 1, 3 * MS, 65535, 65535, 500 * MS, true,
       false},
      {"nothing during the start delay", &delayed, 1, 50 * MS, 0, 0, 100 * MS, false, false},
      {"after the start delay the force, ending delay + duration", &delayed, 1, 100 * MS, 65535, 65535, 600 * MS, true,
       false},
      {"two iterations: the second play", &constant, 2, 600 * MS, 65535, 65535, 1000 * MS, true, false},
      {"two iterations: over after both", &constant, 2, 1000 * MS, 0, 0, 1000 * MS, false, true},
      {"no end: stepped again a second later", &endless, 1, 5000 * MS, 16384, 16384, 6000 * MS, false, false},
      {"endless iterations of a finite effect", &constant, INFINITE, 2250 * MS, 65535, 65535, 2500 * MS, false,
       false},
      {"attack starts at its level, steps of 50 ms", &enveloped, 1, 0, 0, 0, 50 * MS, false, false},
      {"half through the attack, half the level", &enveloped, 1, 100 * MS, 32768, 32768, 150 * MS, false, false},
      {"between attack and fade the level holds to the fade", &enveloped, 1, 250 * MS, 65535, 65535, 400 * MS, false,
       false},
      {"half through the fade, between level and fade level", &enveloped, 1, 450 * MS, 39321, 39321, 500 * MS, true,
       false},
  };
  for (const Case& c : cases) {
    MotorStep s = MotorsAt(*c.shape, c.iterations, c.at);
    EXPECT_EQ(s.over, c.over) << c.what;
    // Once an effect is over its step is not compared any further, so the strengths and end times
    // in those rows of the table are not checked.
    if (c.over) continue;
    EXPECT_EQ(s.low, c.low) << c.what;
    EXPECT_EQ(s.high, c.high) << c.what;
    EXPECT_EQ(s.endUs, c.end) << c.what;
    EXPECT_EQ(s.last, c.last) << c.what;
  }
}

// Walking a sine step by step gives the two motors turn about, ten half
// periods in all, and no step that ends where it starts.
TEST(MotorMapping, ASineWalkedStepByStepAlternatesTheMotorsEveryHalfPeriod) {
  EffectShape sine = Shape(EffectKind::SINE, 10000, 500 * MS);
  sine.periodUs = 100 * MS;
  std::string turns;
  uint64_t at = 0;
  // The bound keeps a mapping that is never over from hanging the test. The assertion on endUs
  // inside catches a step that does not move forward, which would repeat the same time for ever.
  for (int guard = 0; guard < 100; ++guard) {
    MotorStep s = MotorsAt(sine, 1, at);
    if (s.over) break;
    ASSERT_GT(s.endUs, at);
    // Records a step as L whenever the low motor runs, so this string alone would not notice both
    // motors running together; the table above checks the high motor.
    turns += s.low ? 'L' : 'H';
    at = s.endUs;
  }
  EXPECT_EQ(turns, "LHLHLHLHLH");
  // The walk has to stop exactly at the duration: ten steps of 50 ms, with no remainder and no
  // overshoot.
  EXPECT_EQ(at, 500 * MS);
}

// --- effects and identity through DirectInput, on the fake back-end ---

class EffectsTest : public ::testing::Test {
 protected:
  // The counts are taken after the reset and before the DirectInput object is made, so di_ itself
  // has to be gone again when TearDown compares them.
  void SetUp() override {
    previous_ = platform::CurrentBackend();
    platform::UseBackend(&fake_);
    platform::ResetUserState();
    devices_ = LiveCount(Live::DEVICE);
    objects_ = LiveCount(Live::COM_OBJECT);
    window_ = MakeWindow();
    void* out = nullptr;
    EXPECT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInput8A, &out, nullptr), DI_OK);
    di_ = static_cast<IDirectInput8A*>(out);
  }
  // di_ is released first because it counts as a live object. The counts are compared before the
  // reset, so they show what the test itself let go of and not what the reset may have cleared.
  void TearDown() override {
    if (di_) di_->Release();
    EXPECT_EQ(LiveCount(Live::DEVICE), devices_);
    EXPECT_EQ(LiveCount(Live::COM_OBJECT), objects_);
    platform::ResetUserState();
    platform::UseBackend(previous_);
  }

  HWND MakeWindow() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "EffectsTestWindow";
    RegisterClassExA(&wc);
    return CreateWindowExA(0, "EffectsTestWindow", "effects", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
  }

  // All pads get the same model guid, so tests of instance guids cannot pass on differences
  // between models. An identity is set only when vendor or product is non-zero; without one the
  // layer has no VID/PID to report. The return value is the fake's index, not a place in the
  // enumeration.
  int AddPad(const char* name, bool gamepad, int rumbleCaps, uint16_t vendor = 0, uint16_t product = 0) {
    backend::PadInfo info;
    std::snprintf(info.name, sizeof(info.name), "%s", name);
    for (int i = 0; i < 16; ++i) info.guid[i] = static_cast<uint8_t>(i + 1);  // one model for all
    info.isGamepad = gamepad;
    int index = gamepad ? fake_.AddPad(info, backend::PAD_AXIS_COUNT, backend::PAD_BUTTON_COUNT, 0)
                        : fake_.AddPad(info, 5, 12, 2);
    fake_.SetPadRumbleCaps(index, rumbleCaps);
    if (vendor || product) {
      backend::PadIdentity id;
      id.vendorId = vendor;
      id.productId = product;
      fake_.SetPadIdentity(index, id);
    }
    return index;
  }

  static BOOL CALLBACK Collect(LPCDIDEVICEINSTANCEA instance, LPVOID ref) {
    static_cast<std::vector<DIDEVICEINSTANCEA>*>(ref)->push_back(*instance);
    return DIENUM_CONTINUE;
  }
  std::vector<DIDEVICEINSTANCEA> Enumerate(DWORD flags = DIEDFL_ATTACHEDONLY) {
    std::vector<DIDEVICEINSTANCEA> seen;
    EXPECT_EQ(di_->EnumDevices(DI8DEVCLASS_GAMECTRL, Collect, &seen, flags), DI_OK);
    return seen;
  }

  // The device on the attached pad at this place of the enumeration, exclusive
  // and in the foreground as the game sets it, acquired when asked.
  IDirectInputDevice8A* Open(size_t place, bool acquire = true) {
    // place counts the attached pads as enumerated, so it shifts when an earlier pad is unplugged.
    // The format and the cooperative level are set before Acquire, because both are refused on an
    // acquired device. The caller owns the returned reference and gets null when there is no such
    // place.
    std::vector<DIDEVICEINSTANCEA> seen = Enumerate();
    if (place >= seen.size()) return nullptr;
    IDirectInputDevice8A* dev = nullptr;
    EXPECT_EQ(di_->CreateDevice(seen[place].guidInstance, &dev, nullptr), DI_OK);
    if (!dev) return nullptr;
    EXPECT_EQ(dev->SetDataFormat(&c_dfDIJoystick2), DI_OK);
    EXPECT_EQ(dev->SetCooperativeLevel(window_, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    if (acquire) {
      EXPECT_EQ(dev->Acquire(), DI_OK);
    }
    return dev;
  }

  // The game's force-feedback test effects: a constant force or a sine, on X and Y.
  struct EffectParams {
    // effect points into the members beside it once Fill has run. The struct therefore has to stay
    // where it is while it is in use: a copy would still point at the arrays and parameters of the
    // original.
    DWORD axes[2] = {DIJOFS_X, DIJOFS_Y};
    LONG direction[2] = {0, 0};
    DICONSTANTFORCE constant{};
    DIPERIODIC periodic{};
    DIEFFECT effect{};
  };
  // Writes the magnitude to both parameter records, and sine decides which of them the effect
  // points to. It has to agree with the effect guid passed to CreateEffect. Durations and periods
  // come in as milliseconds and are stored as microseconds, so 500 becomes 500000.
  static void Fill(EffectParams* p, bool sine, DWORD magnitude, DWORD durationMs, DWORD periodMs = 0) {
    p->constant.lMagnitude = static_cast<LONG>(magnitude);
    p->periodic.dwMagnitude = magnitude;
    p->periodic.dwPeriod = periodMs * MS;
    p->effect.dwSize = sizeof(DIEFFECT);
    p->effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
    p->effect.dwDuration = durationMs * MS;
    p->effect.dwGain = DI_FFNOMINALMAX;
    // No trigger button, so the effect plays when a test starts it and not on a press on the pad.
    p->effect.dwTriggerButton = DIEB_NOTRIGGER;
    p->effect.cAxes = 2;
    p->effect.rgdwAxes = p->axes;
    p->effect.rglDirection = p->direction;
    p->effect.cbTypeSpecificParams = sine ? sizeof(DIPERIODIC) : sizeof(DICONSTANTFORCE);
    p->effect.lpvTypeSpecificParams = sine ? static_cast<void*>(&p->periodic) : static_cast<void*>(&p->constant);
  }

  // "low/high hold" of every record since the last call.
  std::vector<std::string> TakeRumbles() {
    // A command that stops the motors reads "0/0 0". Clearing at the end lets the next call report
    // just what was sent in between, so an empty result means that nothing new reached the pad.
    std::vector<std::string> out;
    for (const auto& r : fake_.Rumbles()) {
      char line[64];
      std::snprintf(line, sizeof(line), "%u/%u %u", r.motors.low, r.motors.high, r.motors.holdMs);
      out.push_back(line);
    }
    fake_.ClearRumbles();
    return out;
  }

  backend::FakeBackend fake_;
  backend::Backend* previous_ = nullptr;
  int devices_ = 0, objects_ = 0;
  HWND window_ = nullptr;
  IDirectInput8A* di_ = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(EffectsTest, InstanceGuidsStayWhileAPadStaysPluggedAndOthersComeAndGo) {
  AddPad("Pad A", true, 0);
  int b = AddPad("Pad B", true, 0);
  AddPad("Pad C", true, 0);
  std::vector<DIDEVICEINSTANCEA> three = Enumerate();
  ASSERT_EQ(three.size(), 3u);
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = 0; j < i; ++j) EXPECT_NE(three[i].guidInstance, three[j].guidInstance);

  // Unplugging the middle pad moves C from place 2 to place 1. A guid derived from the place would
  // now change for C, or open the wrong pad.
  fake_.SetPadPlugged(b, false);
  std::vector<DIDEVICEINSTANCEA> two = Enumerate();
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].guidInstance, three[0].guidInstance);
  EXPECT_EQ(two[1].guidInstance, three[2].guidInstance);  // C moved up a place and kept its guid
  // C's old guid still opens C, now at the place B had.
  IDirectInputDevice8A* dev = nullptr;
  ASSERT_EQ(di_->CreateDevice(three[2].guidInstance, &dev, nullptr), DI_OK);
  DIDEVICEINSTANCEA info{};
  info.dwSize = sizeof(info);
  ASSERT_EQ(dev->GetDeviceInfo(&info), DI_OK);
  EXPECT_STREQ(info.tszInstanceName, "Pad C");
  EXPECT_EQ(dev->Release(), 0u);
  // B's old guid opens nothing, and B plugged back in is a new attachment.
  EXPECT_EQ(di_->CreateDevice(three[1].guidInstance, &dev, nullptr), DIERR_DEVICENOTREG);
  fake_.SetPadPlugged(b, true);
  std::vector<DIDEVICEINSTANCEA> back = Enumerate();
  ASSERT_EQ(back.size(), 3u);
  // B returns to its old place between A and C but under a new guid, so a program that kept the
  // old one has to enumerate again.
  EXPECT_NE(back[1].guidInstance, three[1].guidInstance);
  EXPECT_EQ(back[2].guidInstance, three[2].guidInstance);
}

// Pads plugged in and out from inside the enumeration's callback: the
// enumeration offers what was attached when it began, and a guid of a pad
// gone since opens nothing while the others still open theirs.
TEST_F(EffectsTest, EnumerationWhilePadsComeAndGo) {
  int a = AddPad("Pad A", true, backend::PAD_RUMBLE_MOTORS);
  int b = AddPad("Pad B", true, 0);
  int c = AddPad("Pad C", true, backend::PAD_RUMBLE_MOTORS);
  struct Churn {
    backend::FakeBackend* fake;
    int a, b, c;
    // Filled by the callback, and its size doubles as the trigger: the plugging takes place when
    // the first record arrives. It has to be emptied before each enumeration for that to work
    // again.
    std::vector<DIDEVICEINSTANCEA> seen;
  } churn = {&fake_, a, b, c, {}};
  // Captures nothing, which is what lets the lambda convert to the plain function pointer
  // EnumDevices takes; its state comes in through ref.
  auto callback = [](LPCDIDEVICEINSTANCEA d, LPVOID ref) -> BOOL {
    auto* ch = static_cast<Churn*>(ref);
    ch->seen.push_back(*d);
    if (ch->seen.size() == 1) {
      ch->fake->SetPadPlugged(ch->b, false);  // B goes before it is offered
      ch->fake->SetPadPlugged(ch->a, false);  // and A, just offered, goes too
      ch->fake->SetPadPlugged(ch->a, true);   // and comes back as a new attachment
    }
    return DIENUM_CONTINUE;
  };
  for (DWORD flags : {DWORD{DIEDFL_ATTACHEDONLY}, DWORD{DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK}}) {
    SCOPED_TRACE(flags);
    churn.seen.clear();
    // The pass before left B unplugged, so both pads are put back to give each pass the same three
    // attached pads.
    fake_.SetPadPlugged(a, true);
    fake_.SetPadPlugged(b, true);
    ASSERT_EQ(di_->EnumDevices(DI8DEVCLASS_GAMECTRL, callback, &churn, flags), DI_OK);
    // Without the force-feedback flag A, B and C are offered, B even though it left during the
    // first callback. With the flag B is filtered out, since it was added without motors.
    size_t offered = flags & DIEDFL_FORCEFEEDBACK ? 2u : 3u;
    ASSERT_EQ(churn.seen.size(), offered);
    for (const DIDEVICEINSTANCEA& d : churn.seen) {
      IDirectInputDevice8A* dev = nullptr;
      HRESULT hr = di_->CreateDevice(d.guidInstance, &dev, nullptr);
      // A is attached again by now, but the guid offered belongs to its earlier attachment, so it
      // is as dead as that of B. C was not touched and still opens.
      bool gone = std::string(d.tszInstanceName) != "Pad C";
      EXPECT_EQ(hr, gone ? DIERR_DEVICENOTREG : DI_OK) << d.tszInstanceName;
      if (dev) dev->Release();
    }
    EXPECT_EQ(Enumerate().size(), 2u);  // A (again, under a new guid) and C
  }
}

TEST_F(EffectsTest, CapabilitiesVidPidAndForceFeedbackEnumeration) {
  AddPad("Rumble pad", true, backend::PAD_RUMBLE_MOTORS | backend::PAD_RUMBLE_TRIGGERS, 0x045E, 0x02EA);
  AddPad("Quiet stick", false, 0, 0x4B56, 0x0002);
  AddPad("Nameless", true, backend::PAD_RUMBLE_MOTORS);

  std::vector<DIDEVICEINSTANCEA> ff = Enumerate(DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK);
  ASSERT_EQ(ff.size(), 2u);
  EXPECT_STREQ(ff[0].tszInstanceName, "Rumble pad");
  EXPECT_STREQ(ff[1].tszInstanceName, "Nameless");
  EXPECT_FALSE(fake_.PadIsOpen(0) || fake_.PadIsOpen(1) || fake_.PadIsOpen(2));  // asking left nothing open

  struct Case {
    const char* name;
    DWORD axes, buttons, povs;
    bool forceFeedback;
    HRESULT vidpidAnswer;
    DWORD vidpid;
  };
  // The two ids are packed with the product in the high word and the vendor in the low one: vendor
  // 0x045E and product 0x02EA give 0x02EA045E. Gamepads report one POV although the fake adds them
  // with none, while the stick reports the counts it was added with.
  const Case cases[] = {{"Rumble pad", 6, 13, 1, true, DI_OK, 0x02EA045E},
                        {"Quiet stick", 5, 12, 2, false, DI_OK, 0x00024B56},
                        {"Nameless", 6, 13, 1, true, DIERR_UNSUPPORTED, 0}};
  for (size_t i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    IDirectInputDevice8A* dev = Open(i, false);
    ASSERT_NE(dev, nullptr) << c.name;
    DIDEVCAPS caps{};
    // A size that is too large is refused as well, so dwSize has to match exactly and is not
    // treated as a minimum.
    caps.dwSize = sizeof(caps) + 4;
    EXPECT_EQ(dev->GetCapabilities(&caps), DIERR_INVALIDPARAM) << c.name;
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(dev->GetCapabilities(&caps), DI_OK) << c.name;
    EXPECT_EQ(caps.dwAxes, c.axes) << c.name;
    EXPECT_EQ(caps.dwButtons, c.buttons) << c.name;
    EXPECT_EQ(caps.dwPOVs, c.povs) << c.name;
    EXPECT_TRUE(caps.dwFlags & DIDC_ATTACHED) << c.name;
    EXPECT_EQ((caps.dwFlags & DIDC_FORCEFEEDBACK) != 0, c.forceFeedback) << c.name;

    DIPROPDWORD vidpid{};
    vidpid.diph.dwSize = sizeof(vidpid);
    vidpid.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    vidpid.diph.dwHow = DIPH_DEVICE;
    EXPECT_EQ(dev->GetProperty(DIPROP_VIDPID, &vidpid.diph), c.vidpidAnswer) << c.name;
    if (c.vidpidAnswer == DI_OK) {
      EXPECT_EQ(vidpid.dwData, c.vidpid) << c.name;
    }
    EXPECT_EQ(dev->SetProperty(DIPROP_VIDPID, &vidpid.diph), DIERR_READONLY) << c.name;

    // Auto-centring: kept on a force-feedback device, refused by one without.
    DIPROPDWORD centre = vidpid;
    centre.dwData = DIPROPAUTOCENTER_OFF;
    EXPECT_EQ(dev->SetProperty(DIPROP_AUTOCENTER, &centre.diph), c.forceFeedback ? DI_OK : DIERR_UNSUPPORTED)
        << c.name;
    // A value that is not the one stored, so reading back AUTOCENTER_OFF shows that GetProperty
    // wrote it.
    centre.dwData = 7;
    EXPECT_EQ(dev->GetProperty(DIPROP_AUTOCENTER, &centre.diph), c.forceFeedback ? DI_OK : DIERR_UNSUPPORTED)
        << c.name;
    if (c.forceFeedback) {
      EXPECT_EQ(centre.dwData, static_cast<DWORD>(DIPROPAUTOCENTER_OFF)) << c.name;
    }

    // A pad that cannot vibrate never pretends to take an effect.
    EffectParams p;
    Fill(&p, false, 5000, 500);
    // Any non-null address will do here: the pad without motors has to turn it into null when it
    // refuses the effect.
    IDirectInputEffect* effect = reinterpret_cast<IDirectInputEffect*>(&p);
    HRESULT made = dev->CreateEffect(GUID_ConstantForce, &p.effect, &effect, nullptr);
    // The devices were opened without acquiring them, so a pad with motors still makes the effect
    // but answers DI_DOWNLOADSKIPPED, a success code. Code that compares with DI_OK would wrongly
    // throw the effect away.
    EXPECT_EQ(made, c.forceFeedback ? DI_DOWNLOADSKIPPED : DIERR_UNSUPPORTED) << c.name;
    EXPECT_EQ(effect != nullptr, c.forceFeedback) << c.name;
    if (effect) effect->Release();
    EXPECT_EQ(dev->Release(), 0u) << c.name;
  }
}

TEST_F(EffectsTest, TheTestSequenceReachesTheMotorsWithItsStrengthsAndTimes) {
  AddPad("Rumble pad", true, backend::PAD_RUMBLE_MOTORS);
  IDirectInputDevice8A* dev = Open(0);
  ASSERT_NE(dev, nullptr);

  EffectParams half;
  Fill(&half, false, 5000, 500);
  IDirectInputEffect* constant = nullptr;
  ASSERT_EQ(dev->CreateEffect(GUID_ConstantForce, &half.effect, &constant, nullptr), DI_OK);
  EXPECT_EQ(constant->Start(1, 0), DI_OK);
  // Start sends the command at once, without waiting for a Poll. The constant force is a single
  // step, so it is held for its full 500 ms.
  EXPECT_EQ(TakeRumbles(), (Strings{"32768/32768 500"}));
  DWORD status = 0;
  EXPECT_EQ(constant->GetEffectStatus(&status), DI_OK);
  EXPECT_EQ(status, static_cast<DWORD>(DIEGES_PLAYING));
  // Moving the clock alone sends nothing; the Poll that follows brings the effect up to date. Half
  // way through, the step is unchanged and no command is repeated.
  fake_.Advance(250);
  EXPECT_EQ(dev->Poll(), DI_OK);
  EXPECT_TRUE(TakeRumbles().empty());  // nothing to change half way through
  fake_.Advance(250);
  EXPECT_EQ(dev->Poll(), DI_OK);
  EXPECT_EQ(TakeRumbles(), (Strings{"0/0 0"}));
  EXPECT_EQ(constant->GetEffectStatus(&status), DI_OK);
  EXPECT_EQ(status, 0u);

  // Full magnitude by SetParameters, started by it.
  EffectParams full;
  Fill(&full, false, 10000, 500);
  // Takes over just the magnitude from the new record and starts the effect in the same call, so
  // no separate Start is needed.
  EXPECT_EQ(constant->SetParameters(&full.effect, DIEP_TYPESPECIFICPARAMS | DIEP_START), DI_OK);
  EXPECT_EQ(TakeRumbles(), (Strings{"65535/65535 500"}));
  fake_.Advance(500);
  EXPECT_EQ(dev->Poll(), DI_OK);
  EXPECT_EQ(TakeRumbles(), (Strings{"0/0 0"}));

  // A sine of 100 ms for 500 ms, polled every 10 ms as the game does.
  EffectParams wave;
  Fill(&wave, true, 10000, 500, 100);
  IDirectInputEffect* sine = nullptr;
  ASSERT_EQ(dev->CreateEffect(GUID_Sine, &wave.effect, &sine, nullptr), DI_OK);
  EXPECT_EQ(sine->Start(1, 0), DI_OK);
  // Sixty polls cover 600 ms, which goes past the end at 500 ms, so the final stop is recorded
  // too.
  for (int t = 0; t < 60; ++t) {
    fake_.Advance(10);
    dev->Poll();
  }
  // A step that another follows is held for 150 ms although it lasts 50, so a late poll leaves no
  // gap before the next command replaces it. The tenth half period is the last and is held for
  // just its 50 ms. Ten steps and one stop make eleven records.
  Strings expected;
  for (int half_period = 0; half_period < 9; ++half_period)
    expected.push_back(half_period % 2 ? "0/65535 150" : "65535/0 150");
  expected.push_back("0/65535 50");
  expected.push_back("0/0 0");
  EXPECT_EQ(TakeRumbles(), expected);

  sine->Release();
  constant->Release();
  EXPECT_EQ(dev->Release(), 0u);
  EXPECT_TRUE(TakeRumbles().empty());  // it was quiet already
}

TEST_F(EffectsTest, EffectsReplaceEachOtherAndSeveralPlayAtTheStrongest) {
  AddPad("Rumble pad", true, backend::PAD_RUMBLE_MOTORS);
  IDirectInputDevice8A* dev = Open(0);
  ASSERT_NE(dev, nullptr);
  // Taken with the device already open, so the later comparison counts effects alone: after twenty
  // presses one may be left.
  int objects = LiveCount(Live::COM_OBJECT);
  // Twenty quick presses: each one lets go of the last effect and plays a new one.
  IDirectInputEffect* current = nullptr;
  for (int press = 0; press < 20; ++press) {
    // Releasing an effect that is still playing has to stop it, otherwise its strength would be
    // mixed into the next one.
    if (current) current->Release();
    EffectParams p;
    Fill(&p, press % 2 == 1, 1000 + 400 * static_cast<DWORD>(press), 500, 100);
    ASSERT_EQ(dev->CreateEffect(press % 2 ? GUID_Sine : GUID_ConstantForce, &p.effect, &current, nullptr), DI_OK);
    ASSERT_EQ(current->Start(1, 0), DI_OK);
    fake_.Advance(3);
    dev->Poll();
  }
  EXPECT_EQ(LiveCount(Live::COM_OBJECT), objects + 1);
  // The motors play the last press alone, a sine of magnitude 8600 on its
  // first half period: the constant force before it would drive the high motor.
  ASSERT_FALSE(fake_.Rumbles().empty());
  // The last press is number 19, so its magnitude is 1000 + 400 * 19 = 8600, and 8600 / 10000 *
  // 65535 rounds to 56360. The checks of a zero high motor and of the 150 ms hold tell it from the
  // constant force of press 18.
  EXPECT_EQ(TakeRumbles().back(), "56360/0 150");
  current->Release();
  EXPECT_EQ(TakeRumbles(), (Strings{"0/0 0"}));

  // Two at once: each motor at the stronger of them; DIES_SOLO stops the other.
  EffectParams weak, strong;
  Fill(&weak, false, 2500, 1000);
  Fill(&strong, true, 10000, 1000, 100);
  IDirectInputEffect *a = nullptr, *b = nullptr;
  ASSERT_EQ(dev->CreateEffect(GUID_ConstantForce, &weak.effect, &a, nullptr), DI_OK);
  ASSERT_EQ(dev->CreateEffect(GUID_Sine, &strong.effect, &b, nullptr), DI_OK);
  ASSERT_EQ(a->Start(1, 0), DI_OK);
  ASSERT_EQ(b->Start(1, 0), DI_OK);
  // The sine drives the low motor at full and leaves the high one to the constant force: 65535
  // beats 16384 on the low side, 16384 beats 0 on the high side. The hold follows the sine, whose
  // step changes sooner.
  EXPECT_EQ(TakeRumbles(), (Strings{"16384/16384 1000", "65535/16384 150"}));
  ASSERT_EQ(a->Start(1, DIES_SOLO), DI_OK);
  EXPECT_EQ(TakeRumbles(), (Strings{"16384/16384 1000"}));
  a->Release();
  b->Release();
  // One stop command for two releases: the solo start had already ended b, so just the release of
  // a had something to silence.
  EXPECT_EQ(TakeRumbles(), (Strings{"0/0 0"}));
  EXPECT_EQ(dev->Release(), 0u);
}

TEST_F(EffectsTest, EffectCallsAnswerForTheDeviceAndTheirParameters) {
  AddPad("Rumble pad", true, backend::PAD_RUMBLE_MOTORS);
  // Left unacquired so that the answers for parameters, acquisition and exclusivity can be told
  // apart one after the other.
  IDirectInputDevice8A* dev = Open(0, false);
  ASSERT_NE(dev, nullptr);
  EffectParams good;
  Fill(&good, true, 10000, 500, 100);

  // Parameters that are refused, each leaving no effect behind.
  struct Case {
    const char* what;
    void (*spoil)(EffectParams*);
    HRESULT answer;
  };
  // Each row spoils one field of a sine that is otherwise valid, so the refusal can be traced to
  // that field. Two rows sit right on a limit: a gain of 10001 is one above the maximum, and a
  // phase of 36000 is a full 360 degrees, the first value no longer allowed.
  const Case cases[] = {
      {"a record of the wrong size", [](EffectParams* p) { p->effect.dwSize = 12; }, DIERR_INVALIDPARAM},
      {"a gain above the nominal maximum", [](EffectParams* p) { p->effect.dwGain = 10001; }, DIERR_INVALIDPARAM},
      {"periodic parameters of the wrong size", [](EffectParams* p) { p->effect.cbTypeSpecificParams = 4; },
       DIERR_INVALIDPARAM},
      {"no type-specific parameters", [](EffectParams* p) { p->effect.lpvTypeSpecificParams = nullptr; },
       DIERR_INVALIDPARAM},
      {"a phase of a whole turn", [](EffectParams* p) { p->periodic.dwPhase = 36000; }, DIERR_INVALIDPARAM},
      {"axes announced but missing", [](EffectParams* p) { p->effect.rgdwAxes = nullptr; }, DIERR_INVALIDPARAM},
  };
  for (const Case& c : cases) {
    EffectParams p;
    Fill(&p, true, 10000, 500, 100);
    c.spoil(&p);
    IDirectInputEffect* e = reinterpret_cast<IDirectInputEffect*>(&p);
    EXPECT_EQ(dev->CreateEffect(GUID_Sine, &p.effect, &e, nullptr), c.answer) << c.what;
    EXPECT_EQ(e, nullptr) << c.what;
  }
  IDirectInputEffect* e = nullptr;
  EXPECT_EQ(dev->CreateEffect(GUID_Joystick, &good.effect, &e, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(dev->CreateEffect(GUID_Sine, &good.effect, nullptr, nullptr), E_POINTER);

  // Made without parameters it cannot play until it has them.
  ASSERT_EQ(dev->CreateEffect(GUID_Sine, nullptr, &e, nullptr), DI_OK);
  // The device is not acquired either, so this answer shows that missing parameters are reported
  // ahead of missing acquisition.
  EXPECT_EQ(e->Start(1, 0), DIERR_INCOMPLETEEFFECT);
  // Not acquired, then acquired but shared: no effect plays.
  EXPECT_EQ(e->SetParameters(&good.effect, DIEP_ALLPARAMS), DI_DOWNLOADSKIPPED);
  EXPECT_EQ(e->Start(1, 0), DIERR_NOTACQUIRED);
  EXPECT_EQ(dev->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  EXPECT_EQ(e->Start(1, 0), DIERR_NOTEXCLUSIVEACQUIRED);
  // The device is still shared here, yet the answer is about the count: zero iterations are
  // refused before exclusivity is looked at.
  EXPECT_EQ(e->Start(0, 0), DIERR_INVALIDPARAM);
  EXPECT_TRUE(fake_.Rumbles().empty());
  // The cooperative level cannot change while the device is acquired, so it has to be given up and
  // taken again.
  dev->Unacquire();
  ASSERT_EQ(dev->SetCooperativeLevel(window_, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  // Plays with the parameters stored while the device was not acquired; DI_DOWNLOADSKIPPED had
  // kept them, and they need not be set again.
  EXPECT_EQ(e->Start(1, 0), DI_OK);
  // Going to the background stops it, as losing acquisition does on Windows.
  fake_.SetForeground(false);
  EXPECT_EQ(dev->Poll(), DIERR_INPUTLOST);
  // Two records in all: the start of the sine and the stop sent by the Poll that noticed the loss.
  // The refused starts before them sent nothing.
  EXPECT_EQ(TakeRumbles(), (Strings{"65535/0 150", "0/0 0"}));
  EXPECT_EQ(e->Start(1, 0), DIERR_NOTACQUIRED);
  fake_.SetForeground(true);
  e->Release();
  EXPECT_EQ(dev->Release(), 0u);
}

TEST_F(EffectsTest, UnplugDuringAnEffectThenReplugAndAnEffectOnAGoneDevice) {
  int pad = AddPad("Rumble pad", true, backend::PAD_RUMBLE_MOTORS);
  IDirectInputDevice8A* dev = Open(0);
  ASSERT_NE(dev, nullptr);
  EffectParams p;
  Fill(&p, false, 10000, 500);
  IDirectInputEffect* e = nullptr;
  ASSERT_EQ(dev->CreateEffect(GUID_ConstantForce, &p.effect, &e, nullptr), DI_OK);
  ASSERT_EQ(e->Start(1, 0), DI_OK);
  // Drops the command from Start, so that the emptiness check further down covers just the time
  // after the pad was pulled.
  fake_.ClearRumbles();

  fake_.SetPadPlugged(pad, false);
  fake_.Advance(100);
  EXPECT_EQ(e->Stop(), DIERR_INPUTLOST);  // the first call to find it gone says so
  EXPECT_EQ(e->Start(1, 0), DIERR_NOTACQUIRED);
  EXPECT_EQ(dev->Poll(), DIERR_NOTACQUIRED);
  // Starts as playing, so the zero below proves that GetEffectStatus writes a status even when it
  // fails.
  DWORD status = DIEGES_PLAYING;
  EXPECT_EQ(e->GetEffectStatus(&status), DIERR_NOTACQUIRED);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(dev->Acquire(), DIERR_INPUTLOST);
  EXPECT_TRUE(fake_.Rumbles().empty());  // an unplugged pad is told nothing

  // Plugged back in, the same effect plays again once the device is acquired.
  fake_.SetPadPlugged(pad, true);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  // The effect begins again from its start with the full 500 ms; the time it had left when the pad
  // was pulled is not carried over.
  ASSERT_EQ(e->Start(1, 0), DI_OK);
  EXPECT_EQ(TakeRumbles(), (Strings{"65535/65535 500"}));

  // The device goes while its effect plays: the motors stop, and the effect
  // answers that it has no device from then on.
  EXPECT_EQ(dev->Release(), 0u);
  EXPECT_EQ(TakeRumbles(), (Strings{"0/0 0"}));
  EXPECT_FALSE(fake_.PadIsOpen(pad));
  EXPECT_EQ(e->Start(1, 0), DIERR_NOTINITIALIZED);
  EXPECT_EQ(e->Stop(), DIERR_NOTINITIALIZED);
  EXPECT_EQ(e->SetParameters(&p.effect, DIEP_ALLPARAMS), DIERR_NOTINITIALIZED);
  EXPECT_EQ(e->Unload(), DIERR_NOTINITIALIZED);
  // The effect object outlives its device until its own last reference goes, and TearDown would
  // count it as a leak if this call were left out.
  EXPECT_EQ(e->Release(), 0u);
}

}  // namespace
