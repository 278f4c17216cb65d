// pacing_test.cpp - when frames go to the screen: flips paced to the refresh, timers, keys and pads on time.
#include <gtest/gtest.h>
#include <windows.h>
#include <ddraw.h>
#include <dinput.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ddraw/ddraw_fixture.h"

namespace {

using namespace ddrawtest;

// --- when frames go to the screen ---

// The message loop as the game runs it; `draw` makes one frame and flips.
template <typename Draw>
int RunLoop(backend::FakeBackend& fake, uint64_t micros, Draw draw) {
  uint64_t end = fake.NowMicros() + micros;
  int frames = 0;
  MSG m;
  while (fake.NowMicros() < end) {
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    } else {
      draw();
      ++frames;
    }
  }
  return frames;
}

int ticks = 0;
uint64_t tickTimes[200];
backend::FakeBackend* tickClock = nullptr;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) {
  if (ticks < 200) tickTimes[ticks] = tickClock->NowMicros();
  ++ticks;
}

TEST_F(DDrawTest, AThreadTimerIsDeliveredOnTimeWhileFramesArePacedToTheRefresh) {
  sprite = MakeSprite(4, 4, BLUE);
  ticks = 0;
  tickClock = &fake;
  UINT_PTR timer = SetTimer(nullptr, 0, 10, CountTick);
  ASSERT_NE(timer, 0u);
  uint64_t presented = fake.FramesPresented();
  uint64_t sleeps = fake.Sleeps();
  int frames = RunLoop(fake, 1000000, [&] {
    DrawFrame(0, 0);
    Flip();
  });
  KillTimer(nullptr, timer);
  EXPECT_EQ(ticks, 100);
  // Frames with nothing new ride on the timer's wake-ups, a little early or
  // late, rather than wake the loop on their own.
  EXPECT_LE(fake.Sleeps() - sleeps, 101u);
  for (int i = 1; i < ticks && i < 200; ++i) EXPECT_EQ(tickTimes[i] - tickTimes[i - 1], 10000u) << i;
  // One frame a refresh, every one of them shown: the game's own count of
  // frames is the display's rate.
  EXPECT_EQ(static_cast<uint64_t>(frames), fake.FramesPresented() - presented);
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 61);
}

// A back-end whose wake-ups are dear lets timers wait up to a refresh for
// the frame: the 10 ms timer then ticks once a frame, on the frame's own
// wake-up, never early and never more than the slack late.
TEST_F(DDrawTest, WithTimerSlackATenMillisecondTimerTicksOnTheFramesWakeUps) {
  sprite = MakeSprite(4, 4, BLUE);
  fake.SetTimerSlack(16667);
  ticks = 0;
  tickClock = &fake;
  UINT_PTR timer = SetTimer(nullptr, 0, 10, CountTick);
  ASSERT_NE(timer, 0u);
  uint64_t sleeps = fake.Sleeps();
  std::vector<uint64_t> frameTimes;
  int frames = RunLoop(fake, 1000000, [&] {
    frameTimes.push_back(fake.NowMicros());
    DrawFrame(0, 0);
    Flip();
  });
  KillTimer(nullptr, timer);
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 61);
  EXPECT_GE(ticks, 59);
  EXPECT_LE(ticks, 61);
  // One wake-up a refresh, not one for each tick and frame.
  EXPECT_LE(fake.Sleeps() - sleeps, 62u);
  for (int i = 1; i < ticks && i < 200; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(tickTimes[i] - tickTimes[i - 1], 10000u);
    EXPECT_LE(tickTimes[i] - tickTimes[i - 1], 10000u + 16667u);
    // (The loop may stop on a tick's wake-up before that frame is drawn.)
    if (tickTimes[i] > frameTimes.back()) continue;
    EXPECT_NE(std::find(frameTimes.begin(), frameTimes.end(), tickTimes[i]), frameTimes.end())
        << "a tick at " << tickTimes[i] << " came on a wake-up of its own";
  }
}

