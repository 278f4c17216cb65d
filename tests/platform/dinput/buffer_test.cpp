// buffer_test.cpp - GetDeviceData's contract on the fake back-end: order, sequence numbers, peeking, overflow, the buffer's life.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <vector>

#include <windows.h>
#include <dinput.h>

#include "backend/fake/fake_backend.h"
#include "backend/forwarding.h"
#include "layer.h"

namespace {

using platform::Live;
using platform::LiveCount;

constexpr DWORD ALL = 0xFFFFFFFF;  // INFINITE: as many as there are
// DirectInput reports a button as one byte with the high bit set while it is down, and a change
// record carries the same value: 0x80 for a press, 0 for a release.
constexpr DWORD PRESSED = 0x80;
// dwOfs in a change record is an offset into the record of the data format in force, so these
// offsets match only because Open sets c_dfDIJoystick2, whose record is DIJOYSTATE2.
constexpr DWORD OFS_X = offsetof(DIJOYSTATE2, lX);
constexpr DWORD OFS_RX = offsetof(DIJOYSTATE2, lRx);
constexpr DWORD OFS_POV0 = offsetof(DIJOYSTATE2, rgdwPOV);

// Drives a real IDirectInputDevice8A through the public interface while the fake supplies the
// input and the clock. A test adds pads, opens devices on them, acquires, changes the fake and
// compares what Read gives. Whatever a test releases itself must also leave opened_ or di_, or
// TearDown would release it a second time.
class DinputBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The back-end is one setting for the whole process, so the one found here is kept and put
    // back in TearDown.
    previous_ = platform::CurrentBackend();
    platform::UseBackend(&fake_);
    platform::ResetUserState();
    // Counted before the test creates anything, so TearDown checks for a return to this level, not
    // to zero.
    devices_ = LiveCount(Live::DEVICE);
    objects_ = LiveCount(Live::COM_OBJECT);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "DinputBufferTestWindow";
    RegisterClassExA(&wc);
    // The devices are set to the foreground cooperative level, which needs a top-level window of
    // this process.
    window_ = CreateWindowExA(0, "DinputBufferTestWindow", "buffer test", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    void* out = nullptr;
    // If this fails, the test body is skipped but TearDown still runs, which is why di_ is checked
    // for null there.
    ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInput8A, &out, nullptr), DI_OK);
    di_ = static_cast<IDirectInput8A*>(out);
  }
  void TearDown() override {
    // Devices and the DirectInput object go first, since the counts below must be back at their
    // starting values once the last reference is dropped.
    for (IDirectInputDevice8A* d : opened_) d->Release();
    if (di_) di_->Release();
    EXPECT_EQ(LiveCount(Live::DEVICE), devices_);
    EXPECT_EQ(LiveCount(Live::COM_OBJECT), objects_);
    platform::ResetUserState();
    // fake_ is a member and dies with the fixture, so the process must stop pointing at it here.
    platform::UseBackend(previous_);
  }

  // A plain joystick (4 axes, 12 buttons, 1 hat) or a gamepad; its fake index.
  int AddPad(bool gamepad, uint8_t model = 1) {
    backend::PadInfo info;
    std::snprintf(info.name, sizeof(info.name), "%s %d", gamepad ? "Pad" : "Stick", model);
    // Each model gets its own run of bytes, 16 to 31 for model 1 and 32 to 47 for model 2, so two
    // pads in one test have different GUIDs.
    for (int i = 0; i < 16; ++i) info.guid[i] = static_cast<uint8_t>(model * 16 + i);
    info.isGamepad = gamepad;
    // The gamepad is given no hat: its d-pad arrives as buttons, and the layer has to turn those
    // into POV 0.
    return gamepad ? fake_.AddPad(info, backend::PAD_AXIS_COUNT, backend::PAD_BUTTON_COUNT, 0)
                   : fake_.AddPad(info, 4, 12, 1);
  }

  static BOOL CALLBACK Collect(LPCDIDEVICEINSTANCEA instance, LPVOID ref) {
    // The instance is copied because the pointer is good only during the callback.
    static_cast<std::vector<DIDEVICEINSTANCEA>*>(ref)->push_back(*instance);
    return DIENUM_CONTINUE;
  }

  // A device on the n-th attached pad, the joystick format set, X ranged
  // 0..800, with a buffer of that size (0: none asked for).
  IDirectInputDevice8A* Open(int n, DWORD bufferSize) {
    std::vector<DIDEVICEINSTANCEA> seen;
    EXPECT_EQ(di_->EnumDevices(DI8DEVCLASS_GAMECTRL, Collect, &seen, DIEDFL_ATTACHEDONLY), DI_OK);
    // n counts in enumeration order and is not the fake index AddPad gave. A missing pad gives
    // null, which the tests check with ASSERT_NE; ASSERT cannot be used here because the function
    // returns a value.
    if (static_cast<int>(seen.size()) <= n) return nullptr;
    IDirectInputDevice8A* dev = nullptr;
    EXPECT_EQ(di_->CreateDevice(seen[n].guidInstance, &dev, nullptr), DI_OK);
    if (!dev) return nullptr;
    // Recorded before the rest of the setup, so TearDown releases the device even when a later
    // step fails.
    opened_.push_back(dev);
    EXPECT_EQ(dev->SetDataFormat(&c_dfDIJoystick2), DI_OK);
    EXPECT_EQ(dev->SetCooperativeLevel(window_, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    DIPROPRANGE range{};
    // The range is addressed by offset, which has a meaning only once the data format is set. It
    // covers X alone: a full push of 32767 reads 800 on X, while the other axes keep their default
    // range.
    range.diph = {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), OFS_X, DIPH_BYOFFSET};
    range.lMin = 0;
    range.lMax = 800;
    EXPECT_EQ(dev->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    if (bufferSize) {
      EXPECT_EQ(SetBufferSize(dev, bufferSize), DI_OK);
    }
    return dev;
  }

  // Gives the raw result, because some tests expect the size to be refused.
  static HRESULT SetBufferSize(IDirectInputDevice8A* dev, DWORD size) {
    DIPROPDWORD p{};
    p.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    p.dwData = size;
    return dev->SetProperty(DIPROP_BUFFERSIZE, &p.diph);
  }

  // Reads up to max changes (or all) and says what GetDeviceData answered.
  static std::vector<DIDEVICEOBJECTDATA> Read(IDirectInputDevice8A* dev, HRESULT* hr, DWORD max = 4096,
                                              DWORD flags = 0) {
    std::vector<DIDEVICEOBJECTDATA> out(max);
    // n goes in as the room in the array and comes back as the number of entries stored.
    DWORD n = max;
    *hr = dev->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), out.data(), &n, flags);
    // DI_BUFFEROVERFLOW is a success code, so the entries that survived a loss are kept; a failure
    // gives an empty vector. Emptiness alone does not tell the two apart, so callers look at hr as
    // well.
    out.resize(SUCCEEDED(*hr) ? n : 0);
    return out;
  }

  backend::FakeBackend fake_;
  backend::Backend* previous_ = nullptr;
  HWND window_ = nullptr;
  IDirectInput8A* di_ = nullptr;
  std::vector<IDirectInputDevice8A*> opened_;
  int devices_ = 0, objects_ = 0;
};

