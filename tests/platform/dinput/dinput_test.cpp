// dinput_test.cpp - contract tests of the DirectInput layer: enumeration, devices, acquisition, samples.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "backend/fake/fake_backend.h"
#include "dinput/dinput_internal.h"
#include "layer.h"

namespace {

using platform::Live;
using platform::LiveCount;

// Drives the DirectInput layer through its COM interfaces while a fake back-end supplies the pads,
// their plug state and the foreground state. A test adds pads to the fake, enumerates them,
// creates devices from the enumerated guids and compares the HRESULTs and samples with fixed
// expectations. The fixture owns the fake and records live-object counts before a test starts;
// tests release what they opened before those counts are compared again. The normal call order is
// data format, cooperative level, Acquire, Poll, GetDeviceState, and several tests break that
// order to pin the error code it gives.
const GUID UNKNOWN_IID = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// --- the DirectInput object and its devices on the fake back-end ---

class DinputTest : public ::testing::Test {
 protected:
  // previous_ has to be read before Restart installs the fake, or TearDown would have no way back
  // to the back-end that was current before.
  void SetUp() override {
    previous_ = platform::CurrentBackend();
    Restart();
  }
  // The reset runs while the fake is still installed, so what the layer tears down goes to the
  // pads it was opened on. The old back-end returns before the fixture, and fake_ with it, is
  // destroyed; otherwise the current back-end would be a dangling pointer.
  void TearDown() override {
    platform::ResetUserState();
    platform::UseBackend(previous_);
  }

  // A fresh fake back-end and layer, for each case of a table.
  void Restart() {
    platform::UseBackend(&fake_);  // what is left of the layer goes down on our own fake
    platform::ResetUserState();
    // Assigning a new FakeBackend drops the pads and settings of the case before, while the
    // address given to UseBackend stays the same. It follows the reset, so that devices still open
    // are closed on the pads they belong to.
    fake_ = backend::FakeBackend();
    platform::UseBackend(&fake_);
    // The baselines are taken last, once the reset is over. Leak checks compare against them and
    // not against zero, so objects that were alive before the test do not count as leaks.
    devices_ = LiveCount(Live::DEVICE);
    objects_ = LiveCount(Live::COM_OBJECT);
    timers_ = LiveCount(Live::TIMER);
  }

  // RegisterClassExA fails on a repeat call and its result is ignored, since CreateWindowExA finds
  // the class by name. The window belongs to the caller; nothing in this helper destroys it.
  HWND MakeWindow() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "DinputTestWindow";
    RegisterClassExA(&wc);  // a second window reuses the class
    HWND w = CreateWindowExA(0, "DinputTestWindow", "dinput test", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(w, nullptr);
    return w;
  }

  // Returns the fake's own index, which goes on counting unplugged pads and so can differ from the
  // pad's place in an enumeration. The guid depends on model alone: model 1 gives the bytes 0x10
  // to 0x1F, so two pads of one model share it. Models up to 15 stay distinct; 16 would wrap round
  // to the bytes of model 0. A pad that is not a gamepad gets 4 axes, 12 buttons and 1 POV.
  int AddPad(const char* name, bool gamepad, uint8_t model) {
    backend::PadInfo info;
    std::snprintf(info.name, sizeof(info.name), "%s", name);
    for (int i = 0; i < 16; ++i) info.guid[i] = static_cast<uint8_t>(model * 16 + i);
    info.isGamepad = gamepad;
    return gamepad ? fake_.AddPad(info, backend::PAD_AXIS_COUNT, backend::PAD_BUTTON_COUNT, 0)
                   : fake_.AddPad(info, 4, 12, 1);
  }

