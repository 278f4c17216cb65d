// user_test.cpp - what the game relies on from windows, messages, timers and clocks.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/layer_fixture.h"

namespace {

// Checks the layer's window, message, timer and clock calls by driving a fake back-end and looking
// at what comes out. Each test starts with a freshly registered window class whose procedure
// writes all it receives into the shared list. Messages sent directly, such as those of creation,
// show up in that list, while queued ones are taken with Drain, which returns them without
// dispatching. Pump and Run dispatch as well, so tests that need the procedure or a timer callback
// to react use those. Time is moved by advancing the fake clock, which lets due times be checked
// to the millisecond.
struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Global because a window procedure is a plain function with no way to reach the test object.
// Entries stand in order of delivery, since the procedure records before it handles anything.
std::vector<Seen> seen;
HWND createdInside = nullptr;
// What WM_CREATE returns: 0 lets creation go on, -1 makes CreateWindowExA give up and return null.
LRESULT createAnswer = 0;

// Only WM_CREATE is answered here. The rest must reach DefWindowProcA, because the tests rely on
// its defaults: accepting WM_NCCREATE and turning WM_CLOSE into destruction.
LRESULT CALLBACK RecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  seen.push_back({w, m, wp, lp});
  if (m == WM_CREATE) {
    createdInside = w;
    return createAnswer;
  }
  return DefWindowProcA(w, m, wp, lp);
}

class UserTest : public LayerTest {
 protected:
  // The globals outlive a test, so they are reset before any window can write to them. Registering
  // must succeed for every test, and a name already registered gives 0, so no class may be left
  // over from the test before.
  void SetUp() override {
    LayerTest::SetUp();
    seen.clear();
    createdInside = nullptr;
    createAnswer = 0;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "Recorder";
    ASSERT_NE(RegisterClassExA(&wc), 0);
  }
  // The style has no WS_VISIBLE, so the window starts hidden. Returns null when creation fails,
  // which some tests want, so the result is not checked here.
  HWND Make() {
    return CreateWindowExA(0, "Recorder", "T", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  int Count(UINT message) {
    int n = 0;
    for (auto& s : seen) n += s.message == message;
    return n;
  }
};

TEST_F(UserTest, CreationDeliversCreateSynchronouslyWithTheNewHandle) {
  HWND w = Make();
  ASSERT_NE(w, nullptr);
  // The procedure stored this handle before CreateWindowExA returned, so a match shows that the
  // handle was already final during WM_CREATE.
  EXPECT_EQ(createdInside, w);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_NCCREATE));
  EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_CREATE));
  auto* cs = reinterpret_cast<CREATESTRUCTA*>(seen[1].lParam);
  EXPECT_EQ(seen[1].window, w);
  (void)cs;  // only valid during the call
  EXPECT_TRUE(fake.WindowExists());
  EXPECT_FALSE(fake.WindowVisible());
  EXPECT_EQ(fake.WindowTitle(), "T");
  EXPECT_EQ(platform::LiveCount(platform::Live::WINDOW), 1);
}

TEST_F(UserTest, CreationFailsForUnknownClassRefusedCreateAndNoDisplay) {
  EXPECT_EQ(CreateWindowExA(0, "Nope", "T", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));

  createAnswer = -1;
  EXPECT_EQ(Make(), nullptr);
  EXPECT_EQ(Count(WM_DESTROY), 0);  // a window whose creation was refused gets WM_NCDESTROY only
  EXPECT_EQ(Count(WM_NCDESTROY), 1);
  EXPECT_EQ(platform::LiveCount(platform::Live::WINDOW), 0);

  // The reset also forgets the window class, so it is registered again below. Without it, creation
  // would fail for the unknown class and never get as far as the display.
  platform::ResetUserState();
  backend::FakeBackend noDisplay;
  noDisplay.FailOpen("cannot open the display: no server at :199");
  platform::UseBackend(&noDisplay);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "Recorder";
  RegisterClassExA(&wc);
  createAnswer = 0;
  EXPECT_EQ(Make(), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  // The text of the error is the back-end's own reason.
  char why[128];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(),
                                0, why, sizeof(why), nullptr);
  EXPECT_STREQ(why, "cannot open the display: no server at :199\r\n");
  EXPECT_EQ(length, std::strlen(why));
  // The message is 42 characters plus the line end, 44 in all, so 8 bytes cannot hold it. The
  // answer is then 0, not a shortened text.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0,
                           why, 8, nullptr),
            0u);  // too small a buffer
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 0);
  // The other back-end is a local of this test, so the layer has to point at the fixture's own
  // again before that local is gone.
  platform::UseBackend(&fake);
}