TEST_F(DinputBufferTest, ChangesComeInOrderWithTheirTimesAndOneSequence) {
  int pad = AddPad(false);
  IDirectInputDevice8A* dev = Open(0, 16);
  ASSERT_NE(dev, nullptr);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  DWORD t0 = timeGetTime();
  fake_.SetPadButton(pad, 3, true);
  fake_.Advance(2);
  fake_.SetPadAxis(pad, 0, 32767);
  fake_.Advance(1);
  fake_.SetPadHat(pad, 0, backend::PAD_HAT_UP);
  fake_.SetPadButton(pad, 3, false);
  fake_.SetPadButton(pad, 3, false);  // no change, nothing buffered
  // Moves the clock to t0 + 7 before the poll, so an entry stamped with the time of the poll
  // instead of the time of the change would fail below.
  fake_.Advance(4);
  ASSERT_EQ(dev->Poll(), DI_OK);

  HRESULT hr = E_FAIL;
  std::vector<DIDEVICEOBJECTDATA> got = Read(dev, &hr);
  EXPECT_EQ(hr, DI_OK);
  struct Want {
    DWORD ofs, data, time;
  };
  // The times are t0 plus the Advance calls made before each change: 0, 2, then 2 + 1 = 3 for both
  // the hat and the release. Hat up is 0 hundredths of a degree, and the full axis is 800 in the
  // range Open set.
  const Want want[] = {{static_cast<DWORD>(DIJOFS_BUTTON(3)), PRESSED, t0},
                       {OFS_X, 800, t0 + 2},
                       {OFS_POV0, 0, t0 + 3},
                       {static_cast<DWORD>(DIJOFS_BUTTON(3)), 0, t0 + 3}};
  ASSERT_EQ(got.size(), sizeof(want) / sizeof(want[0]));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].dwOfs, want[i].ofs) << i;
    EXPECT_EQ(got[i].dwData, want[i].data) << i;
    EXPECT_EQ(got[i].dwTimeStamp, want[i].time) << i;
    // Only the step from one entry to the next is checked, since the counter's starting value is
    // not part of the contract.
    if (i > 0) {
      EXPECT_EQ(got[i].dwSequence, got[i - 1].dwSequence + 1) << i;
    }
  }
  // What was read is gone.
  EXPECT_TRUE(Read(dev, &hr).empty());
  EXPECT_EQ(hr, DI_OK);
}

