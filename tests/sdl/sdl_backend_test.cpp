// sdl_backend_test.cpp - the SDL back-end on SDL's dummy video driver and its virtual joysticks.
#include "backend/sdl/sdl_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "backend/sdl/picture_scaler.h"
#include "backend/sdl/renderer_presenter.h"
#include "backend/sdl/surface_presenter.h"
#include "support/virtual_pad/virtual_pad.h"

// Counts C++ heap allocations, so a test can see that frames allocate nothing.
namespace {
// Drives the SDL back-end through its own interface and checks the results through SDL: window
// flags, surface pixels, environment variables and events. SdlBackendTest sets the environment
// that Open depends on and holds a back-end that each test opens itself; SdlPadTest adds the open
// window and an emptied event queue. Input comes from pushed SDL events, raised signals and
// virtual joysticks, and is read back with PollEvent, or PadRead for pads. This counter is fed by
// the replaced global operator new and read by the test that expects frames to allocate nothing.
std::atomic<long> gNews{0};
}
// Replaces the global operator for the whole program; the standard array form ends up here too.
// Zero bytes become one, since new must return a usable pointer while malloc(0) may give null.
// Running out of memory ends the program instead of throwing. Plain malloc calls, such as those in
// C libraries, are not counted.
void* operator new(std::size_t size) {
  ++gNews;
  if (void* p = std::malloc(size ? size : 1)) return p;
  std::abort();
}
void operator delete(void* p) noexcept { std::free(p); }
// The sized form must be replaced as well, as the compiler may call it for types whose size it
// knows, and the memory came from malloc.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The no-throw form too (std::stable_sort's buffer takes it): left to the
// runtime, it would not pair with the delete above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++gNews;
  // Unlike the plain form, this one passes a failure on as null, which its callers are prepared
  // for.
  return std::malloc(size ? size : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace backend {
namespace {

class SdlBackendTest : public testing::Test {
 protected:
  void SetUp() override {
    // Set before any Open, which picks the driver. KORVANE_RENDERER is cleared so that a value
    // from the shell, or from an earlier test, does not change how pictures are presented.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("KORVANE_RENDERER");
  }

  // The back-end's window, found through SDL since the back-end hides it.
  static SDL_Window* TheWindow() {
    // SDL looks windows up only by id and 0 means none, so small ids are tried in turn. Null means
    // that none of 1 to 63 is a window.
    for (Uint32 id = 1; id < 64; ++id)
      if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
  }

  // Empties the queue up to the first time PollEvent returns false. PollEvent also does that at
  // the end of a round, so after a very long backlog one call may leave events behind.
  std::vector<Event> Drain() {
    std::vector<Event> events;
    Event e;
    while (sdl_.PollEvent(&e)) events.push_back(e);
    return events;
  }

  SdlBackend sdl_;
};

TEST_F(SdlBackendTest, OpensAndMakesAHiddenBorderlessDesktopWindow) {
  std::string why;
  ASSERT_TRUE(sdl_.Open(&why)) << why;
  EXPECT_TRUE(sdl_.Open(&why));  // the layer may ask again
  int w = 0, h = 0;
  sdl_.DesktopSize(&w, &h);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  ASSERT_TRUE(sdl_.CreateWindow("Korvane"));
  // The back-end has one window; a second request is refused and the title checked below must
  // still be the first one.
  EXPECT_FALSE(sdl_.CreateWindow("another"));
  SDL_Window* window = TheWindow();
  ASSERT_NE(window, nullptr);
  Uint32 flags = SDL_GetWindowFlags(window);
  EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
  EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Korvane");
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  // The window covers the whole desktop, so its size must equal what DesktopSize reported before
  // it was made.
  EXPECT_EQ(ww, w);
  EXPECT_EQ(wh, h);
  EXPECT_GE(sdl_.RefreshHz(), 1);
  EXPECT_FALSE(sdl_.PresentWaitsForRefresh());
}

TEST_F(SdlBackendTest, ShowingBringsTheWindowToTheFront) {
  ASSERT_TRUE(sdl_.Open(nullptr));
  ASSERT_TRUE(sdl_.CreateWindow("Korvane"));
  // A window that exists but is still hidden does not count as being in front.
  EXPECT_FALSE(sdl_.IsForeground());
  sdl_.ShowWindow(true);
  EXPECT_TRUE(sdl_.IsForeground());
  // The flags are read from SDL itself, so a back-end that only remembered being shown would not
  // pass.
  EXPECT_FALSE(SDL_GetWindowFlags(TheWindow()) & SDL_WINDOW_HIDDEN);
  sdl_.ShowWindow(false);
  EXPECT_FALSE(sdl_.IsForeground());
  EXPECT_TRUE(SDL_GetWindowFlags(TheWindow()) & SDL_WINDOW_HIDDEN);
  sdl_.ShowCursor(false);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  sdl_.ShowCursor(true);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// Saves an environment variable and puts it back at the end of the scope.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    const char* v = std::getenv(name);
    // Kept apart from the value, because an empty variable and an unset one are different and each
    // must be put back as it was.
    had_ = v != nullptr;
    if (v) value_ = v;
  }
  ~EnvGuard() {
    if (had_)
      setenv(name_, value_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the tests pass string literals.
  const char* name_;
  bool had_ = false;
  std::string value_;
};

TEST_F(SdlBackendTest, OpenFailsWithAReasonWhenThereIsNoDisplay) {
  // The guards come first, so the variables are restored however the test ends, including at a
  // failed assertion.
  EnvGuard driver("SDL_VIDEODRIVER"), display("DISPLAY"), wayland("WAYLAND_DISPLAY");
  const struct {
    const char* driver;   // SDL_VIDEODRIVER, or null for SDL's own choice
    const char* display;  // DISPLAY, or null
  } cases[] = {
      {nullptr, nullptr},     // nothing to show on: not SDL's invisible offscreen driver
      {"x11", nullptr},       // asked for X11 without a server
      {"x11", ":8731"},       // a server that is not there
      {nullptr, ":8731"},
  };
  const std::string prefix = "cannot open the display: ";
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.driver ? c.driver : "-") << " " << (c.display ? c.display : "-"));
    c.driver ? setenv("SDL_VIDEODRIVER", c.driver, 1) : unsetenv("SDL_VIDEODRIVER");
    c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // A new back-end for every case, as the environment has just changed and has to be in place
    // before Open.
    SdlBackend sdl;
    std::string why;
    EXPECT_FALSE(sdl.Open(&why));
    EXPECT_EQ(why.compare(0, prefix.size(), prefix), 0) << why;
    // Something must follow the fixed prefix, on the same line, so that the message names a cause.
    EXPECT_GT(why.size(), prefix.size());
    EXPECT_EQ(why.find('\n'), std::string::npos);
    // After a failed Open, asking for a window must fail cleanly as well.
    EXPECT_FALSE(sdl.CreateWindow("Korvane"));
  }
}

TEST_F(SdlBackendTest, OpenAlwaysTurnsOffComposeTables) {
  EnvGuard compose("XCOMPOSEFILE");
  // Starts from a value that is already set, to show that Open replaces it instead of only filling
  // in a missing one.
  setenv("XCOMPOSEFILE", "/nonexistent/Compose", 1);
  ASSERT_TRUE(sdl_.Open(nullptr));
  EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), "/dev/null");
}