  // The caller gets one reference and has to release it before ExpectNothingLeft. A failed
  // creation is recorded by EXPECT_EQ without stopping the test, which is why some callers still
  // assert that the result is not null.
  IDirectInput8A* NewDirectInput() {
    void* out = nullptr;
    EXPECT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInput8A, &out, nullptr), DI_OK);
    return static_cast<IDirectInput8A*>(out);
  }

  // Copies the record by value, because the pointer belongs to the enumeration and is not kept
  // after the callback returns.
  static BOOL CALLBACK Collect(LPCDIDEVICEINSTANCEA instance, LPVOID ref) {
    static_cast<std::vector<DIDEVICEINSTANCEA>*>(ref)->push_back(*instance);
    return DIENUM_CONTINUE;
  }
  // Stops after one record, which lets a test tell an enumeration that heeds DIENUM_STOP from one
  // that goes on to the next pad.
  static BOOL CALLBACK CollectFirst(LPCDIDEVICEINSTANCEA instance, LPVOID ref) {
    static_cast<std::vector<DIDEVICEINSTANCEA>*>(ref)->push_back(*instance);
    return DIENUM_STOP;
  }

  // EnumDevices runs the callback before it returns, so the address of a local vector can serve as
  // its context.
  std::vector<DIDEVICEINSTANCEA> Enumerate(IDirectInput8A* di, DWORD devType = DI8DEVCLASS_GAMECTRL) {
    std::vector<DIDEVICEINSTANCEA> seen;
    EXPECT_EQ(di->EnumDevices(devType, Collect, &seen, DIEDFL_ATTACHEDONLY), DI_OK);
    return seen;
  }

  // A device on the first attached pad, with the data format set.
  IDirectInputDevice8A* OpenFirst(IDirectInput8A* di) {
    // Two calls give two separate devices on the same pad, which the tests of shared and exclusive
    // acquisition build on. The result is null when no pad is attached or the creation fails, so
    // callers assert on it. The cooperative level is left for the test to set.
    IDirectInputDevice8A* dev = nullptr;
    std::vector<DIDEVICEINSTANCEA> seen = Enumerate(di);
    if (seen.empty()) return nullptr;
    EXPECT_EQ(di->CreateDevice(seen[0].guidInstance, &dev, nullptr), DI_OK);
    if (dev) {
      EXPECT_EQ(dev->SetDataFormat(&c_dfDIJoystick2), DI_OK);
    }
    return dev;
  }

  // Belongs after the last Release of a test, when the counts must be back at the baselines from
  // Restart. A device, COM object or timer that outlives its owner shows up as a count above its
  // baseline.
  void ExpectNothingLeft() {
    EXPECT_EQ(LiveCount(Live::DEVICE), devices_);
    EXPECT_EQ(LiveCount(Live::COM_OBJECT), objects_);
    EXPECT_EQ(LiveCount(Live::TIMER), timers_);
  }

  backend::FakeBackend fake_;
  backend::Backend* previous_ = nullptr;
  int devices_ = 0, objects_ = 0, timers_ = 0;
};

// A refused data format is one of the layer's injected faults: it fails the
// calls it was set for, whatever the format, and the reset between tests clears it.
TEST_F(DinputTest, AnInjectedFormatRefusalFailsItsCallsAndTheResetClearsIt) {
  AddPad("Pad", true, 1);
  IDirectInput8A* di = NewDirectInput();
  ASSERT_NE(di, nullptr);
  std::vector<DIDEVICEINSTANCEA> seen = Enumerate(di);
  ASSERT_EQ(seen.size(), 1u);
  IDirectInputDevice8A* dev = nullptr;
  ASSERT_EQ(di->CreateDevice(seen[0].guidInstance, &dev, nullptr), DI_OK);
  // Two refusals after one call that is let through: four calls answer OK, refused, refused, OK.
  // The format is valid in all four, so the refusals can come from the injected fault alone.
  platform::InjectFault(platform::Fault::SET_DATA_FORMAT, 2, 1);
  EXPECT_EQ(dev->SetDataFormat(&c_dfDIJoystick2), DI_OK);  // the one call let through first
  EXPECT_EQ(dev->SetDataFormat(&c_dfDIJoystick2), DIERR_INVALIDPARAM);
  EXPECT_EQ(dev->SetDataFormat(&c_dfDIJoystick2), DIERR_INVALIDPARAM);
  EXPECT_EQ(dev->SetDataFormat(&c_dfDIJoystick2), DI_OK);
  // These refusals are armed but not used up before the reset. If the reset left them standing,
  // the next SetDataFormat would fail; its DI_OK also shows that a device made before the reset
  // still takes calls.
  platform::InjectFault(platform::Fault::SET_DATA_FORMAT, 3);
  platform::ResetUserState();
  EXPECT_EQ(dev->SetDataFormat(&c_dfDIJoystick2), DI_OK);
  dev->Release();
  di->Release();
}