TEST_F(DinputBufferTest, APressAndReleaseBetweenTwoPollsIsInTheBufferNotTheState) {
  int pad = AddPad(false);
  IDirectInputDevice8A* dev = Open(0, 16);
  ASSERT_NE(dev, nullptr);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  ASSERT_EQ(dev->Poll(), DI_OK);
  fake_.SetPadButton(pad, 1, true);
  fake_.Advance(3);
  fake_.SetPadButton(pad, 1, false);
  fake_.Advance(7);
  ASSERT_EQ(dev->Poll(), DI_OK);
  DIJOYSTATE2 state{};
  ASSERT_EQ(dev->GetDeviceState(sizeof(state), &state), DI_OK);
  EXPECT_EQ(state.rgbButtons[1], 0);  // the poll missed it
  HRESULT hr = E_FAIL;
  std::vector<DIDEVICEOBJECTDATA> got = Read(dev, &hr);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].dwData, PRESSED);
  EXPECT_EQ(got[1].dwData, 0u);
  EXPECT_EQ(got[1].dwTimeStamp - got[0].dwTimeStamp, 3u);
  // Without a Poll, GetDeviceData takes in what came since the last one.
  fake_.SetPadButton(pad, 2, true);
  got = Read(dev, &hr);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].dwOfs, static_cast<DWORD>(DIJOFS_BUTTON(2)));
}