TEST(ChooseRenderDriver, KnownNamesAndAliasesElseTheCpuWithANote) {
  const struct {
    const char* requested;
    const char* driver;
    bool note;
  } cases[] = {
      {nullptr, "", false},           {"", "", false},
      {"surface", "", false},         {"SURFACE", "", false},
      {"gpu", "gpu", false},          {"software", "software", false},
      {"Software", "software", false}, {"nonsense", "", true},
      {"opengl3", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested ? c.requested : "(unset)");
    std::string note;
    // An empty driver name stands for presenting through the window surface, without a renderer.
    // Null, empty and "surface" in any case lead there quietly; "opengl3" leads there too, but
    // with a note.
    EXPECT_EQ(ChooseRenderDriver(c.requested, &note), c.driver);
    EXPECT_EQ(!note.empty(), c.note) << note;
    if (c.note) {
      // The note quotes the rejected name. A case that expects a note has a name that is not null,
      // so the search is valid.
      EXPECT_NE(note.find(c.requested), std::string::npos) << note;
      EXPECT_NE(note.find("software"), std::string::npos) << note;  // the choices are named
      EXPECT_EQ(note.find('\n'), std::string::npos);
    }
  }
}

// The first SIGTERM arms a watchdog: a game that does not get to end itself
// (here: it never looks at its events again) still ends, with exit code 0.
TEST(SdlCloseSignals, AGameThatDoesNotEndIsEndedWithExitCodeZero) {
  // Runs in a child because the watchdog ends the whole process. The exit codes tell the outcomes
  // apart: 3 if Open failed, 4 if the watchdog never came, 0 if it did its work.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlBackend sdl;
    // _exit leaves at once, without running the exit handlers and flushing the output buffers that
    // the child copied from the test program.
    if (!sdl.Open(nullptr)) _exit(3);
    raise(SIGTERM);
    for (int i = 0; i < 600; ++i) usleep(100000);  // stuck: a minute, far past the watchdog
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by the signal itself has no exit code, so that is told apart before the code is
  // compared.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A 640x480 picture with a distinct colour in each corner.
std::vector<uint32_t> CornerPicture(int pitch) {
  // The pitch counts pixels per row and must be at least 640. With 700, the last row starts at 479
  // * 700 = 335300 and its visible end is 335939; the 60 pixels after each row are padding and
  // stay grey.
  std::vector<uint32_t> p(static_cast<size_t>(pitch) * 480, 0x00808080u);
  p[0] = 0x00FF0000u;
  p[639] = 0x0000FF00u;
  p[static_cast<size_t>(479) * pitch] = 0x000000FFu;
  p[static_cast<size_t>(479) * pitch + 639] = 0x00FFFFFFu;
  return p;
}

uint32_t SurfacePixel(SDL_Surface* s, int x, int y) {
  // The surface's pitch is in bytes, hence the division by 4, which holds only for the four-byte
  // pixels the caller asserts. The mask removes the top byte, which carries no colour.
  return static_cast<const uint32_t*>(s->pixels)[static_cast<size_t>(y) * (s->pitch / 4) + x] &
         0x00FFFFFFu;
}

TEST_F(SdlBackendTest, PresentPutsThePictureCentredWithBlackBorders) {
  ASSERT_TRUE(sdl_.Open(nullptr));
  ASSERT_TRUE(sdl_.CreateWindow("Korvane"));
  sdl_.ShowWindow(true);
  ASSERT_TRUE(sdl_.SetMode(640, 480));
  // Wider than the picture on purpose: code that stepped by 640 instead of the pitch would put the
  // lower corners in the wrong place.
  std::vector<uint32_t> picture = CornerPicture(700);
  sdl_.Present(picture.data(), 640, 480, 700, nullptr, -1);
  SDL_Surface* s = SDL_GetWindowSurface(TheWindow());
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->format->BytesPerPixel, 4);
  // Picture pixel (px, py) covers a block of k by k window pixels that starts at (at.x + px * k,
  // at.y + py * k). The checks below look for picture pixels through this rule, so they hold for
  // any desktop size.
  Placement at = PlacePicture(640, 480, s->w, s->h);
  ASSERT_GE(at.factor, 1);
  const int k = at.factor, right = at.x + at.width - 1, bottom = at.y + at.height - 1;
  EXPECT_EQ(SurfacePixel(s, at.x, at.y), 0x00FF0000u);
  // The far corner of the first block still has its colour, and the next column over already
  // belongs to picture pixel 1.
  EXPECT_EQ(SurfacePixel(s, at.x + k - 1, at.y + k - 1), 0x00FF0000u);
  EXPECT_EQ(SurfacePixel(s, at.x + k, at.y), 0x00808080u);
  EXPECT_EQ(SurfacePixel(s, right, at.y), 0x0000FF00u);
  EXPECT_EQ(SurfacePixel(s, at.x, bottom), 0x000000FFu);
  EXPECT_EQ(SurfacePixel(s, right, bottom), 0x00FFFFFFu);
  // A border exists only if the desktop is larger than the scaled picture, so a pixel outside is
  // read only then.
  if (at.x > 0) {
    EXPECT_EQ(SurfacePixel(s, at.x - 1, at.y), 0u);
    EXPECT_EQ(SurfacePixel(s, right + 1, bottom), 0u);
  }
  if (at.y > 0) {
    EXPECT_EQ(SurfacePixel(s, at.x, at.y - 1), 0u);
    EXPECT_EQ(SurfacePixel(s, right, bottom + 1), 0u);
  }

  // Only the changed rectangles are redrawn: a pixel changed outside them
  // stays as the window had it, and changes in the first and the last row
  // reach the window.
  picture[1] = 0x00123456u;
  picture[static_cast<size_t>(479) * 700 + 638] = 0x00654321u;
  picture[static_cast<size_t>(200) * 700 + 300] = 0x00ABCDEFu;  // not reported
  // The right and bottom edges are exclusive: {638, 479, 639, 480} is the single pixel (638, 479).
  const Rect changed[] = {{1, 0, 2, 1}, {638, 479, 639, 480}};
  sdl_.Present(picture.data(), 640, 480, 700, changed, 2);
  EXPECT_EQ(SurfacePixel(s, at.x + k, at.y), 0x00123456u);
  // Pixel 639 fills the last k columns up to right, so right - k is the last column of pixel 638.
  // With k = 2, the columns right - 1 and right belong to 639.
  EXPECT_EQ(SurfacePixel(s, right - k, bottom), 0x00654321u);
  EXPECT_EQ(SurfacePixel(s, right, bottom), 0x00FFFFFFu);
  // Pixel (300, 200) changed in memory but lies in no rectangle, so the window keeps the old grey.
  EXPECT_EQ(SurfacePixel(s, at.x + 300 * k, at.y + 200 * k), 0x00808080u);
  // No rectangles: the same picture again, nothing drawn.
  picture[1] = 0x00808080u;
  // A count of 0 means that nothing changed, whereas -1 means that the changes are unknown. The
  // rectangles passed along must be ignored, or pixel 1 would turn grey here.
  sdl_.Present(picture.data(), 640, 480, 700, changed, 0);
  EXPECT_EQ(SurfacePixel(s, at.x + k, at.y), 0x00123456u);
  // Unknown changes: the whole picture.
  sdl_.Present(picture.data(), 640, 480, 700, nullptr, -1);
  EXPECT_EQ(SurfacePixel(s, at.x + k, at.y), 0x00808080u);
  EXPECT_EQ(SurfacePixel(s, at.x + 300 * k, at.y + 200 * k), 0x00ABCDEFu);
  EXPECT_EQ(SurfacePixel(s, right - k, bottom), 0x00654321u);
}