// A timer waiting for the frame does not hold up one that shows a key: the
// frame goes to the screen first and the timer comes right after it.
TEST_F(DDrawTest, WithTimerSlackAFrameShowingAKeyComesBeforeATimerWaitingForIt) {
  sprite = MakeSprite(4, 4, BLUE);
  fake.SetTimerSlack(16667);
  static std::vector<std::pair<char, uint64_t>> events;  // 't' tick, 'f' frame
  static backend::FakeBackend* clock;
  events.clear();
  clock = &fake;
  UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
    events.emplace_back('t', clock->NowMicros());
  });
  ASSERT_NE(timer, 0u);
  auto draw = [&] {
    DrawFrame(0, 0);
    Flip();
    events.emplace_back('f', fake.NowMicros());
  };
  RunLoop(fake, 200000, draw);
  uint64_t lastFrame = 0;
  for (const auto& e : events)
    if (e.first == 'f') lastFrame = e.second;
  // 12 ms after a frame still to come the poll (due 10 ms after it) waits
  // for the next frame. (The frames are 16666 us apart at 60 Hz.)
  uint64_t key = lastFrame + 12000;
  while (key <= fake.NowMicros()) key += 16666;
  fake.PushKeyAt(key, 'Z');
  size_t from = events.size();
  RunLoop(fake, 50000, draw);
  KillTimer(nullptr, timer);
  size_t at = from;
  while (at < events.size() && events[at].second < key) ++at;
  ASSERT_LT(at + 1, events.size());
  EXPECT_EQ(events[at], std::make_pair('f', key)) << "the key's frame goes at once, first";
  EXPECT_EQ(events[at + 1], std::make_pair('t', key)) << "and the timer right after it";
}

TEST_F(DDrawTest, AFrameShowingAKeyGoesToTheScreenAtOnceAndTheGridKeepsItsPhase) {
  sprite = MakeSprite(4, 4, BLUE);
  DrawFrame(0, 0);
  Flip();
  uint64_t first = fake.LastPresentMicros();
  // Nothing new: the next frame waits for the refresh.
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  DrawFrame(0, 0);
  Flip();
  EXPECT_EQ(fake.LastPresentMicros(), first + PERIOD);

  fake.Advance(5);
  fake.PushKey('A');
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(fake.NowMicros(), first + PERIOD + 5000);  // the loop did not wait
  DrawFrame(8, 8);
  Flip();
  EXPECT_EQ(fake.LastPresentMicros(), first + PERIOD + 5000);  // shown as soon as drawn

  // It stood for the next grid point: the frame after it comes one later.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  DrawFrame(8, 8);
  Flip();
  EXPECT_EQ(fake.LastPresentMicros(), first + 3 * PERIOD);
}

TEST_F(DDrawTest, AFloodOfKeysShowsNoMoreFramesThanTheDisplayRefreshes) {
  sprite = MakeSprite(4, 4, BLUE);
  int x = 0;
  ShowMove(x);
  uint64_t presented = fake.FramesPresented();
  uint64_t end = fake.NowMicros() + 1000000;
  int frames = 0;
  MSG m;
  uint64_t lastKey = 0;
  while (fake.NowMicros() < end) {
    // A key every millisecond, each moving the sprite.
    if (fake.NowMicros() / 1000 != lastKey) {
      lastKey = fake.NowMicros() / 1000;
      fake.PushKey('A');
    }
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      ++x;
      continue;
    }
    ShowMove(x);
    ++frames;
    fake.AdvanceMicros(1000 - fake.NowMicros() % 1000);  // drawing took until the next key
  }
  EXPECT_EQ(static_cast<uint64_t>(frames), fake.FramesPresented() - presented);
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 61);
}