TEST_F(DinputTest, CreateAcceptsOnlyTheVersion8AnsiInterface) {
  // Starts out non-null, so the null check after the refused call proves that the layer cleared it
  // and did not merely leave it alone.
  void* out = &out;
  EXPECT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInput8A, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInputDevice8A, &out, nullptr),
            DIERR_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // Differs from Windows, which has codes of its own for older and newer versions.
  EXPECT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), 0x0700, IID_IDirectInput8A, &out, nullptr),
            DIERR_NOINTERFACE);
  EXPECT_EQ(LiveCount(Live::COM_OBJECT), objects_);

  IDirectInput8A* di = NewDirectInput();
  ASSERT_NE(di, nullptr);
  EXPECT_EQ(LiveCount(Live::COM_OBJECT), objects_ + 1);
  // A successful QueryInterface adds a reference and returns the same pointer; the refused one
  // adds none and nulls its output. The count therefore goes 1, 2, 2, and the two releases below
  // answer 1 and 0.
  void* unknown = nullptr;
  ASSERT_EQ(di->QueryInterface(UNKNOWN_IID, &unknown), S_OK);
  EXPECT_EQ(unknown, static_cast<void*>(di));
  EXPECT_EQ(di->QueryInterface(IID_IDirectInputDevice8A, &unknown), E_NOINTERFACE);
  EXPECT_EQ(unknown, nullptr);
  EXPECT_EQ(di->Release(), 1u);  // the reference QueryInterface added
  EXPECT_EQ(LiveCount(Live::COM_OBJECT), objects_ + 1);
  EXPECT_EQ(di->Release(), 0u);
  ExpectNothingLeft();
}