TEST_F(SdlBackendTest, FramesAfterTheFirstAllocateNothing) {
  ASSERT_TRUE(sdl_.Open(nullptr));
  ASSERT_TRUE(sdl_.CreateWindow("Korvane"));
  sdl_.ShowWindow(true);
  std::vector<uint32_t> picture = CornerPicture(640);
  // The first frame may set up buffers, so it is presented before the counter is read.
  sdl_.Present(picture.data(), 640, 480, 640, nullptr, -1);
  long before = gNews;
  for (int i = 0; i < 50; ++i) {
    picture[static_cast<size_t>(i)] = static_cast<uint32_t>(i);
    const Rect changed[] = {{i, 0, i + 1, 1}, {600, 400, 640, 480}};
    // i % 3 goes through no rectangle, one and two, and the full redraw after it covers the
    // remaining way to call Present.
    sdl_.Present(picture.data(), 640, 480, 640, changed, i % 3);
    sdl_.Present(picture.data(), 640, 480, 640, nullptr, -1);
  }
  EXPECT_EQ(gNews - before, 0);
}

TEST_F(SdlBackendTest, RendererOverrideAlsoPresentsTheScaledPicture) {
  // Set after SetUp has cleared the variable and before Open; the next test's SetUp clears it
  // again.
  setenv("KORVANE_RENDERER", "software", 1);
  ASSERT_TRUE(sdl_.Open(nullptr));
  ASSERT_TRUE(sdl_.CreateWindow("Korvane"));
  SDL_Renderer* renderer = SDL_GetRenderer(TheWindow());
  // SDL returns a renderer only if one was made for the window, so this proves that the override
  // took effect.
  ASSERT_NE(renderer, nullptr);
  sdl_.ShowWindow(true);
  std::vector<uint32_t> picture = CornerPicture(640);
  sdl_.Present(picture.data(), 640, 480, 640, nullptr, -1);
  // SDL simulates vsync for its software renderer with millisecond sleeps:
  // that is not a refresh to rely on.
  EXPECT_FALSE(sdl_.PresentWaitsForRefresh());
  picture[0] = 0x00ABCDEFu;
  const Rect changed[] = {{0, 0, 1, 1}};
  // Reports a single changed pixel, yet the opposite corner is checked below too: the rest of the
  // picture must survive a partial update.
  sdl_.Present(picture.data(), 640, 480, 640, changed, 1);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  Placement at = PlacePicture(640, 480, w, h);
  auto pixel = [&](int x, int y) {
    SDL_Rect r{x, y, 1, 1};
    // A start value that matches no expected colour, so a read that wrote nothing cannot pass by
    // chance.
    uint32_t v = 0xDEADBEEF;
    EXPECT_EQ(SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_RGB888, &v, 4), 0) << SDL_GetError();
    return v & 0x00FFFFFFu;
  };
  EXPECT_EQ(pixel(at.x, at.y), 0x00ABCDEFu);
  EXPECT_EQ(pixel(at.x + at.width - 1, at.y + at.height - 1), 0x00FFFFFFu);
  if (at.x > 0) {
    EXPECT_EQ(pixel(at.x - 1, at.y), 0u);
  }
}