TEST_F(DinputBufferTest, OneSequenceCounterForEveryDeviceAndOneNumberPerChange) {
  int a = AddPad(false, 1);
  int b = AddPad(true, 2);
  // Open(0) is the stick and Open(1) the gamepad because pads are enumerated in the order they
  // were added.
  IDirectInputDevice8A* stick = Open(0, 16);
  IDirectInputDevice8A* pad = Open(1, 16);
  ASSERT_NE(stick, nullptr);
  ASSERT_NE(pad, nullptr);
  ASSERT_EQ(stick->Acquire(), DI_OK);
  ASSERT_EQ(pad->Acquire(), DI_OK);
  HRESULT hr = E_FAIL;
  fake_.SetPadButton(a, 0, true);
  // Each change is read before the next one is made, so the numbers follow the order of the
  // changes across both devices: s for the stick, s + 1 twice for the trigger, s + 2 for the stick
  // again.
  std::vector<DIDEVICEOBJECTDATA> first = Read(stick, &hr);
  // A trigger pulled past half moves its axis and its button: one change, one number.
  fake_.SetPadAxis(b, backend::PAD_AXIS_TRIGGER_LEFT, 32767);
  std::vector<DIDEVICEOBJECTDATA> second = Read(pad, &hr);
  fake_.SetPadButton(a, 0, false);
  std::vector<DIDEVICEOBJECTDATA> third = Read(stick, &hr);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 2u);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(second[0].dwOfs, OFS_RX);
  // The left trigger lands on Rx, which has no range of its own here, so full travel is 65535 and
  // not 800.
  EXPECT_EQ(second[0].dwData, 65535u);
  EXPECT_EQ(second[1].dwOfs, static_cast<DWORD>(DIJOFS_BUTTON(6)));
  EXPECT_EQ(second[0].dwSequence, second[1].dwSequence);
  EXPECT_EQ(second[0].dwSequence, first[0].dwSequence + 1);
  EXPECT_EQ(third[0].dwSequence, second[0].dwSequence + 1);
  // The d-pad is the gamepad's POV 0, as in its state.
  fake_.SetPadButton(b, backend::PAD_BUTTON_DPAD_RIGHT, true);
  std::vector<DIDEVICEOBJECTDATA> hat = Read(pad, &hr);
  ASSERT_EQ(hat.size(), 1u);
  EXPECT_EQ(hat[0].dwOfs, OFS_POV0);
  // POV values are clockwise hundredths of a degree from up, so right is 9000.
  EXPECT_EQ(hat[0].dwData, 9000u);
}

TEST_F(DinputBufferTest, PeekLeavesTheChangesAndAPartialReadLeavesTheRest) {
  int pad = AddPad(false);
  IDirectInputDevice8A* dev = Open(0, 16);
  ASSERT_NE(dev, nullptr);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  for (int b = 0; b < 4; ++b) {
    fake_.SetPadButton(pad, b, true);
    fake_.Advance(1);
  }
  HRESULT hr = E_FAIL;
  std::vector<DIDEVICEOBJECTDATA> peeked = Read(dev, &hr, 16, DIGDD_PEEK);
  ASSERT_EQ(peeked.size(), 4u);
  // A second peek finds the same four, so the first one took nothing.
  EXPECT_EQ(Read(dev, &hr, 16, DIGDD_PEEK).size(), 4u);
  // Counting without storing, peeking and not.
  DWORD n = ALL;
  EXPECT_EQ(dev->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &n, DIGDD_PEEK), DI_OK);
  EXPECT_EQ(n, 4u);
  std::vector<DIDEVICEOBJECTDATA> two = Read(dev, &hr, 2);
  ASSERT_EQ(two.size(), 2u);
  // The entry read has the number it showed when peeked: reading does not number it anew.
  EXPECT_EQ(two[0].dwSequence, peeked[0].dwSequence);
  EXPECT_EQ(two[1].dwOfs, static_cast<DWORD>(DIJOFS_BUTTON(1)));
  std::vector<DIDEVICEOBJECTDATA> rest = Read(dev, &hr);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].dwOfs, static_cast<DWORD>(DIJOFS_BUTTON(2)));
  // A null array with all: the buffer is flushed and the count given.
  fake_.SetPadButton(pad, 5, true);
  fake_.SetPadButton(pad, 6, true);
  n = ALL;
  EXPECT_EQ(dev->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &n, 0), DI_OK);
  EXPECT_EQ(n, 2u);
  EXPECT_TRUE(Read(dev, &hr).empty());
}