TEST_F(DinputTest, EnumerationOffersAttachedPadsInOrderEachOpeningItself) {
  AddPad("Pad A", true, 1);
  AddPad("Stick B", false, 2);
  int gone = AddPad("Gone", true, 3);
  AddPad("Pad C", true, 1);  // the same model as A
  fake_.SetPadPlugged(gone, false);
  // Index 2 is the unplugged pad, so the third pad offered is the fake's pad 3. The loops below
  // use this table to get from a place in the enumeration to the pad behind it.
  const int fakeIndex[] = {0, 1, 3};

  IDirectInput8A* di = NewDirectInput();
  std::vector<DIDEVICEINSTANCEA> seen = Enumerate(di);
  ASSERT_EQ(seen.size(), 3u);
  const char* names[] = {"Pad A", "Stick B", "Pad C"};
  const DWORD types[] = {DI8DEVTYPE_GAMEPAD, DI8DEVTYPE_JOYSTICK, DI8DEVTYPE_GAMEPAD};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].dwSize, sizeof(DIDEVICEINSTANCEA));
    EXPECT_STREQ(seen[i].tszInstanceName, names[i]);
    EXPECT_STREQ(seen[i].tszProductName, names[i]);
    EXPECT_EQ(seen[i].dwDevType, types[i]);
    // Compares each pair once. Pads A and C have the same model and so the same product guid,
    // which means the instance guid has to tell them apart by something else.
    for (size_t j = 0; j < i; ++j) EXPECT_NE(seen[i].guidInstance, seen[j].guidInstance) << i << " vs " << j;
  }
  EXPECT_EQ(seen[0].guidProduct, seen[2].guidProduct);
  EXPECT_NE(seen[0].guidProduct, seen[1].guidProduct);
  EXPECT_EQ(seen[0].guidProduct.Data1, 0x13121110u);  // the pad guid's first bytes, little-endian

  // Each guidInstance opens its own pad and no other. Differs from Windows,
  // where a pad plugged back into the same port keeps its guid: here each
  // plug-in is a new guid (it stays while the pad stays plugged in).
  for (size_t i = 0; i < seen.size(); ++i) {
    IDirectInputDevice8A* dev = nullptr;
    ASSERT_EQ(di->CreateDevice(seen[i].guidInstance, &dev, nullptr), DI_OK) << names[i];
    EXPECT_EQ(LiveCount(Live::DEVICE), devices_ + 1);
    // Looks at all four pads, so opening a wrong pad as well as the right one would fail too.
    for (int p = 0; p < 4; ++p) EXPECT_EQ(fake_.PadIsOpen(p), p == fakeIndex[i]) << names[i] << ", pad " << p;
    // The device describes itself as enumeration offered it, given the right size.
    DIDEVICEINSTANCEA info;
    // The filler byte makes unwritten parts of the record visible: the memcmp below covers the
    // whole struct, including the bytes after the end of each name. The refused calls come first,
    // and then dwSize is set to the size that is accepted.
    std::memset(&info, 0x5A, sizeof(info));
    info.dwSize = sizeof(info) - 1;
    EXPECT_EQ(dev->GetDeviceInfo(&info), DIERR_INVALIDPARAM) << names[i];
    EXPECT_EQ(dev->GetDeviceInfo(nullptr), E_POINTER) << names[i];
    info.dwSize = sizeof(info);
    ASSERT_EQ(dev->GetDeviceInfo(&info), DI_OK) << names[i];
    EXPECT_EQ(std::memcmp(&info, &seen[i], sizeof(info)), 0) << names[i];
    EXPECT_EQ(dev->Release(), 0u);
    EXPECT_FALSE(fake_.PadIsOpen(fakeIndex[i]));
  }

  EXPECT_EQ(Enumerate(di, DI8DEVCLASS_ALL).size(), 3u);
  std::vector<DIDEVICEINSTANCEA> first;
  // Ending the enumeration from the callback still counts as success, so the call answers DI_OK
  // with a single record collected.
  EXPECT_EQ(di->EnumDevices(DI8DEVCLASS_GAMECTRL, CollectFirst, &first, DIEDFL_ATTACHEDONLY), DI_OK);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_STREQ(first[0].tszInstanceName, "Pad A");
  // Differs from Windows: the layer offers game controllers only, no keyboard or mouse.
  EXPECT_TRUE(Enumerate(di, DI8DEVCLASS_KEYBOARD).empty());
  di->Release();
  ExpectNothingLeft();
}

TEST_F(DinputTest, CreateDeviceRefusesWhatItCannotOpenAndLeavesNothingOpen) {
  AddPad("Pad A", true, 1);
  int b = AddPad("Pad B", true, 2);
  IDirectInput8A* di = NewDirectInput();
  std::vector<DIDEVICEINSTANCEA> seen = Enumerate(di);
  ASSERT_EQ(seen.size(), 2u);

  struct Case {
    const char* what;
    GUID instance;
  };
  // Both guids were taken while the pads were fine. Pad 0 is still attached and still has a valid
  // guid, so this case reaches the opening of the pad and fails there.
  fake_.SetPadOpenFails(0, true);
  GUID forged = seen[1].guidInstance;
  // One flipped bit leaves a guid that looks almost like that of pad B, so a lookup that compared
  // just a part of it could be fooled.
  forged.Data4[0] ^= 1;
  const Case cases[] = {{"a pad that fails to open", seen[0].guidInstance},
                        {"a guid that is not a device", IID_IDirectInput8A},
                        {"the product guid of all joysticks", GUID_Joystick},
                        {"a guid whose pad is not the one at that place", forged}};
  for (const Case& c : cases) {
    // Points at itself to be non-null, so that a failed CreateDevice has to clear it.
    IDirectInputDevice8A* dev = reinterpret_cast<IDirectInputDevice8A*>(&dev);
    // Failure codes are negative HRESULTs, so this accepts whichever one the case gives; the table
    // pins the refusal, not the exact code.
    EXPECT_LT(di->CreateDevice(c.instance, &dev, nullptr), 0) << c.what;
    EXPECT_EQ(dev, nullptr) << c.what;
    EXPECT_FALSE(fake_.PadIsOpen(0) || fake_.PadIsOpen(1)) << c.what;
    EXPECT_EQ(LiveCount(Live::DEVICE), devices_) << c.what;
  }
  // Once B is unplugged, its guid no longer names an attached pad.
  fake_.SetPadPlugged(b, false);
  IDirectInputDevice8A* dev = nullptr;
  EXPECT_EQ(di->CreateDevice(seen[1].guidInstance, &dev, nullptr), DIERR_DEVICENOTREG);
  EXPECT_FALSE(fake_.PadIsOpen(b));
  di->Release();
  ExpectNothingLeft();
}