TEST_F(SdlBackendTest, SignalsAndTheCloseButtonBecomeCloseRequests) {
  for (int signal : {SIGINT, SIGTERM}) {
    // Each signal gets its own back-end, which also shows that signals are still turned into
    // events after an earlier back-end is gone.
    SdlBackend sdl;
    ASSERT_TRUE(sdl.Open(nullptr));
    raise(signal);
    Event e;
    ASSERT_TRUE(sdl.PollEvent(&e)) << signal;
    EXPECT_EQ(e.type, EventType::CLOSE_REQUEST);
  }
  ASSERT_TRUE(sdl_.Open(nullptr));
  ASSERT_TRUE(sdl_.CreateWindow("Korvane"));
  // Creating the window may queue events of its own; they are removed so that the count of one
  // below refers only to the pushed close.
  Drain();
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  // Window events carry the id of their window, so the pushed one names the back-end's window just
  // as a real close button would.
  close.window.windowID = SDL_GetWindowID(TheWindow());
  SDL_PushEvent(&close);
  std::vector<Event> events = Drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, EventType::CLOSE_REQUEST);
}

SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  // Only the scancode identifies the key. The key symbol stays 0, so the translation to virtual
  // keys has to work without it; modifiers and repeat are 0 until a caller sets them.
  e.key.keysym.scancode = scancode;
  return e;
}

