// pad_changes_test.cpp - per-change pad events from SDL's virtual joysticks, and GetDeviceData over them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <dinput.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

#include "backend/sdl/sdl_backend.h"
#include "layer.h"
#include "support/virtual_pad/virtual_pad.h"

namespace backend {
namespace {

// A virtual gamepad or flight stick. SDL's virtual driver reports its state
// at each update, so a change shows as an event once the pad is read after
// it; a real pad's driver queues each report.
SDL_VirtualJoystickDesc Desc(bool gamepad) {
  SDL_VirtualJoystickDesc d{};
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  d.type = gamepad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_FLIGHT_STICK;
  d.naxes = gamepad ? SDL_CONTROLLER_AXIS_MAX : 3;
  d.nbuttons = gamepad ? SDL_CONTROLLER_BUTTON_MAX : 5;
  d.nhats = gamepad ? 0 : 1;
  d.vendor_id = gamepad ? 0x1234 : 0x1111;
  d.product_id = gamepad ? 0x5678 : 0x2222;
  d.name = gamepad ? "Changes Pad" : "Changes Stick";
  return d;
}

// Holds an opened back-end on the dummy video driver. A test changes a VirtualPad, calls Update so
// that the change is read, and then collects the recorded changes with Take. The first Take for an
// attached pad only starts the recording, so tests make that call before the changes they want to
// see.
class SdlPadChangesTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(sdl_.Open(nullptr));
  }
  // Reads the pad, which has SDL update it and make its events.
  void Update(int id) {
    PadSample s;
    sdl_.PadRead(id, &s);
  }
  std::vector<PadChange> Take(int id, bool* lost = nullptr) {
    // Room for as many changes as the back-end keeps, so one call can empty the record. A count of
    // zero or less becomes an empty vector.
    std::vector<PadChange> out(PAD_CHANGES_KEPT);
    bool l = false;
    int n = sdl_.PadTakeChanges(id, out.data(), PAD_CHANGES_KEPT, &l);
    if (lost) *lost = l;
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
  }
  SdlBackend sdl_;
};

TEST_F(SdlPadChangesTest, EachChangeOfAStickComesInOrderAtTheTimeItWasRead) {
  VirtualPad stick(Desc(false));
  int id = sdl_.PadOpen(0);
  ASSERT_GE(id, 0);
  EXPECT_EQ(sdl_.PadTakeChanges(id, nullptr, 0, nullptr), 0);  // the first ask starts keeping them
  // The two clock readings enclose all four reads, and each change's time must fall between them.
  uint64_t before = sdl_.NowMicros();
  stick.Button(4, true);
  Update(id);
  // One Update per change: two changes before a single read would leave their order to SDL instead
  // of to the test.
  stick.Axis(1, -1000);
  Update(id);
  stick.Hat(0, SDL_HAT_RIGHTDOWN);
  Update(id);
  stick.Button(4, false);
  Update(id);
  uint64_t after = sdl_.NowMicros();
  std::vector<PadChange> got = Take(id);
  struct Want {
    PadControl control;
    int index, value;
  };
  const Want want[] = {{PAD_CONTROL_BUTTON, 4, 1},
                       {PAD_CONTROL_AXIS, 1, -1000},
                       {PAD_CONTROL_HAT, 0, PAD_HAT_RIGHT | PAD_HAT_DOWN},
                       {PAD_CONTROL_BUTTON, 4, 0}};
  ASSERT_EQ(got.size(), 4u);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].control, want[i].control) << i;
    EXPECT_EQ(got[i].index, want[i].index) << i;
    EXPECT_EQ(got[i].value, want[i].value) << i;
    EXPECT_TRUE(got[i].readTime) << i;
    EXPECT_GE(got[i].micros, before) << i;
    EXPECT_LE(got[i].micros, after) << i;
    if (i > 0) {
      EXPECT_GE(got[i].micros, got[i - 1].micros) << i;
    }
  }
  // Taking the changes removes them, so a second call finds none.
  EXPECT_TRUE(Take(id).empty());
}