TEST_F(UserTest, ClassIsRegisteredOnce) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "recorder";  // class names ignore case
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  // The name is new this time, so only the wrong structure size can be the cause of the refusal.
  wc.cbSize = 12;
  wc.lpszClassName = "Other";
  EXPECT_EQ(RegisterClassExA(&wc), 0);
}

// Differs from Windows on purpose: showing sends WM_SETCURSOR, since a window
// that covers the screen has the pointer over it from the start.
TEST_F(UserTest, ShowWindowShowsAndAsksForTheCursor) {
  HWND w = Make();
  // ShowWindow answers whether the window was visible before the call: false here, and true for
  // the SW_HIDE below.
  EXPECT_FALSE(ShowWindow(w, SW_SHOWDEFAULT));
  EXPECT_TRUE(fake.WindowVisible());
  EXPECT_EQ(Count(WM_SETCURSOR), 1);
  EXPECT_TRUE(UpdateWindow(w));
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  EXPECT_FALSE(fake.WindowVisible());
}

TEST_F(UserTest, PostedMessagesKeepOrderAndQuitComesLastWithItsCode) {
  HWND w = Make();
  // Quit is asked for before anything is posted and still has to come out last, as it is held back
  // until the posted messages are gone.
  PostQuitMessage(7);
  for (UINT i = 0; i < 3; ++i) PostMessageA(w, WM_USER + i, i, 0);
  auto msgs = Drain();
  ASSERT_EQ(msgs.size(), 4u);
  for (UINT i = 0; i < 3; ++i) EXPECT_EQ(msgs[i].message, WM_USER + i);
  EXPECT_EQ(msgs[3].message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msgs[3].wParam, 7u);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));  // never blocks, and quit is taken once
}

TEST_F(UserTest, NoRemoveLeavesTheMessage) {
  HWND w = Make();
  PostMessageA(w, WM_USER, 1, 2);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(UserTest, TimerMessageOnlyWhenNothingElseWaitsAndNeverPilesUp) {
  HWND w = Make();
  SetTimer(w, 5, 100, nullptr);
  fake.Advance(99);
  EXPECT_TRUE(Drain().empty());
  // The clock is now at 1099 ms and the timer was due at 100, yet only one WM_TIMER comes below.
  fake.Advance(1000);  // ten periods late
  PostMessageA(w, WM_USER, 0, 0);
  auto msgs = Drain();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].message, static_cast<UINT>(WM_USER));
  EXPECT_EQ(msgs[1].message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msgs[1].wParam, 5u);
  EXPECT_EQ(msgs[1].hwnd, w);
  // The next period runs from the late delivery at 1099, not from the old grid: 1198 gives nothing
  // and 1199 gives the tick. A grid of 100 would already have ticked at 1100.
  fake.Advance(99);
  EXPECT_TRUE(Drain().empty());
  fake.Advance(1);
  EXPECT_EQ(Drain().size(), 1u);
}

// As on Windows: what was posted comes before input, and input before a
// timer, whatever order they arrived in.
TEST_F(UserTest, PostedMessagesComeBeforeInputAndInputBeforeTimers) {
  HWND w = Make();
  // The timer is due before any key or message exists, and it still has to come last.
  SetTimer(w, 3, 10, nullptr);
  fake.Advance(10);
  fake.PushKey('Q', true, false);
  PostMessageA(w, WM_USER + 1, 0, 0);
  PostMessageA(w, WM_USER + 2, 0, 0);
  fake.PushKey('A', true, false);
  auto msgs = Drain();
  ASSERT_EQ(msgs.size(), 5u);
  EXPECT_EQ(msgs[0].message, static_cast<UINT>(WM_USER + 1));
  EXPECT_EQ(msgs[1].message, static_cast<UINT>(WM_USER + 2));
  EXPECT_EQ(msgs[2].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(msgs[2].wParam, static_cast<WPARAM>('Q'));
  EXPECT_EQ(msgs[3].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(msgs[3].wParam, static_cast<WPARAM>('A'));
  EXPECT_EQ(msgs[4].message, static_cast<UINT>(WM_TIMER));
}

TEST_F(UserTest, SetTimerOnARunningIdRestartsItsPeriod) {
  HWND w = Make();
  SetTimer(w, 100, 300, nullptr);
  fake.Advance(200);
  // Restarted at 200, the timer is due at 500 instead of 300. So 499 is still quiet, and one tick
  // comes at 500.
  SetTimer(w, 100, 300, nullptr);
  fake.Advance(299);
  EXPECT_TRUE(Drain().empty());
  fake.Advance(1);
  auto msgs = Drain();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].wParam, 100u);
  // The second call replaced the timer with that id rather than adding another.
  EXPECT_EQ(platform::LiveCount(platform::Live::TIMER), 1);
}