TEST_F(SdlBackendTest, KeysArriveAsVirtualKeysWithAltAndRepeat) {
  ASSERT_TRUE(sdl_.Open(nullptr));
  ASSERT_TRUE(sdl_.CreateWindow("Korvane"));
  Drain();
  const struct {
    Uint32 type;
    SDL_Scancode scancode;
    Uint16 mod;
    Uint8 repeat;
  } sent[] = {
      {SDL_KEYDOWN, SDL_SCANCODE_Q, KMOD_NONE, 0},
      {SDL_KEYDOWN, SDL_SCANCODE_Q, KMOD_NONE, 1},
      {SDL_KEYUP, SDL_SCANCODE_Q, KMOD_NONE, 0},
      {SDL_KEYDOWN, SDL_SCANCODE_MUTE, KMOD_NONE, 0},  // no code: dropped
      {SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT, 0},
      {SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, KMOD_RALT, 0},
  };
  for (const auto& k : sent) {
    SDL_Event e = KeyEvent(k.type, k.scancode);
    e.key.repeat = k.repeat;
    e.key.keysym.mod = k.mod;
    SDL_PushEvent(&e);
  }
  std::vector<Event> got = Drain();
  const struct {
    EventType type;
    int vk;
    bool alt, repeat;
  } want[] = {
      {EventType::KEY_DOWN, 'Q', false, false}, {EventType::KEY_DOWN, 'Q', false, true},
      {EventType::KEY_UP, 'Q', false, false},   {EventType::KEY_DOWN, 0x73, true, false},
      {EventType::KEY_DOWN, 0x1B, true, false},
  };
  // Six events go in and five come out, as the mute key has no virtual key. The count is asserted
  // first because the loop indexes want by position.
  ASSERT_EQ(got.size(), sizeof want / sizeof want[0]);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, want[i].type) << i;
    EXPECT_EQ(got[i].vk, want[i].vk) << i;
    EXPECT_EQ(got[i].alt, want[i].alt) << i;
    EXPECT_EQ(got[i].repeat, want[i].repeat) << i;
  }
}

// A backlog of keys (the game stopped while someone typed) is handed out in
// slices, so that the message loop gets to draw between them; none is lost
// and the order holds.
TEST_F(SdlBackendTest, AFloodOfKeysComesInBoundedRoundsInOrder) {
  ASSERT_TRUE(sdl_.Open(nullptr));
  ASSERT_TRUE(sdl_.CreateWindow("Korvane"));
  Drain();
  const SDL_Scancode letters[] = {SDL_SCANCODE_A, SDL_SCANCODE_Q, SDL_SCANCODE_Z};
  const int total = 20000;
  // Two events per letter, down and then up: 0 and 1 are A, 2 and 3 are Q, 4 and 5 are Z, and 6
  // starts again with A. The assertion on each push makes sure that a full SDL queue is not
  // mistaken for a loss in the back-end.
  for (int i = 0; i < total; ++i) {
    SDL_Event e = KeyEvent(i % 2 ? SDL_KEYUP : SDL_KEYDOWN, letters[i / 2 % 3]);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << i;
  }
  int received = 0, rounds = 0;
  bool inOrder = true;
  // One turn is one round, which ends when PollEvent returns false even though more is queued. The
  // limit on rounds keeps a faulty back-end from looping forever.
  while (received < total && rounds < total) {
    ++rounds;
    int inRound = 0;
    Event e;
    while (sdl_.PollEvent(&e)) {
      // Repeats the rule the events were made with. Event 7 gives 7 / 2 % 3 = 0, so A, and is odd,
      // so a key-up.
      const char want = "AQZ"[received / 2 % 3];
      const EventType wantType = received % 2 ? EventType::KEY_UP : EventType::KEY_DOWN;
      inOrder = inOrder && e.vk == want && e.type == wantType;
      ++received;
      ++inRound;
    }
    ASSERT_LE(inRound, SdlBackend::EVENTS_PER_ROUND) << "round " << rounds;
    // An empty round before everything has arrived would mean that events were lost.
    ASSERT_GT(inRound, 0) << "round " << rounds << " after " << received;
  }
  EXPECT_EQ(received, total);
  EXPECT_TRUE(inOrder);
  Event e;
  EXPECT_FALSE(sdl_.PollEvent(&e));
}