TEST_F(DinputBufferTest, AThousandChangesBetweenReadsKeepTheOldestAndSayTheRestWereLost) {
  struct Case {
    DWORD bufferSize;
    size_t kept;
    HRESULT first;
  };
  // 8 is far too small, 999 is one short, 1000 fits exactly and 2000 leaves room. The 999 and 1000
  // rows pin the edge: a full buffer is no loss until one more change arrives.
  const Case cases[] = {{8, 8, DI_BUFFEROVERFLOW}, {999, 999, DI_BUFFEROVERFLOW}, {1000, 1000, DI_OK},
                        {2000, 1000, DI_OK}};
  for (const Case& c : cases) {
    // A new fake drops the pad of the case before, so Open(0) finds the one added below.
    fake_ = backend::FakeBackend();
    platform::UseBackend(&fake_);
    int pad = AddPad(false);
    IDirectInputDevice8A* dev = Open(0, c.bufferSize);
    ASSERT_NE(dev, nullptr);
    ASSERT_EQ(dev->Acquire(), DI_OK);
    DWORD t0 = timeGetTime();
    for (int i = 0; i < 1000; ++i) {
      fake_.SetPadButton(pad, 0, i % 2 == 0);  // press, release, press, ...
      fake_.Advance(1);
      // Polling after every tenth change moves the changes into the device's buffer, so the
      // back-end's own queue stays short and the loss measured is the device's.
      if (i % 10 == 9) {
        ASSERT_EQ(dev->Poll(), DI_OK);
      }
    }
    HRESULT hr = E_FAIL;
    // ALL >> 20 is 4095: more than the 1000 changes made, yet small enough for Read to allocate.
    std::vector<DIDEVICEOBJECTDATA> peeked = Read(dev, &hr, ALL >> 20, DIGDD_PEEK);
    EXPECT_EQ(hr, c.first) << c.bufferSize;
    std::vector<DIDEVICEOBJECTDATA> got = Read(dev, &hr, ALL >> 20);
    EXPECT_EQ(hr, c.first) << c.bufferSize;  // a peek does not clear it
    ASSERT_EQ(got.size(), c.kept) << c.bufferSize;
    for (size_t i = 0; i < got.size(); ++i) {
      // One change is made per tick, so entry i must carry t0 + i. With 8 kept the stamps run from
      // t0 to t0 + 7, which shows that the newest changes were dropped, not the oldest.
      EXPECT_EQ(got[i].dwTimeStamp, t0 + i) << c.bufferSize << " " << i;
      EXPECT_EQ(got[i].dwData, i % 2 == 0 ? PRESSED : 0u) << c.bufferSize << " " << i;
    }
    // Once read, the loss is reported no more.
    fake_.SetPadButton(pad, 1, true);
    std::vector<DIDEVICEOBJECTDATA> after = Read(dev, &hr);
    EXPECT_EQ(hr, DI_OK) << c.bufferSize;
    EXPECT_EQ(after.size(), 1u) << c.bufferSize;
    dev->Release();
    // The device was released just above, so it must not stay in the list for TearDown.
    opened_.clear();
  }
}

TEST_F(DinputBufferTest, TheBackEndsOwnLimitIsALossToo) {
  int pad = AddPad(false);
  // Larger than the number of changes made below, so the device's own buffer cannot be what
  // overflows.
  IDirectInputDevice8A* dev = Open(0, 10000);
  ASSERT_NE(dev, nullptr);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  // No poll in between, so all the changes pile up in the back-end, ten more than it keeps.
  // Alternating press and release makes each call a real change.
  for (int i = 0; i < backend::PAD_CHANGES_KEPT + 10; ++i) fake_.SetPadButton(pad, 0, i % 2 == 0);
  HRESULT hr = E_FAIL;
  std::vector<DIDEVICEOBJECTDATA> got = Read(dev, &hr, 10000);
  EXPECT_EQ(hr, DI_BUFFEROVERFLOW);
  EXPECT_EQ(got.size(), static_cast<size_t>(backend::PAD_CHANGES_KEPT));
}