TEST_F(DinputTest, CooperativeLevelNeedsOneOfEachPairAndARealWindowForForeground) {
  AddPad("Pad", true, 1);
  HWND window = MakeWindow();
  // A handle that is not null but no longer names a window, which separates a check for a live
  // window from a plain null check.
  HWND destroyed = MakeWindow();
  DestroyWindow(destroyed);
  struct Case {
    DWORD flags;
    HWND window;
    bool ok;
  };
  // Valid flags hold exactly one of EXCLUSIVE and NONEXCLUSIVE, exactly one of FOREGROUND and
  // BACKGROUND, and no further bit. A null window passes just with NONEXCLUSIVE and BACKGROUND
  // together, and a destroyed one is refused even there.
  const Case cases[] = {
      {DISCL_EXCLUSIVE | DISCL_FOREGROUND, window, true},
      {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, window, true},
      {DISCL_EXCLUSIVE | DISCL_BACKGROUND, window, true},
      {DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, window, true},
      {DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, nullptr, true},
      {DISCL_EXCLUSIVE | DISCL_FOREGROUND, nullptr, false},
      {DISCL_EXCLUSIVE | DISCL_FOREGROUND, destroyed, false},
      {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, nullptr, false},
      {DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, destroyed, false},
      {0, window, false},
      {DISCL_FOREGROUND, window, false},
      {DISCL_EXCLUSIVE, window, false},
      {DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, window, false},
      {DISCL_EXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND, window, false},
      {DISCL_EXCLUSIVE | DISCL_FOREGROUND | 0x10, window, false},
  };
  IDirectInput8A* di = NewDirectInput();
  IDirectInputDevice8A* dev = OpenFirst(di);
  ASSERT_NE(dev, nullptr);
  for (const Case& c : cases) {
    HRESULT hr = dev->SetCooperativeLevel(c.window, c.flags);
    if (c.ok)
      EXPECT_EQ(hr, DI_OK) << "flags " << c.flags;
    else
      EXPECT_EQ(hr, DIERR_INVALIDPARAM) << "flags " << c.flags;
  }
  ASSERT_EQ(dev->Acquire(), DI_OK);
  // The same window and flags were accepted in the first case of the table, so this refusal comes
  // from the device being acquired.
  EXPECT_EQ(dev->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DIERR_ACQUIRED);
  dev->Release();
  di->Release();
  ExpectNothingLeft();
}