// A wait for the refresh ends early for a key-down or a close request and
// leaves it for PollEvent; a key-up does not end it.
TEST_F(SdlBackendTest, WaitForInputEndsForKeyDownsAndKeepsThem) {
  ASSERT_TRUE(sdl_.Open(nullptr));
  ASSERT_TRUE(sdl_.CreateWindow("Korvane"));
  Drain();
  SDL_Event up = KeyEvent(SDL_KEYUP, SDL_SCANCODE_A);
  SDL_PushEvent(&up);
  // 30 milliseconds ahead. The queued key-up must not shorten the wait, so the clock has to reach
  // the deadline.
  uint64_t deadline = sdl_.NowMicros() + 30000;
  EXPECT_FALSE(sdl_.WaitForInput(deadline));
  EXPECT_GE(sdl_.NowMicros(), deadline);

  SDL_Event down = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_Q);
  SDL_PushEvent(&down);
  // The ten seconds are only an upper limit: the key-down is already queued, so the call should
  // return at once.
  EXPECT_TRUE(sdl_.WaitForInput(sdl_.NowMicros() + 10000000));
  EXPECT_TRUE(sdl_.WaitForInput(sdl_.NowMicros() + 10000000));  // still there
  std::vector<Event> events = Drain();
  // The key-up from the first part was never taken, so it comes out first; the waits neither
  // removed nor reordered anything.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, EventType::KEY_UP);
  EXPECT_EQ(events[1].type, EventType::KEY_DOWN);
  EXPECT_EQ(events[1].vk, 'Q');

  // A signal does not pass through SDL_PushEvent here, yet the wait must report it and leave it
  // for PollEvent like a key.
  raise(SIGTERM);
  EXPECT_TRUE(sdl_.WaitForInput(sdl_.NowMicros() + 10000000));
  events = Drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, EventType::CLOSE_REQUEST);
}

TEST_F(SdlBackendTest, WaitUntilSleepsUntilTheTime) {
  uint64_t start = sdl_.NowMicros();  // before Open: the clock works on its own
  EXPECT_GT(start, 0u);
  uint64_t until = start + 20000;
  sdl_.WaitUntil(until);
  EXPECT_GE(sdl_.NowMicros(), until);
  sdl_.WaitUntil(start);  // already past: returns
  EXPECT_GE(sdl_.NowMicros(), until);
}

// --- game controllers, as SDL's virtual joysticks ---

SDL_VirtualJoystickDesc GamepadDesc(const char* name) {
  SDL_VirtualJoystickDesc d{};
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  // With every controller axis and button present, the tests can use SDL's controller constants
  // directly as the virtual device's axis and button numbers.
  d.naxes = SDL_CONTROLLER_AXIS_MAX;
  d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  // All pads made here share these ids, so "Test Pad" and "Other Pad" differ in nothing but their
  // names.
  d.vendor_id = 0x1234;
  d.product_id = 0x5678;
  d.name = name;
  return d;
}

SDL_VirtualJoystickDesc StickDesc(const char* name) {
  SDL_VirtualJoystickDesc d{};
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  // This type has no controller layout of its own, so the device stays a plain joystick unless a
  // mapping is supplied for its GUID.
  d.type = SDL_JOYSTICK_TYPE_FLIGHT_STICK;
  d.naxes = 3;
  d.nbuttons = 5;
  d.nhats = 1;
  d.vendor_id = 0x1111;  // SDL matches a mapping against a GUID made from these
  d.product_id = 0x2222;
  d.name = name;
  return d;
}