TEST_F(DinputBufferTest, NoBufferNotAcquiredAndBadArguments) {
  AddPad(false);
  IDirectInputDevice8A* dev = Open(0, 0);
  ASSERT_NE(dev, nullptr);
  DIDEVICEOBJECTDATA one[1];
  DWORD n = 1;
  // The device has no buffer and is not acquired; the missing acquisition is the one reported.
  EXPECT_EQ(dev->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), one, &n, 0), DIERR_NOTACQUIRED);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  // n is both input and output, so it is set again before each call.
  n = 1;
  EXPECT_EQ(dev->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), one, &n, 0), DIERR_NOTBUFFERED);
  // The size is set only while not acquired.
  EXPECT_EQ(SetBufferSize(dev, 8), DIERR_ACQUIRED);
  ASSERT_EQ(dev->Unacquire(), DI_OK);
  EXPECT_EQ(SetBufferSize(dev, 8), DI_OK);
  n = 1;
  EXPECT_EQ(dev->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), one, &n, 0), DIERR_NOTACQUIRED);
  // A zero size takes the buffer away again.
  EXPECT_EQ(SetBufferSize(dev, 0), DI_OK);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  n = 1;
  EXPECT_EQ(dev->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), one, &n, 0), DIERR_NOTBUFFERED);
  // Left unacquired so that the refusals below come from the header or the size and not from
  // DIERR_ACQUIRED.
  ASSERT_EQ(dev->Unacquire(), DI_OK);

  DIPROPDWORD p{};
  struct Bad {
    const char* what;
    DIPROPHEADER header;
    DWORD size;
    HRESULT hr;
  };
  // The first three rows each spoil one field of an otherwise valid header; the last has a valid
  // header and an impossible size, which is answered as a lack of memory and not as a bad
  // parameter.
  const Bad bad[] = {
      {"a range-sized header", {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 8, DIERR_INVALIDPARAM},
      {"by offset", {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), OFS_X, DIPH_BYOFFSET}, 8, DIERR_INVALIDPARAM},
      {"a device-wide object", {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 4, DIPH_DEVICE}, 8, DIERR_INVALIDPARAM},
      {"more than a pad needs", {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 0xFFFFFFFF,
       DIERR_OUTOFMEMORY},
  };
  for (const Bad& b : bad) {
    p.diph = b.header;
    p.dwData = b.size;
    EXPECT_EQ(dev->SetProperty(DIPROP_BUFFERSIZE, &p.diph), b.hr) << b.what;
  }
  // With a buffer set and the device acquired, the failures that follow can only come from the
  // arguments.
  ASSERT_EQ(SetBufferSize(dev, 8), DI_OK);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  n = 1;
  EXPECT_EQ(dev->GetDeviceData(sizeof(DIDEVICEOBJECTDATA) - 4, one, &n, 0), DIERR_INVALIDPARAM);
  EXPECT_EQ(dev->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), one, nullptr, 0), DIERR_INVALIDPARAM);
  // DIGDD_PEEK, which is 1, is the only flag accepted.
  EXPECT_EQ(dev->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), one, &n, 2), DIERR_INVALIDPARAM);
  EXPECT_EQ(dev->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), one, &n, 0), DI_OK);
  // An empty buffer is a success with a count of 0, not an error.
  EXPECT_EQ(n, 0u);
}