TEST_F(DinputTest, OnlyTheJoystickFormatIsUnderstoodAndNotWhileAcquired) {
  AddPad("Pad", true, 1);
  IDirectInput8A* di = NewDirectInput();
  std::vector<DIDEVICEINSTANCEA> seen = Enumerate(di);
  ASSERT_EQ(seen.size(), 1u);
  IDirectInputDevice8A* dev = nullptr;
  // Created by hand because OpenFirst would already set the format, and the first Acquire below
  // needs a device without one.
  ASSERT_EQ(di->CreateDevice(seen[0].guidInstance, &dev, nullptr), DI_OK);

  EXPECT_EQ(c_dfDIJoystick2.dwDataSize, 272u);
  EXPECT_EQ(dev->Acquire(), DIERR_INVALIDPARAM);  // no format yet
  // Only the record size differs from the accepted format. 80 bytes is the size of the smaller
  // DIJOYSTATE: eight LONGs, four POVs and 32 button bytes.
  DIDATAFORMAT shortRecord = c_dfDIJoystick2;
  shortRecord.dwDataSize = 80;
  EXPECT_EQ(dev->SetDataFormat(&shortRecord), DIERR_INVALIDPARAM);
  EXPECT_EQ(dev->SetDataFormat(nullptr), DIERR_INVALIDPARAM);
  EXPECT_EQ(dev->SetDataFormat(&c_dfDIJoystick2), DI_OK);
  EXPECT_EQ(dev->Acquire(), DI_OK);
  // Repeating Acquire or Unacquire is harmless: S_FALSE and DI_NOEFFECT are both success codes
  // that say nothing changed. A caller that tests for DI_OK alone would take them for errors.
  EXPECT_EQ(dev->Acquire(), S_FALSE);
  EXPECT_EQ(dev->SetDataFormat(&c_dfDIJoystick2), DIERR_ACQUIRED);
  EXPECT_EQ(dev->Unacquire(), DI_OK);
  EXPECT_EQ(dev->Unacquire(), DI_NOEFFECT);
  EXPECT_EQ(dev->SetDataFormat(&c_dfDIJoystick2), DI_OK);

  void* same = nullptr;
  ASSERT_EQ(dev->QueryInterface(IID_IDirectInputDevice8A, &same), S_OK);
  EXPECT_EQ(same, static_cast<void*>(dev));
  // One reference from CreateDevice, one from QueryInterface and this one make three. The pad has
  // to stay open down to the last of them and close with it.
  EXPECT_EQ(dev->AddRef(), 3u);
  EXPECT_EQ(dev->Release(), 2u);
  EXPECT_EQ(dev->Release(), 1u);
  EXPECT_TRUE(fake_.PadIsOpen(0));
  EXPECT_EQ(dev->Release(), 0u);
  EXPECT_FALSE(fake_.PadIsOpen(0));
  di->Release();
  ExpectNothingLeft();
}

TEST_F(DinputTest, RangePropertyByOffsetOrForTheWholeDevice) {
  int pad = AddPad("Pad", true, 1);
  // Both axes sit at full deflection, so each reads as the upper end of its range: 65535 by
  // default, 2000 after a range of 0 to 2000. A refused property shows up as an unchanged 65535.
  fake_.SetPadAxis(pad, backend::PAD_AXIS_LEFT_X, 32767);
  fake_.SetPadAxis(pad, backend::PAD_AXIS_LEFT_Y, 32767);
  struct Case {
    const char* what;
    DWORD size, headerSize, obj, how;
    LONG min, max;
    HRESULT hr;
    LONG x, y;  // lX and lY afterwards, both axes at full
  };
  // HEAD is smaller than SIZE, so passing it as the record size announces a range record without
  // its minimum and maximum.
  const DWORD SIZE = sizeof(DIPROPRANGE), HEAD = sizeof(DIPROPHEADER);
  const DWORD Y = offsetof(DIJOYSTATE2, lY);
  const Case cases[] = {
      {"Y by offset", SIZE, HEAD, Y, DIPH_BYOFFSET, 0, 2000, DI_OK, 65535, 2000},
      {"the whole device", SIZE, HEAD, 0, DIPH_DEVICE, -100, 100, DI_OK, 100, 100},
      {"short record", HEAD, HEAD, Y, DIPH_BYOFFSET, 0, 2000, DIERR_INVALIDPARAM, 65535, 65535},
      {"wrong header size", SIZE, 12, Y, DIPH_BYOFFSET, 0, 2000, DIERR_INVALIDPARAM, 65535, 65535},
      {"offset inside an axis", SIZE, HEAD, 2, DIPH_BYOFFSET, 0, 2000, DIERR_INVALIDPARAM, 65535, 65535},
      {"offset of a POV", SIZE, HEAD, offsetof(DIJOYSTATE2, rgdwPOV), DIPH_BYOFFSET, 0, 2000, DIERR_INVALIDPARAM,
       65535, 65535},
      {"device with an object", SIZE, HEAD, Y, DIPH_DEVICE, 0, 2000, DIERR_INVALIDPARAM, 65535, 65535},
      {"minimum above maximum", SIZE, HEAD, Y, DIPH_BYOFFSET, 2000, 0, DIERR_INVALIDPARAM, 65535, 65535},
  };
  IDirectInput8A* di = NewDirectInput();
  for (const Case& c : cases) {
    // A new device for each case starts from the default range, so an accepted range cannot leak
    // into the next row.
    IDirectInputDevice8A* dev = OpenFirst(di);
    ASSERT_NE(dev, nullptr);
    DIPROPRANGE range{};
    range.diph.dwSize = c.size;
    range.diph.dwHeaderSize = c.headerSize;
    range.diph.dwObj = c.obj;
    range.diph.dwHow = c.how;
    range.lMin = c.min;
    range.lMax = c.max;
    EXPECT_EQ(dev->SetProperty(DIPROP_RANGE, &range.diph), c.hr) << c.what;
    ASSERT_EQ(dev->Acquire(), DI_OK);
    ASSERT_EQ(dev->Poll(), DI_OK);
    DIJOYSTATE2 state;
    ASSERT_EQ(dev->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, c.x) << c.what;
    EXPECT_EQ(state.lY, c.y) << c.what;
    dev->Release();
  }
  di->Release();
  ExpectNothingLeft();
}