TEST_F(SdlPadChangesTest, AGamepadsChangesAreNumberedAsItsSamples) {
  VirtualPad pad(Desc(true));
  int id = sdl_.PadOpen(0);
  ASSERT_GE(id, 0);
  // The result is dropped; the call is there to start the recording.
  Take(id);
  pad.Button(SDL_CONTROLLER_BUTTON_B, true);
  pad.Axis(SDL_CONTROLLER_AXIS_RIGHTY, 20000);
  // Both controls changed before this one read, so the loop below looks for each change without
  // relying on their order.
  Update(id);
  std::vector<PadChange> got = Take(id);
  bool east = false, rightY = false;
  for (const PadChange& c : got) {
    // SDL's button B must come out under the back-end's own number, PAD_BUTTON_EAST, the same one
    // PadRead uses in its samples.
    if (c.control == PAD_CONTROL_BUTTON && c.index == PAD_BUTTON_EAST && c.value == 1) east = true;
    if (c.control == PAD_CONTROL_AXIS && c.index == PAD_AXIS_RIGHT_Y && c.value == 20000) rightY = true;
  }
  EXPECT_TRUE(east);
  EXPECT_TRUE(rightY);
  EXPECT_EQ(got.size(), 2u);  // its controller events only, not the joystick's as well
}

TEST_F(SdlPadChangesTest, NothingIsKeptUnaskedNorForAnotherPadNorPastTheLimit) {
  VirtualPad a(Desc(false));
  VirtualPad b(Desc(false));
  int first = sdl_.PadOpen(0);
  int second = sdl_.PadOpen(1);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  // Pressed and read before the first ask, so this press must not turn up later. Only button 2
  // may.
  a.Button(0, true);
  Update(first);
  Take(first);  // starts keeping the first pad's only, from now
  b.Button(1, true);
  a.Button(2, true);
  Update(first);
  Update(second);
  std::vector<PadChange> got = Take(first);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].index, 2);
  EXPECT_TRUE(Take(second).empty());  // its first ask
  // An unknown id gives no changes instead of an error.
  EXPECT_EQ(sdl_.PadTakeChanges(99, nullptr, 0, nullptr), 0);

  bool lost = false;
  // Alternating presses and releases make every read a change. The surplus is odd on purpose:
  // reading 0 is a press with value 1, while reading 5 is a release with value 0. The check on
  // got[0] therefore tells whether the late changes were dropped or the early ones.
  for (int i = 0; i < PAD_CHANGES_KEPT + 5; ++i) {
    a.Button(3, i % 2 == 0);
    Update(first);
  }
  got = Take(first, &lost);
  EXPECT_EQ(got.size(), static_cast<size_t>(PAD_CHANGES_KEPT));
  EXPECT_TRUE(lost);
  EXPECT_EQ(got[0].value, 1);  // the oldest kept
  // The loss is reported once; the Take above cleared it.
  Take(first, &lost);
  EXPECT_FALSE(lost);
}

TEST_F(SdlPadChangesTest, AnUnplugAndReplugStartsAfresh) {
  auto stick = std::make_unique<VirtualPad>(Desc(false));
  int id = sdl_.PadOpen(0);
  ASSERT_GE(id, 0);
  Take(id);
  stick->Button(1, true);
  Update(id);
  // The press has been read but not taken, so it is still in the record when the device goes.
  stick->Detach();
  Update(id);
  EXPECT_TRUE(Take(id).empty());  // unplugged: nothing
  // Built from the same description, which lets the open pad recognise its device and keep its id.
  stick = std::make_unique<VirtualPad>(Desc(false));
  Update(id);  // the pad takes its device again
  EXPECT_TRUE(Take(id).empty());  // a new attachment's first ask
  stick->Button(2, true);
  Update(id);
  std::vector<PadChange> got = Take(id);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].index, 2);
}

// --- GetDeviceData over the SDL back-end ---