TEST_F(DinputBufferTest, AnUnplugLosesTheBufferAndTheReplugStartsAfresh) {
  int pad = AddPad(false);
  IDirectInputDevice8A* dev = Open(0, 16);
  ASSERT_NE(dev, nullptr);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  fake_.SetPadButton(pad, 1, true);
  ASSERT_EQ(dev->Poll(), DI_OK);  // in the device's buffer now
  fake_.SetPadButton(pad, 2, true);  // still waiting in the back-end
  fake_.SetPadPlugged(pad, false);
  // The three presses sit in three places: the device's buffer, the back-end's queue and an
  // unplugged pad. None may appear after the replug.
  fake_.SetPadButton(pad, 3, true);  // while unplugged: the pad reports nothing
  EXPECT_EQ(dev->Poll(), DIERR_INPUTLOST);
  DIDEVICEOBJECTDATA some[8];
  DWORD n = 8;
  EXPECT_EQ(dev->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), some, &n, 0), DIERR_INPUTLOST);
  // Acquiring cannot succeed while the pad is away, so a program can keep retrying until it is
  // back.
  EXPECT_EQ(dev->Acquire(), DIERR_INPUTLOST);
  fake_.SetPadPlugged(pad, true);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  HRESULT hr = E_FAIL;
  EXPECT_TRUE(Read(dev, &hr).empty());  // nothing from before, nothing from the unplug
  EXPECT_EQ(hr, DI_OK);
  fake_.SetPadButton(pad, 4, true);
  std::vector<DIDEVICEOBJECTDATA> got = Read(dev, &hr);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].dwOfs, static_cast<DWORD>(DIJOFS_BUTTON(4)));
  // Unacquiring is no loss: not acquired, then a fresh start.
  ASSERT_EQ(dev->Unacquire(), DI_OK);
  n = 8;
  // An unacquired device answers DIERR_NOTACQUIRED, where the unplugged one answered
  // DIERR_INPUTLOST.
  EXPECT_EQ(dev->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), some, &n, 0), DIERR_NOTACQUIRED);
}

// A back-end whose pads give states only, as the browser's do.
class StatesOnly : public backend::ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;
  // The qualified name calls the base class's own version directly, so the fake's list of changes
  // is never asked for; the other calls are still forwarded to the fake.
  int PadTakeChanges(int id, backend::PadChange* out, int max, bool* lost) override {
    return Backend::PadTakeChanges(id, out, max, lost);
  }
};

TEST_F(DinputBufferTest, WithStatesOnlyTheBufferHoldsWhatChangedFromPollToPoll) {
  StatesOnly states(&fake_);
  platform::UseBackend(&states);
  void* out = nullptr;
  // The DirectInput object from SetUp was made over the fake, so the test replaces it with one
  // made while the states-only back-end is in use.
  ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInput8A, &out, nullptr), DI_OK);
  di_->Release();
  di_ = static_cast<IDirectInput8A*>(out);
  int pad = AddPad(false);
  IDirectInputDevice8A* dev = Open(0, 16);
  ASSERT_NE(dev, nullptr);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  fake_.SetPadButton(pad, 1, true);  // pressed and released between two polls: never seen
  fake_.SetPadButton(pad, 1, false);
  fake_.Advance(5);
  fake_.SetPadButton(pad, 2, true);
  fake_.SetPadAxis(pad, 0, 32767);
  fake_.Advance(5);
  DWORD polled = timeGetTime();
  ASSERT_EQ(dev->Poll(), DI_OK);
  // Read alone does not compare states here, so this release stays out of the first result and
  // shows up only after the second Poll.
  fake_.SetPadButton(pad, 2, false);  // not until the next poll
  HRESULT hr = E_FAIL;
  std::vector<DIDEVICEOBJECTDATA> got = Read(dev, &hr);
  EXPECT_EQ(hr, DI_OK);
  ASSERT_EQ(got.size(), 2u);
  // The axis moved after the button was pressed but comes first, because one comparison of two
  // states cannot tell which changed earlier.
  EXPECT_EQ(got[0].dwOfs, OFS_X);  // in the record's order, at the poll's time, one change
  EXPECT_EQ(got[1].dwOfs, static_cast<DWORD>(DIJOFS_BUTTON(2)));
  EXPECT_EQ(got[0].dwTimeStamp, polled);
  EXPECT_EQ(got[1].dwTimeStamp, polled);
  // Everything one poll finds different counts as a single change and shares its number.
  EXPECT_EQ(got[0].dwSequence, got[1].dwSequence);
  ASSERT_EQ(dev->Poll(), DI_OK);
  got = Read(dev, &hr);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].dwData, 0u);
  // states is a local, so the device and the DirectInput object are released and the fake is put
  // back before it goes out of scope. Clearing opened_ and di_ keeps TearDown from releasing them
  // again.
  dev->Release();
  opened_.clear();
  di_->Release();
  di_ = nullptr;
  platform::UseBackend(&fake_);
}

}  // namespace