TEST_F(DinputTest, PollAndStateNeedAnAcquiredDeviceAndTheFullRecord) {
  int pad = AddPad("Pad", true, 1);
  IDirectInput8A* di = NewDirectInput();
  IDirectInputDevice8A* dev = OpenFirst(di);
  ASSERT_NE(dev, nullptr);
  DIJOYSTATE2 state;
  EXPECT_EQ(dev->Poll(), DIERR_NOTACQUIRED);
  EXPECT_EQ(dev->GetDeviceState(sizeof(state), &state), DIERR_NOTACQUIRED);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  // Asked on an acquired device, so the refusal is about the size; before Acquire the answer was
  // DIERR_NOTACQUIRED even with correct arguments.
  EXPECT_EQ(dev->GetDeviceState(80, &state), DIERR_INVALIDPARAM);
  EXPECT_EQ(dev->GetDeviceState(sizeof(state), nullptr), DIERR_INVALIDPARAM);

  // The state is the last polled sample, not a fresh read.
  fake_.SetPadButton(pad, backend::PAD_BUTTON_SOUTH, true);
  ASSERT_EQ(dev->Poll(), DI_OK);
  fake_.SetPadButton(pad, backend::PAD_BUTTON_SOUTH, false);
  ASSERT_EQ(dev->GetDeviceState(sizeof(state), &state), DI_OK);
  // The south button appears at index 1 of the joystick record, and 0x80 marks it as pressed. The
  // fake had already let go of it, so the value can come from the earlier Poll alone.
  EXPECT_EQ(state.rgbButtons[1], 0x80);
  ASSERT_EQ(dev->Poll(), DI_OK);
  ASSERT_EQ(dev->GetDeviceState(sizeof(state), &state), DI_OK);
  EXPECT_EQ(state.rgbButtons[1], 0x00);

  EXPECT_EQ(dev->Unacquire(), DI_OK);
  EXPECT_EQ(dev->Poll(), DIERR_NOTACQUIRED);
  dev->Release();
  di->Release();
  ExpectNothingLeft();
}