class SdlBufferTest : public SdlPadChangesTest {
 protected:
  // The base class opens sdl_ first, because the layer and DirectInput above it then work through
  // that back-end.
  void SetUp() override {
    SdlPadChangesTest::SetUp();
    platform::UseBackend(&sdl_);
    platform::ResetUserState();
    void* out = nullptr;
    ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInput8A, &out, nullptr), DI_OK);
    di_ = static_cast<IDirectInput8A*>(out);
  }
  void TearDown() override {
    // The device goes before the interface that made it, and the layer lets go of sdl_ before the
    // fixture destroys it.
    if (dev_) dev_->Release();
    if (di_) di_->Release();
    platform::ResetUserState();
    platform::UseBackend(nullptr);
  }
  // Copies the GUID out through ref, since the instance record belongs to the enumeration, and
  // stops so that the first device wins.
  static BOOL CALLBACK First(LPCDIDEVICEINSTANCEA instance, LPVOID ref) {
    *static_cast<GUID*>(ref) = instance->guidInstance;
    return DIENUM_STOP;
  }
  // The first pad, shared and read in the background (no window needed), with a buffer.
  IDirectInputDevice8A* Open(DWORD bufferSize) {
    GUID g{};
    EXPECT_EQ(di_->EnumDevices(DI8DEVCLASS_GAMECTRL, First, &g, DIEDFL_ATTACHEDONLY), DI_OK);
    EXPECT_EQ(di_->CreateDevice(g, &dev_, nullptr), DI_OK);
    // A function that returns a value cannot use ASSERT, so failures are recorded with EXPECT and
    // a null result lets the caller stop its test.
    if (!dev_) return nullptr;
    EXPECT_EQ(dev_->SetDataFormat(&c_dfDIJoystick2), DI_OK);
    EXPECT_EQ(dev_->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
    // The buffer size can be set only while the device is not acquired, so tests call Open before
    // Acquire. With 0 the property is left alone and the device stays unbuffered.
    if (bufferSize) {
      DIPROPDWORD p{};
      p.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
      p.dwData = bufferSize;
      EXPECT_EQ(dev_->SetProperty(DIPROP_BUFFERSIZE, &p.diph), DI_OK);
    }
    return dev_;
  }
  std::vector<DIDEVICEOBJECTDATA> Read(HRESULT* hr, DWORD flags = 0) {
    // More room than any buffer size used here (16, 64 and 100), so a single call empties the
    // buffer. n goes in as the capacity and comes back as the number of entries.
    std::vector<DIDEVICEOBJECTDATA> out(2048);
    DWORD n = 2048;
    *hr = dev_->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), out.data(), &n, flags);
    // DI_BUFFEROVERFLOW is a success code, so the entries that were kept are still returned after
    // an overflow.
    out.resize(SUCCEEDED(*hr) ? n : 0);
    return out;
  }
  IDirectInput8A* di_ = nullptr;
  IDirectInputDevice8A* dev_ = nullptr;
};

TEST_F(SdlBufferTest, PressesBetweenPollsComeInOrderWithSequenceNumbers) {
  VirtualPad stick(Desc(false));
  IDirectInputDevice8A* dev = Open(64);
  ASSERT_NE(dev, nullptr);
  DIDEVICEOBJECTDATA one[1];
  DWORD n = 1;
  EXPECT_EQ(dev->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), one, &n, 0), DIERR_NOTACQUIRED);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  DWORD before = timeGetTime();
  stick.Button(1, true);
  // Each Poll reads the pad once. Without one after every change, the press and release could
  // merge and never reach the buffer.
  ASSERT_EQ(dev->Poll(), DI_OK);
  stick.Button(1, false);
  ASSERT_EQ(dev->Poll(), DI_OK);
  stick.Button(1, true);
  ASSERT_EQ(dev->Poll(), DI_OK);
  DWORD after = timeGetTime();
  HRESULT hr = E_FAIL;
  // A peek leaves the entries in place, so the plain read after it must find the same three.
  EXPECT_EQ(Read(&hr, DIGDD_PEEK).size(), 3u);
  std::vector<DIDEVICEOBJECTDATA> got = Read(&hr);
  EXPECT_EQ(hr, DI_OK);
  ASSERT_EQ(got.size(), 3u);
  // DirectInput marks a pressed button by the high bit of the low byte, 0x80.
  const DWORD data[] = {0x80, 0, 0x80};
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].dwOfs, static_cast<DWORD>(DIJOFS_BUTTON(1))) << i;
    EXPECT_EQ(got[i].dwData, data[i]) << i;
    EXPECT_GE(got[i].dwTimeStamp, before) << i;
    EXPECT_LE(got[i].dwTimeStamp, after) << i;
    if (i > 0) {
      EXPECT_EQ(got[i].dwSequence, got[i - 1].dwSequence + 1) << i;
    }
  }
  EXPECT_TRUE(Read(&hr).empty());
}