TEST_F(UserTest, TimersOfEqualDueTimeComeInTheOrderTheyWereStarted) {
  HWND w = Make();
  SetTimer(w, 10, 800, nullptr);
  SetTimer(w, 11, 800, nullptr);
  fake.Advance(800);
  auto msgs = Drain();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].wParam, 10u);
  EXPECT_EQ(msgs[1].wParam, 11u);
}

int threadTicks = 0;
UINT_PTR threadTickId = 0;
// A thread timer has no window, so the callback must be given null. It keeps the id so that a test
// can tell which of several timers ran.
void CALLBACK CountTick(HWND w, UINT m, UINT_PTR id, DWORD) {
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(m, static_cast<UINT>(WM_TIMER));
  threadTickId = id;
  ++threadTicks;
}

// Differs from Windows on purpose: thread timer identifiers are small numbers.
TEST_F(UserTest, ThreadTimerReachesItsCallbackThroughDispatchUntilKilled) {
  threadTicks = 0;
  UINT_PTR a = SetTimer(nullptr, 0, 10, CountTick);
  UINT_PTR b = SetTimer(nullptr, 0, 10, CountTick);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  // Both timers share callback and period, so if this one lived on, two messages would be drained
  // below instead of one.
  EXPECT_TRUE(KillTimer(nullptr, b));
  fake.Advance(10);
  auto msgs = Drain();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(threadTicks, 0);  // only dispatching runs it
  DispatchMessageA(&msgs[0]);
  EXPECT_EQ(threadTicks, 1);
  EXPECT_EQ(threadTickId, a);
  // Three more periods of 10 ms, each dispatched, take the count from 1 to 4.
  Run(30);
  EXPECT_EQ(threadTicks, 4);
  EXPECT_TRUE(KillTimer(nullptr, a));
  EXPECT_FALSE(KillTimer(nullptr, a));
  Run(30);
  EXPECT_EQ(threadTicks, 4);
  EXPECT_EQ(platform::LiveCount(platform::Live::TIMER), 0);
}

TEST_F(UserTest, DispatchCallsOnlyTheCallbackOfALiveTimer) {
  threadTicks = 0;
  MSG forged{};
  forged.message = WM_TIMER;
  forged.wParam = 99;
  // The callback pointer is a real one, but no running timer has id 99. A pointer in lParam is not
  // enough to get it called.
  forged.lParam = reinterpret_cast<LPARAM>(&CountTick);
  DispatchMessageA(&forged);
  EXPECT_EQ(threadTicks, 0);
}

TEST_F(UserTest, SendMessageCallsTheProcedureDirectly) {
  HWND w = Make();
  // Drops what creation recorded, so that the one entry left is the message sent here.
  seen.clear();
  SendMessageA(w, WM_USER + 3, 4, 5);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, WM_USER + 3);
  EXPECT_EQ(seen[0].wParam, 4u);
  EXPECT_EQ(seen[0].lParam, 5);
  EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0), 0);
}