// Keys that come while the frame showing earlier ones waits for its refresh
// cannot bring it sooner: the loop sleeps through them to the frame instead
// of waking for each, and takes them all then.
TEST_F(DDrawTest, KeysArrivingWhileAFrameWaitsForItsRefreshDoNotWakeTheLoop) {
  sprite = MakeSprite(4, 4, BLUE);
  int x = 0;
  ShowMove(x);
  // A key every quarter of a millisecond for a second.
  uint64_t start = fake.NowMicros(), end = start + 1000000;
  int keys = 0;
  for (uint64_t t = start + 250; t < end; t += 250, ++keys) fake.PushKeyAt(t, 'A');
  uint64_t sleeps = fake.Sleeps();
  MSG m;
  int taken = 0, frames = 0;
  while (fake.NowMicros() < end) {
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      taken += m.message == WM_KEYDOWN;
      ++x;
      continue;
    }
    uint64_t presented = fake.FramesPresented();
    ShowMove(x);
    frames += fake.FramesPresented() > presented && fake.LastPresentMicros() < end;
  }
  while (PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) ++taken;
  EXPECT_EQ(taken, keys);
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 61);
  // A wait for each frame's refresh, and for a key only when it may show at once.
  EXPECT_LE(fake.Sleeps() - sleeps, 2u * static_cast<uint64_t>(frames) + 2);
}

TEST_F(DDrawTest, APadSampleThatChangesEveryPollShowsAtOnceButNoFasterThanTheRefresh) {
  sprite = MakeSprite(4, 4, BLUE);
  backend::PadInfo info;
  std::snprintf(info.name, sizeof info.name, "Test Pad");
  info.isGamepad = true;
  int pad = fake.AddPad(info, backend::PAD_AXIS_COUNT, backend::PAD_BUTTON_COUNT, 0);
  void* object = nullptr;
  ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A, &object,
                               nullptr),
            DI_OK);
  auto* di = static_cast<IDirectInput8A*>(object);
  struct Found {
    IDirectInput8A* di;
    IDirectInputDevice8A* device;
  } found{di, nullptr};
  di->EnumDevices(
      DI8DEVCLASS_GAMECTRL,
      [](LPCDIDEVICEINSTANCEA instance, LPVOID ref) -> BOOL {
        auto* f = static_cast<Found*>(ref);
        return SUCCEEDED(f->di->CreateDevice(instance->guidInstance, &f->device, nullptr)) ? DIENUM_STOP
                                                                                         : DIENUM_CONTINUE;
      },
      &found, DIEDFL_ATTACHEDONLY);
  ASSERT_NE(found.device, nullptr);
  IDirectInputDevice8A* device = found.device;
  ASSERT_EQ(device->SetDataFormat(&c_dfDIJoystick2), DI_OK);
  ASSERT_EQ(device->Acquire(), DI_OK);

  // Every 10 ms the game reads the pad; from the 50th read on the stick
  // moves before every read.
  static IDirectInputDevice8A* polled;
  static backend::FakeBackend* pads;
  static int padIndex, polls;
  static int16_t value;
  static DIJOYSTATE2 state;
  static uint64_t pollTimes[200];
  polled = device;
  pads = &fake;
  padIndex = pad;
  polls = 0;
  value = 0;
  UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
    if (polls >= 50) pads->SetPadAxis(padIndex, backend::PAD_AXIS_LEFT_Y, value += 100);
    polled->Poll();
    polled->GetDeviceState(sizeof(state), &state);
    if (polls < 200) pollTimes[polls] = pads->NowMicros();
    ++polls;
  });
  DrawFrame(0, 0);
  Flip();
  uint64_t presented = fake.FramesPresented();
  std::vector<uint64_t> shown;
  int frames = RunLoop(fake, 1000000, [&] {
    DrawFrame(static_cast<int>(state.lY) % 600, 0);
    Flip();
    shown.push_back(fake.LastPresentMicros());
  });
  KillTimer(nullptr, timer);
  ASSERT_EQ(polls, 100);
  EXPECT_EQ(static_cast<uint64_t>(frames), fake.FramesPresented() - presented);
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 61);
  auto firstShownFrom = [&](uint64_t t) {
    for (uint64_t s : shown)
      if (s >= t) return s;
    return UINT64_MAX;
  };
  // The first move after a still stick is on the screen the moment it is read;
  // later ones, coming faster than the refresh, within a refresh.
  EXPECT_EQ(firstShownFrom(pollTimes[50]), pollTimes[50]);
  for (int i = 51; i < 99; ++i) EXPECT_LE(firstShownFrom(pollTimes[i]) - pollTimes[i], PERIOD) << i;
  device->Unacquire();
  device->Release();
  di->Release();
}

}  // namespace