TEST_F(SdlBufferTest, AThousandChangesOverflowAFullBufferAndNoBufferIsNotBuffered) {
  VirtualPad stick(Desc(false));
  IDirectInputDevice8A* dev = Open(100);
  ASSERT_NE(dev, nullptr);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  for (int i = 0; i < 1000; ++i) {
    // Runs from -15000 to 14970 in steps of 30, so each value is new, rises and fits in 16 bits.
    stick.Axis(0, static_cast<int16_t>(i * 30 - 15000));
    ASSERT_EQ(dev->Poll(), DI_OK);
  }
  HRESULT hr = E_FAIL;
  std::vector<DIDEVICEOBJECTDATA> got = Read(&hr);
  EXPECT_EQ(hr, DI_BUFFEROVERFLOW);
  ASSERT_EQ(got.size(), 100u);
  // The oldest are kept: the axis's first hundred values, rising.
  for (size_t i = 1; i < got.size(); ++i) EXPECT_GT(got[i].dwData, got[i - 1].dwData) << i;
  // The buffer size cannot change while the device is acquired. Setting it to 0 takes the buffer
  // away, and reading then fails instead of returning an empty list.
  dev->Unacquire();
  DIPROPDWORD p{};
  p.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
  p.dwData = 0;
  ASSERT_EQ(dev->SetProperty(DIPROP_BUFFERSIZE, &p.diph), DI_OK);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  DWORD n = 1;
  DIDEVICEOBJECTDATA one[1];
  EXPECT_EQ(dev->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), one, &n, 0), DIERR_NOTBUFFERED);
}

TEST_F(SdlBufferTest, AnUnplugWithChangesBufferedLosesThem) {
  auto stick = std::make_unique<VirtualPad>(Desc(false));
  IDirectInputDevice8A* dev = Open(16);
  ASSERT_NE(dev, nullptr);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  stick->Button(0, true);
  ASSERT_EQ(dev->Poll(), DI_OK);
  stick->Detach();
  // This Poll notices the loss. The press buffered before it must not be handed out afterwards,
  // not even by the read that follows.
  EXPECT_EQ(dev->Poll(), DIERR_INPUTLOST);
  DWORD n = 4;
  DIDEVICEOBJECTDATA some[4];
  EXPECT_EQ(dev->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), some, &n, 0), DIERR_INPUTLOST);
  stick = std::make_unique<VirtualPad>(Desc(false));
  // The same device object takes up the replugged stick; it needs only a new Acquire, after which
  // the old press of button 0 is gone.
  ASSERT_EQ(dev->Acquire(), DI_OK);
  HRESULT hr = E_FAIL;
  EXPECT_TRUE(Read(&hr).empty());
  stick->Button(3, true);
  ASSERT_EQ(dev->Poll(), DI_OK);
  std::vector<DIDEVICEOBJECTDATA> got = Read(&hr);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].dwOfs, static_cast<DWORD>(DIJOFS_BUTTON(3)));
}

}  // namespace
}  // namespace backend