TEST_F(DinputTest, ForegroundDeviceGetsNoSamplesWhileTheWindowIsBehind) {
  int pad = AddPad("Pad", true, 1);
  HWND window = MakeWindow();
  IDirectInput8A* di = NewDirectInput();
  IDirectInputDevice8A* dev = OpenFirst(di);
  // A second device on the same pad, shared and in the background. It holds its acquisition
  // alongside the exclusive one and shows that the loss below concerns one device, not the pad.
  IDirectInputDevice8A* background = OpenFirst(di);
  ASSERT_TRUE(dev && background);
  ASSERT_EQ(dev->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  ASSERT_EQ(background->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);

  fake_.SetForeground(false);
  EXPECT_EQ(dev->Acquire(), DIERR_OTHERAPPHASPRIO);
  fake_.SetForeground(true);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  ASSERT_EQ(background->Acquire(), DI_OK);
  ASSERT_EQ(dev->Poll(), DI_OK);

  fake_.SetForeground(false);
  // The count taken here lets the test prove that the refused calls do not touch the pad, while
  // one Poll of the background device adds exactly one read.
  int reads = fake_.PadReads(pad);
  DIJOYSTATE2 state;
  // The loss is reported once: the first Poll answers DIERR_INPUTLOST and drops the acquisition,
  // so the next one answers DIERR_NOTACQUIRED.
  EXPECT_EQ(dev->Poll(), DIERR_INPUTLOST);
  EXPECT_EQ(dev->Poll(), DIERR_NOTACQUIRED);
  EXPECT_EQ(dev->GetDeviceState(sizeof(state), &state), DIERR_NOTACQUIRED);
  EXPECT_EQ(dev->Acquire(), DIERR_OTHERAPPHASPRIO);
  EXPECT_EQ(fake_.PadReads(pad), reads);
  // A shared background device goes on reading.
  EXPECT_EQ(background->Poll(), DI_OK);
  EXPECT_EQ(fake_.PadReads(pad), reads + 1);

  fake_.SetForeground(true);
  // Coming to the front does not restore the acquisition by itself; the program has to call
  // Acquire again before it polls.
  EXPECT_EQ(dev->Acquire(), DI_OK);
  EXPECT_EQ(dev->Poll(), DI_OK);
  background->Release();
  dev->Release();
  di->Release();
  ExpectNothingLeft();
}

TEST_F(DinputTest, OnePadIsAcquiredExclusivelyByOneDeviceAtATime) {
  AddPad("Pad", true, 1);
  HWND window = MakeWindow();
  IDirectInput8A* di = NewDirectInput();
  IDirectInputDevice8A* first = OpenFirst(di);
  IDirectInputDevice8A* second = OpenFirst(di);
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  ASSERT_EQ(second->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  ASSERT_EQ(first->Acquire(), DI_OK);
  EXPECT_EQ(second->Acquire(), DIERR_OTHERAPPHASPRIO);
  // Releasing the device without Unacquire must give up its exclusive claim as well, or the second
  // Acquire below would go on being refused.
  first->Release();
  EXPECT_TRUE(fake_.PadIsOpen(0));  // the second device still has it
  EXPECT_EQ(second->Acquire(), DI_OK);
  EXPECT_EQ(second->Poll(), DI_OK);
  second->Release();
  EXPECT_FALSE(fake_.PadIsOpen(0));
  di->Release();
  ExpectNothingLeft();
}

TEST_F(DinputTest, UnpluggedDeviceLosesInputAndTheSameDeviceResumesWhenBack) {
  int pad = AddPad("Pad", true, 1);
  IDirectInput8A* di = NewDirectInput();
  IDirectInputDevice8A* dev = OpenFirst(di);
  ASSERT_NE(dev, nullptr);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  ASSERT_EQ(dev->Poll(), DI_OK);
  fake_.SetPadPlugged(pad, false);
  EXPECT_EQ(dev->Poll(), DIERR_INPUTLOST);
  // Acquiring an unplugged pad answers "input lost" for as long as it is away.
  EXPECT_EQ(dev->Acquire(), DIERR_INPUTLOST);
  EXPECT_EQ(dev->Acquire(), DIERR_INPUTLOST);
  fake_.SetPadPlugged(pad, true);
  fake_.SetPadButton(pad, backend::PAD_BUTTON_START, true);
  // The same device object resumes although the pad went away, and no new enumeration is needed.
  // The button pressed before this call then has to show up at index 9, which proves that the
  // sample is new.
  EXPECT_EQ(dev->Acquire(), DI_OK);
  EXPECT_EQ(dev->Poll(), DI_OK);
  DIJOYSTATE2 state;
  ASSERT_EQ(dev->GetDeviceState(sizeof(state), &state), DI_OK);
  EXPECT_EQ(state.rgbButtons[9], 0x80);
  dev->Release();
  di->Release();
  ExpectNothingLeft();
}

}  // namespace