TEST_F(UserTest, CloseIsTurnedIntoDestructionWhichStopsTheWindowsTimers) {
  HWND w = Make();
  SetTimer(w, 1, 10, nullptr);
  // This message and the running timer are both outstanding when the window dies. Neither may turn
  // up afterwards, even once the clock has passed the timer's 10 ms.
  PostMessageA(w, WM_USER, 0, 0);
  SendMessageA(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(Count(WM_DESTROY), 1);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(fake.WindowExists());
  EXPECT_EQ(platform::LiveCount(platform::Live::TIMER), 0);
  EXPECT_EQ(platform::LiveCount(platform::Live::WINDOW), 0);
  fake.Advance(20);
  EXPECT_TRUE(Drain().empty());  // nothing left for a dead window
}

TEST_F(UserTest, KeysArriveAsKeyDownsAndSystemKeysAsSysKeyDowns) {
  HWND w = Make();
  struct Case {
    int vk;
    bool alt;
    UINT expected;
  } cases[] = {
      {'Q', false, WM_KEYDOWN},        {VK_ESCAPE, false, WM_KEYDOWN}, {VK_F9, false, WM_KEYDOWN},
      {VK_F10, false, WM_SYSKEYDOWN},  {'Q', true, WM_SYSKEYDOWN},   {VK_F4, true, WM_SYSKEYDOWN},
  };
  // Drain does not dispatch, so the Alt+F4 case leaves the window alive for the repeat check after
  // the loop. F10 is a system key even without Alt, so its message is WM_SYSKEYDOWN while its Alt
  // bit stays 0.
  for (const Case& c : cases) {
    fake.PushKey(c.vk, true, c.alt);
    auto msgs = Drain();
    ASSERT_EQ(msgs.size(), 1u) << c.vk;
    EXPECT_EQ(msgs[0].message, c.expected) << c.vk;
    EXPECT_EQ(msgs[0].wParam, static_cast<WPARAM>(c.vk));
    EXPECT_EQ(msgs[0].hwnd, w);
    EXPECT_EQ((msgs[0].lParam >> KF_ALTDOWN_BIT) & 1, c.alt ? 1 : 0);
  }
  fake.PushKey('A', true, false, true);
  auto repeat = Drain();
  ASSERT_EQ(repeat.size(), 1u);
  EXPECT_EQ((repeat[0].lParam >> KF_REPEAT_BIT) & 1, 1);
}

// Differs from Windows on purpose: the window manager's close button and
// SIGINT/SIGTERM all arrive as WM_SYSCOMMAND SC_CLOSE.
TEST_F(UserTest, AltF4AndTheSystemCloseRequestDestroyTheWindow) {
  // Each round needs a window of its own, since the round before destroyed its one. The list is
  // cleared first so that the counts of 1 hold for each way separately.
  for (bool viaKeys : {true, false}) {
    seen.clear();
    HWND w = Make();
    if (viaKeys) {
      fake.PushKey(VK_F4, true, false);  // F4 alone does nothing
      Pump();
      EXPECT_TRUE(IsWindow(w));
      fake.PushKey(VK_F4, true, true);
    } else {
      fake.PushClose();
    }
    Pump();
    EXPECT_FALSE(IsWindow(w)) << viaKeys;
    EXPECT_EQ(Count(WM_CLOSE), 1);
    EXPECT_EQ(Count(WM_DESTROY), 1);
  }
}

// Differs from Windows on purpose: the clocks count from the layer's start.
TEST_F(UserTest, MetricsCursorModuleAndClocks) {
  fake.SetDesktopSize(1920, 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
  EXPECT_EQ(GetModuleHandleA(nullptr), GetModuleHandleA(nullptr));
  // SetCursor returns the cursor that was set before: some cursor at first, then null once it has
  // been taken away.
  EXPECT_NE(SetCursor(nullptr), nullptr);
  EXPECT_FALSE(fake.CursorVisible());
  EXPECT_EQ(SetCursor(nullptr), nullptr);

  // 4294967291 ms is five short of 2^32, so ten more make 2^32 + 5, which a 32-bit count shows as
  // 5.
  fake.SetNowMs(0xFFFFFFFFull - 4);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFFBu);
  EXPECT_EQ(timeGetTime(), GetTickCount());
  fake.Advance(10);
  EXPECT_EQ(GetTickCount(), 5u);  // wraps at 2^32
  EXPECT_EQ(lstrlenA("Rate: 60.00 fps"), 15);
  EXPECT_EQ(lstrlenA(nullptr), 0);
}

TEST_F(UserTest, DebugOutputGoesToStandardError) {
  // Capturing has to begin before the output is written. The text must come through exactly, with
  // no prefix or extra line end.
  testing::internal::CaptureStderr();
  OutputDebugStringA("handle is null\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "handle is null\n");
}

}  // namespace