class SdlPadTest : public SdlBackendTest {
 protected:
  void SetUp() override {
    // The base SetUp has to come first, because it sets the video driver that Open will use.
    // Draining last lets the tests treat any later event as their own.
    SdlBackendTest::SetUp();
    ASSERT_TRUE(sdl_.Open(nullptr));
    ASSERT_TRUE(sdl_.CreateWindow("Korvane"));
    Drain();
  }
};

TEST_F(SdlPadTest, AGamepadIsListedAndReadInPadOrder) {
  EXPECT_EQ(sdl_.PadCount(), 0);
  VirtualPad pad(GamepadDesc("Test Pad"));
  ASSERT_GE(pad.Index(), 0) << SDL_GetError();
  ASSERT_EQ(sdl_.PadCount(), 1);
  PadInfo info;
  ASSERT_TRUE(sdl_.PadDescribe(0, &info));
  EXPECT_STREQ(info.name, "Test Pad");
  EXPECT_TRUE(info.isGamepad);
  SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(0);
  // The GUID is 16 raw bytes, which may include zeros, so it is compared as memory and not as a
  // string.
  EXPECT_EQ(std::memcmp(info.guid, guid.data, 16), 0);
  EXPECT_FALSE(sdl_.PadDescribe(1, &info));

  int id = sdl_.PadOpen(0);
  ASSERT_GE(id, 0);
  // Opening a device that is already open returns the id it has, not a second one.
  EXPECT_EQ(sdl_.PadOpen(0), id);
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 1234);
  pad.Axis(SDL_CONTROLLER_AXIS_RIGHTY, -20000);
  pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  pad.Button(SDL_CONTROLLER_BUTTON_B, true);
  pad.Button(SDL_CONTROLLER_BUTTON_START, true);
  PadSample s;
  ASSERT_TRUE(sdl_.PadRead(id, &s));
  EXPECT_EQ(s.numAxes, PAD_AXIS_COUNT);
  EXPECT_EQ(s.numButtons, PAD_BUTTON_COUNT);
  EXPECT_EQ(s.axes[PAD_AXIS_LEFT_X], 0);
  EXPECT_EQ(s.axes[PAD_AXIS_LEFT_Y], 1234);
  EXPECT_EQ(s.axes[PAD_AXIS_RIGHT_Y], -20000);
  EXPECT_EQ(s.axes[PAD_AXIS_TRIGGER_RIGHT], 32767);
  // Goes through every button, not just the two pressed ones, so a press that landed on a wrong
  // number shows up as well.
  for (int b = 0; b < PAD_BUTTON_COUNT; ++b)
    EXPECT_EQ(s.buttons[b], b == PAD_BUTTON_EAST || b == PAD_BUTTON_START) << b;
  sdl_.PadClose(id);
  EXPECT_FALSE(sdl_.PadRead(id, &s));
}

TEST_F(SdlPadTest, AnotherJoystickGivesItsRawControls) {
  VirtualPad stick(StickDesc("Test Stick"));
  ASSERT_GE(stick.Index(), 0) << SDL_GetError();
  PadInfo info;
  ASSERT_TRUE(sdl_.PadDescribe(0, &info));
  EXPECT_FALSE(info.isGamepad);
  int id = sdl_.PadOpen(0);
  ASSERT_GE(id, 0);
  stick.Axis(2, -300);
  stick.Button(4, true);
  stick.Hat(0, SDL_HAT_LEFTUP);
  PadSample s;
  ASSERT_TRUE(sdl_.PadRead(id, &s));
  // The counts are those of the device itself, three axes and five buttons, not the fixed gamepad
  // layout.
  EXPECT_EQ(s.numAxes, 3);
  EXPECT_EQ(s.numButtons, 5);
  EXPECT_EQ(s.numHats, 1);
  EXPECT_EQ(s.axes[2], -300);
  EXPECT_EQ(s.buttons[3], 0);
  EXPECT_EQ(s.buttons[4], 1);
  // SDL's diagonal is a combination of two directions, and it must arrive as the two matching bits
  // of the back-end's own set.
  EXPECT_EQ(s.hats[0], PAD_HAT_LEFT | PAD_HAT_UP);
}

TEST_F(SdlPadTest, AnOpenPadKeepsItsIdAcrossUnplugAndReplug) {
  VirtualPad pad(GamepadDesc("Test Pad"));
  ASSERT_GE(pad.Index(), 0) << SDL_GetError();
  int id = sdl_.PadOpen(0);
  ASSERT_GE(id, 0);
  PadSample s;
  ASSERT_TRUE(sdl_.PadRead(id, &s));

  pad.Detach();
  EXPECT_TRUE(Drain().empty());  // pads are the layer's to read, not events
  EXPECT_FALSE(sdl_.PadRead(id, &s));
  EXPECT_EQ(sdl_.PadCount(), 0);

  // A different device does not take the unplugged pad's place.
  VirtualPad other(GamepadDesc("Other Pad"));
  ASSERT_GE(other.Index(), 0) << SDL_GetError();
  // Lets the back-end handle the arrival of the new device, which is the moment it could wrongly
  // be given to the waiting pad.
  Drain();
  EXPECT_FALSE(sdl_.PadRead(id, &s));

  // The same description again, so this is taken for the pad that left, and the old id works
  // without another PadOpen.
  ASSERT_GE(pad.Attach(GamepadDesc("Test Pad")), 0) << SDL_GetError();
  EXPECT_TRUE(Drain().empty());
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -777);
  ASSERT_TRUE(sdl_.PadRead(id, &s));
  EXPECT_EQ(s.axes[PAD_AXIS_LEFT_X], -777);
  // Enumerating it again finds the same open pad.
  for (int i = 0; i < sdl_.PadCount(); ++i) {
    PadInfo info;
    ASSERT_TRUE(sdl_.PadDescribe(i, &info));
    // The other pad was attached in between, so the position in the list may have changed and the
    // pad is searched for by name.
    if (std::string(info.name) == "Test Pad") {
      EXPECT_EQ(sdl_.PadOpen(i), id);
    }
  }
}

TEST_F(SdlPadTest, AReplugIsFoundByPadReadEvenWithoutEvents) {
  VirtualPad pad(GamepadDesc("Test Pad"));
  ASSERT_GE(pad.Index(), 0) << SDL_GetError();
  int id = sdl_.PadOpen(0);
  ASSERT_GE(id, 0);
  pad.Detach();
  PadSample s;
  EXPECT_FALSE(sdl_.PadRead(id, &s));
  // No event is polled between here and the read, so PadRead has to notice the returned device
  // itself.
  ASSERT_GE(pad.Attach(GamepadDesc("Test Pad")), 0) << SDL_GetError();
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  ASSERT_TRUE(sdl_.PadRead(id, &s));
  EXPECT_EQ(s.buttons[PAD_BUTTON_SOUTH], 1);
}

TEST_F(SdlBackendTest, SdlGameControllerConfigStillMapsUnknownPads) {
  EnvGuard config("SDL_GAMECONTROLLERCONFIG");
  // Room for the 32 hexadecimal digits of a GUID and the closing zero.
  char guid[33] = {};
  {
    // A first back-end is opened just to learn the stick's GUID and to show that it is no gamepad
    // without a mapping. It is gone at the end of the block, before the variable is set.
    SdlBackend first;
    ASSERT_TRUE(first.Open(nullptr));
    VirtualPad stick(StickDesc("Test Stick"));
    ASSERT_GE(stick.Index(), 0) << SDL_GetError();
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(0), guid, sizeof guid);
    PadInfo info;
    ASSERT_TRUE(first.PadDescribe(0, &info));
    ASSERT_FALSE(info.isGamepad);
  }
  std::string mapping = std::string(guid) + ",Mapped Stick,a:b3,b:b4,leftx:a2,lefty:a0,";
  // SDL reads this variable when its controller support starts, so it has to be set before the
  // second back-end opens.
  setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
  SdlBackend sdl;
  ASSERT_TRUE(sdl.Open(nullptr));
  VirtualPad stick(StickDesc("Test Stick"));
  ASSERT_GE(stick.Index(), 0) << SDL_GetError();
  PadInfo info;
  ASSERT_TRUE(sdl.PadDescribe(0, &info));
  EXPECT_TRUE(info.isGamepad);
  int id = sdl.PadOpen(0);
  ASSERT_GE(id, 0);
  // By the mapping, axis 0 (a0) is lefty and button 4 (b4) is B. The values must therefore appear
  // as PAD_AXIS_LEFT_Y and PAD_BUTTON_EAST, while A, mapped to button 3, stays up.
  stick.Axis(0, 4321);
  stick.Button(4, true);
  PadSample s;
  ASSERT_TRUE(sdl.PadRead(id, &s));
  EXPECT_EQ(s.axes[PAD_AXIS_LEFT_Y], 4321);
  EXPECT_EQ(s.buttons[PAD_BUTTON_EAST], 1);
  EXPECT_EQ(s.buttons[PAD_BUTTON_SOUTH], 0);
}

}  // namespace
}  // namespace backend
