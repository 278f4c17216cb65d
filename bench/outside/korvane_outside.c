/* korvane_outside.c - measures the real game from outside: its own Xvfb, XDamage for what reaches the screen, XTEST keys, /proc for CPU and memory. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "layout.h"

/* What the game draws where, in pixels of its 640 x 480 picture: the mallet
 * offsets from app/layout.h, the left slots from app/slots.h (which only C++
 * reads: the build hands its table over as KORVANE_LEFT_SLOTS). */
enum { PICTURE_WIDTH = 640, PICTURE_HEIGHT = 480 };
static const struct {
  int x, y;
} LEFT_SLOTS[3] = KORVANE_LEFT_SLOTS;
/* Virtual-pad stick positions inside the top and bottom slots' bands. */
static const int STICK_FOR_SLOT[3] = {3300, 13100, 22900};
enum { PAD_AXIS_LEFT_Y = 1 };
static const double MATCH = 0.9; /* share of a sprite's pixels that must be on screen */

typedef struct {
  int width, height;
  uint32_t* pixels; /* 0x00RRGGBB, top row first */
} Sprite;

typedef struct {
  double* v;
  size_t n, cap;
} Samples;

typedef struct {
  const char* game;
  const char* resources;
  const char* preload; /* the virtual pad: set, the game runs with one plugged in */
  const char* label;
  int screenWidth, screenHeight;
  int startups;
  double idleSeconds, busySeconds, heldSeconds;
  int keys, padMoves, flood;
  double floodRate; /* keys a second for --flood; 0: as fast as the server takes them */
} Options;

static unsigned gSeed = 1; /* the random moments of the latency runs repeat from run to run */

typedef struct {
  Display* dpy;
  Window root;
  int damageEvent;
  Damage damage;
  int scale, originX, originY; /* where the picture lies on the screen */
  Sprite mallet;
  pid_t xserver;
} Server;

typedef struct {
  pid_t pid;
  char dir[64];
  char control[96], log[96];
  int fifo;
  double startupMs;
} Game;

static double NowMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void SleepMs(double ms) {
  if (ms <= 0) return;
  struct timespec ts = {(time_t)(ms / 1e3), (long)((ms - (time_t)(ms / 1e3) * 1e3) * 1e6)};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

static pid_t gChildren[2] = {-1, -1}; /* the X server and the game, ended on the way out */

static void EndChildren(void) {
  for (int i = 1; i >= 0; --i)
    if (gChildren[i] > 0) {
      kill(gChildren[i], SIGKILL);
      waitpid(gChildren[i], NULL, 0);
      gChildren[i] = -1;
    }
}

static void Fail(const char* what) {
  fprintf(stderr, "korvane_outside: %s\n", what);
  EndChildren();
  exit(1);
}

static void Add(Samples* s, double value) {
  if (s->n == s->cap) {
    s->cap = s->cap ? s->cap * 2 : 64;
    s->v = realloc(s->v, s->cap * sizeof *s->v);
    if (!s->v) Fail("out of memory");
  }
  s->v[s->n++] = value;
}

static int CompareDoubles(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

/* The nearest-rank percentile p (0..100) of the samples, sorted first. */
static double Percentile(Samples* s, double p) {
  if (!s->n) return 0;
  qsort(s->v, s->n, sizeof *s->v, CompareDoubles);
  size_t rank = (size_t)(p / 100.0 * (double)s->n + 0.999999);
  if (rank < 1) rank = 1;
  if (rank > s->n) rank = s->n;
  return s->v[rank - 1];
}

/* One row of the latency table: label | screen | n | median | p95 | p99 | max | missed. */
static void PrintLatency(const Options* o, const char* what, Samples* s, int missed) {
  printf("| %s | %s | %dx%d | %zu | %.2f | %.2f | %.2f | %.2f | %d |\n", what, o->label, o->screenWidth,
         o->screenHeight, s->n, Percentile(s, 50), Percentile(s, 95), Percentile(s, 99), Percentile(s, 100),
         missed);
}

static int ReadSprite(const char* path, Sprite* out) {
  FILE* f = fopen(path, "rb");
  if (!f) return 0;
  unsigned char header[54];
  int ok = fread(header, 1, sizeof header, f) == sizeof header && header[0] == 'B' && header[1] == 'M';
  uint32_t offset = 0;
  int32_t width = 0, height = 0;
  uint16_t bits = 0;
  if (ok) {
    memcpy(&offset, header + 10, 4);
    memcpy(&width, header + 18, 4);
    memcpy(&height, header + 22, 4);
    memcpy(&bits, header + 28, 2);
    ok = bits == 24 && width > 0 && height > 0 && width < 4096 && height < 4096;
  }
  if (ok) {
    size_t stride = ((size_t)width * 3 + 3) & ~(size_t)3;
    unsigned char* row = malloc(stride);
    out->width = width;
    out->height = height;
    out->pixels = malloc((size_t)width * (size_t)height * 4);
    for (int32_t y = 0; ok && y < height; ++y) {
      /* Rows are stored bottom-up. */
      ok = fseek(f, (long)(offset + (size_t)(height - 1 - y) * stride), SEEK_SET) == 0 &&
           fread(row, 1, stride, f) == stride;
      for (int32_t x = 0; ok && x < width; ++x)
        out->pixels[y * width + x] = (uint32_t)row[3 * x + 2] << 16 | (uint32_t)row[3 * x + 1] << 8 | row[3 * x];
    }
    free(row);
  }
  fclose(f);
  return ok;
}

static pid_t StartXvfb(const Options* o, char* display, size_t size) {
  int fds[2];
  if (pipe(fds) != 0) Fail("no pipe");
  pid_t pid = fork();
  if (pid == 0) {
    char fd[16], screen[32];
    snprintf(fd, sizeof fd, "%d", fds[1]);
    snprintf(screen, sizeof screen, "%dx%dx24", o->screenWidth, o->screenHeight);
    close(fds[0]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset", (char*)NULL);
    _exit(127);
  }
  gChildren[0] = pid;
  close(fds[1]);
  char number[16] = {0};
  size_t got = 0;
  while (got < sizeof number - 1) {
    ssize_t n = read(fds[0], number + got, sizeof number - 1 - got);
    if (n <= 0 || memchr(number, '\n', got + (size_t)n)) {
      if (n > 0) got += (size_t)n;
      break;
    }
    got += (size_t)n;
  }
  close(fds[0]);
  if (!got) Fail("Xvfb did not start");
  snprintf(display, size, ":%d", atoi(number));
  return pid;
}

static int IgnoreXErrors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

static void OpenScreen(const Options* o, Server* s) {
  char display[32];
  s->xserver = StartXvfb(o, display, sizeof display);
  setenv("DISPLAY", display, 1);
  s->dpy = XOpenDisplay(display);
  if (!s->dpy) Fail("cannot open the X display");
  fcntl(ConnectionNumber(s->dpy), F_SETFD, FD_CLOEXEC); /* the game gets no share of our connection */
  XSetErrorHandler(IgnoreXErrors);
  s->root = DefaultRootWindow(s->dpy);
  int error, major, minor, xtestEvent, xtestError;
  if (!XDamageQueryExtension(s->dpy, &s->damageEvent, &error)) Fail("no XDamage");
  if (!XTestQueryExtension(s->dpy, &xtestEvent, &xtestError, &major, &minor)) Fail("no XTEST");
  int sx = o->screenWidth / PICTURE_WIDTH, sy = o->screenHeight / PICTURE_HEIGHT;
  s->scale = sx < sy ? sx : sy;
  if (s->scale < 1) s->scale = 1;
  s->originX = (o->screenWidth - PICTURE_WIDTH * s->scale) / 2;
  s->originY = (o->screenHeight - PICTURE_HEIGHT * s->scale) / 2;
  char path[1024];
  snprintf(path, sizeof path, "%s/left_mallet_raised.bmp", o->resources);
  if (!ReadSprite(path, &s->mallet)) Fail("cannot read left_mallet_raised.bmp");
}

/* Damage on the root reports every drawing on the screen, the game's
 * window included, from before that window exists. */
static void WatchDamage(Server* s, int on) {
  if (on && !s->damage) s->damage = XDamageCreate(s->dpy, s->root, XDamageReportRawRectangles);
  if (!on && s->damage) {
    XDamageDestroy(s->dpy, s->damage);
    s->damage = 0;
  }
  XSync(s->dpy, False);
  while (XPending(s->dpy)) {
    XEvent e;
    XNextEvent(s->dpy, &e);
  }
}

/* The screen rectangle of the left mallet drawn raised at a slot. */
static void MalletArea(const Server* s, int slot, int* x, int* y, int* w, int* h) {
  /* The left mallet, raised, is drawn left of its slot. */
  *x = s->originX + (LEFT_SLOTS[slot].x - MALLET_RAISED_DX) * s->scale;
  *y = s->originY + (LEFT_SLOTS[slot].y + MALLET_RAISED_DY) * s->scale;
  *w = s->mallet.width * s->scale;
  *h = s->mallet.height * s->scale;
}

/* True when the screen shows the raised left mallet at the slot. */
static int MalletShown(Server* s, int slot) {
  int x, y, w, h;
  MalletArea(s, slot, &x, &y, &w, &h);
  XImage* image = XGetImage(s->dpy, s->root, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
  if (!image) return 0;
  int drawn = 0, shown = 0;
  for (int r = 0; r < s->mallet.height; ++r)
    for (int c = 0; c < s->mallet.width; ++c) {
      uint32_t p = s->mallet.pixels[r * s->mallet.width + c];
      if (p == 0xFFFFFF) continue; /* the sprite's colour key */
      ++drawn;
      shown += (XGetPixel(image, c * s->scale, r * s->scale) & 0xFFFFFF) == p;
    }
  XDestroyImage(image);
  return drawn && shown >= MATCH * drawn;
}

/* Waits for a damage event that touches the mallet's area at the slot and
 * after which the mallet is shown there; returns when that event arrived,
 * or a negative number when none did before the deadline. */
static double WaitForMallet(Server* s, int slot, double deadline) {
  int ax, ay, aw, ah;
  MalletArea(s, slot, &ax, &ay, &aw, &ah);
  for (;;) {
    while (XPending(s->dpy)) {
      XEvent e;
      XNextEvent(s->dpy, &e);
      double at = NowMs();
      if (e.type != s->damageEvent + XDamageNotify) continue;
      XDamageNotifyEvent* d = (XDamageNotifyEvent*)&e;
      XRectangle a = d->area;
      if (a.x >= ax + aw || a.y >= ay + ah || a.x + a.width <= ax || a.y + a.height <= ay) continue;
      if (MalletShown(s, slot)) return at;
    }
    double left = deadline - NowMs();
    if (left <= 0) return -1;
    struct pollfd p = {ConnectionNumber(s->dpy), POLLIN, 0};
    poll(&p, 1, (int)left + 1);
  }
}

/* Reads X events until the given time, so none pile up in the server. */
static void DrainUntil(Server* s, double until) {
  for (;;) {
    while (XPending(s->dpy)) {
      XEvent e;
      XNextEvent(s->dpy, &e);
    }
    double left = until - NowMs();
    if (left <= 0) return;
    struct pollfd p = {ConnectionNumber(s->dpy), POLLIN, 0};
    poll(&p, 1, (int)left + 1);
  }
}

static void StartGame(const Options* o, Server* s, Game* g) {
  memset(g, 0, sizeof *g);
  g->fifo = -1;
  if (o->preload) {
    snprintf(g->dir, sizeof g->dir, "/tmp/korvane-outside-XXXXXX");
    if (!mkdtemp(g->dir)) Fail("no temporary directory");
    snprintf(g->control, sizeof g->control, "%s/control", g->dir);
    snprintf(g->log, sizeof g->log, "%s/log", g->dir);
    if (mkfifo(g->control, 0600) != 0) Fail("no FIFO");
    /* Open both ways: writes never block and the game never sees the FIFO end. */
    g->fifo = open(g->control, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  }
  WatchDamage(s, 1);
  double start = NowMs();
  g->pid = fork();
  if (g->pid == 0) {
    if (o->preload) {
      setenv("LD_PRELOAD", o->preload, 1);
      setenv("KORVANE_VPAD_CONTROL", g->control, 1);
      setenv("KORVANE_VPAD_LOG", g->log, 1);
    }
    unsetenv("SDL_VIDEODRIVER");
    execl(o->game, o->game, (char*)NULL);
    _exit(127);
  }
  gChildren[1] = g->pid;
  /* Start-up ends at the first damage after which the screen shows the
   * game's first frame: the left mallet raised at the top slot. */
  double at = WaitForMallet(s, 0, start + 20000);
  if (at < 0) Fail("the game showed no first frame within 20 s");
  g->startupMs = at - start;
}

/* Ends the game as the system asks a program to close; returns its exit code. */
static int StopGame(Game* g) {
  kill(g->pid, SIGTERM);
  int status = 0;
  double deadline = NowMs() + 10000;
  while (waitpid(g->pid, &status, WNOHANG) == 0) {
    if (NowMs() > deadline) {
      kill(g->pid, SIGKILL);
      waitpid(g->pid, &status, 0);
      break;
    }
    SleepMs(5);
  }
  gChildren[1] = -1;
  if (g->fifo >= 0) close(g->fifo);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

static void RemoveGameFiles(Game* g) {
  if (!g->dir[0]) return;
  unlink(g->control);
  unlink(g->log);
  rmdir(g->dir);
}

/* User plus system time of a process, in seconds. */
static double CpuSeconds(pid_t pid) {
  char path[64], buf[1024];
  snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
  FILE* f = fopen(path, "r");
  if (!f) return 0;
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = '\0';
  /* The command name may hold spaces; fields are counted after its ')'. */
  char* p = strrchr(buf, ')');
  if (!p) return 0;
  unsigned long utime = 0, stime = 0;
  int field = 2;
  for (char* t = strtok(p + 1, " "); t; t = strtok(NULL, " ")) {
    ++field;
    if (field == 14) utime = strtoul(t, NULL, 10);
    if (field == 15) {
      stime = strtoul(t, NULL, 10);
      break;
    }
  }
  return (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
}

static long PeakRssKib(pid_t pid) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* f = fopen(path, "r");
  if (!f) return 0;
  long kib = 0;
  while (fgets(line, sizeof line, f))
    if (sscanf(line, "VmHWM: %ld", &kib) == 1) break;
  fclose(f);
  return kib;
}

static void Key(Server* s, KeySym sym) {
  KeyCode code = XKeysymToKeycode(s->dpy, sym);
  XTestFakeKeyEvent(s->dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(s->dpy, code, False, CurrentTime);
  XFlush(s->dpy);
}

static void PadCommand(Game* g, const char* command) {
  ssize_t ignored = write(g->fifo, command, strlen(command));
  (void)ignored;
}

/* The intervals between the game's pad reads between two moments (ms). */
static void PollIntervals(const Game* g, double from, double to, Samples* out) {
  FILE* f = fopen(g->log, "r");
  if (!f) return;
  char line[256], kind[32];
  long long ns;
  double last = -1;
  while (fgets(line, sizeof line, f)) {
    if (sscanf(line, "%31s %lld", kind, &ns) != 2 || strcmp(kind, "read") != 0) continue;
    double at = (double)ns / 1e6;
    if (at < from || at > to) continue;
    if (last >= 0) Add(out, at - last);
    last = at;
  }
  fclose(f);
}

enum LoadKind { IDLE, BUSY, HELD, FLOOD };

/* One row of the load table: label | screen | phase | game CPU | X CPU | peak RSS | polls.
 * IDLE: untouched for `amount` seconds; BUSY: a key every 50 ms for that
 * long; HELD: one key held down that long (the server's auto-repeat);
 * FLOOD: `amount` keys typed as fast as the server takes them. */
static void Load(const Options* o, Server* s, Game* g, enum LoadKind kind, double amount) {
  WatchDamage(s, 0); /* damage reports cost the X server; a user's desktop has none from us */
  double start = NowMs();
  double game0 = CpuSeconds(g->pid), x0 = CpuSeconds(s->xserver);
  static const KeySym KEYS[] = {XK_q, XK_a, XK_z, XK_r, XK_f, XK_v};
  /* Sticks out of every slot's band leave the mallets to the keys, so a key
   * changes a frame once, with or without a pad. */
  if (kind != IDLE && g->fifo >= 0) PadCommand(g, "axis 1 -20000\naxis 3 -20000\n");
  char phase[96];
  if (kind == BUSY) {
    snprintf(phase, sizeof phase, "busy");
    for (int i = 0; NowMs() < start + amount * 1e3; ++i) {
      Key(s, KEYS[i % 6]);
      DrainUntil(s, start + (i + 1) * 50.0);
    }
  } else if (kind == HELD) {
    XKeyboardState state;
    XGetKeyboardControl(s->dpy, &state);
    snprintf(phase, sizeof phase, "a key held (auto-repeat %s)", state.global_auto_repeat ? "on" : "off");
    KeyCode code = XKeysymToKeycode(s->dpy, XK_q);
    XTestFakeKeyEvent(s->dpy, code, True, CurrentTime);
    XFlush(s->dpy);
    DrainUntil(s, start + amount * 1e3);
    XTestFakeKeyEvent(s->dpy, code, False, CurrentTime);
    XFlush(s->dpy);
  } else if (kind == FLOOD) {
    int keys = (int)amount;
    for (int i = 0; i < keys; ++i) {
      if (o->floodRate > 0) DrainUntil(s, start + i * 1e3 / o->floodRate);
      Key(s, XK_q);
      /* A round trip a key: the server takes them as fast as it can, and
       * the game gets each as it is made. */
      XSync(s->dpy, False);
    }
    double sent = NowMs();
    DrainUntil(s, sent + 100); /* the game takes the last of them */
    double game = CpuSeconds(g->pid) - game0;
    snprintf(phase, sizeof phase, "flood: %d keys, %.0f a second, %.1f µs of game CPU a key", keys,
             keys / ((sent - start) / 1e3), game * 1e6 / keys);
  } else {
    snprintf(phase, sizeof phase, "idle");
    DrainUntil(s, start + amount * 1e3);
  }
  double end = NowMs();
  double game1 = CpuSeconds(g->pid), x1 = CpuSeconds(s->xserver);
  double wall = (end - start) / 1e3;
  Samples polls = {0};
  if (o->preload) PollIntervals(g, start, end, &polls);
  printf("| %s | %dx%d | %s | %.2f | %.2f | %.1f |", o->label, o->screenWidth, o->screenHeight, phase,
         100 * (game1 - game0) / wall, 100 * (x1 - x0) / wall, PeakRssKib(g->pid) / 1024.0);
  if (polls.n)
    printf(" %.2f / %.2f |\n", Percentile(&polls, 50), Percentile(&polls, 95));
  else
    printf(" — |\n");
  free(polls.v);
  fflush(stdout);
}

/* Moves the left mallet between the top and bottom slots, by keys or by the
 * pad's stick, at random moments; each sample is from the input to the
 * damage that shows the mallet at its new slot. */
static void Latency(const Options* o, Server* s, Game* g, int count, int byPad) {
  WatchDamage(s, 1);
  Samples lat = {0};
  int missed = 0;
  int slot = 0;
  /* A stick in a slot's band pulls the mallet there at every poll; for keys
   * it is pushed up out of every band, where the game leaves the mallet be. */
  if (g->fifo >= 0) PadCommand(g, byPad ? "axis 1 3300\n" : "axis 1 -20000\n");
  Key(s, XK_q);
  if (WaitForMallet(s, 0, NowMs() + 2000) < 0 && !MalletShown(s, 0)) Fail("the mallet is not at the top slot");
  for (int i = 0; i < count; ++i) {
    DrainUntil(s, NowMs() + 20 + rand_r(&gSeed) % 100);
    int next = 2 - slot;
    XSync(s->dpy, False);
    DrainUntil(s, 0);
    double sent = NowMs();
    if (byPad) {
      char command[64];
      snprintf(command, sizeof command, "axis %d %d\n", PAD_AXIS_LEFT_Y, STICK_FOR_SLOT[next]);
      PadCommand(g, command);
    } else {
      Key(s, next == 0 ? XK_q : XK_z);
    }
    double shown = WaitForMallet(s, next, sent + 1000);
    if (shown < 0) {
      ++missed;
      if (!MalletShown(s, next)) continue; /* the game did not follow: the next try aims here again */
    } else {
      Add(&lat, shown - sent);
    }
    slot = next;
  }
  PrintLatency(o, byPad ? "stick move to screen" : "key to screen", &lat, missed);
  free(lat.v);
  fflush(stdout);
}

/* What waking alone costs on this machine: a program that does nothing but
 * wake every 10 ms, as the pad's poll wakes the game, its CPU taken the way
 * the game's is. On a virtual machine this floor is much of an idle game's
 * figure with a pad plugged in. */
static void WakeFloor(double seconds) {
  pid_t pid = fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    const struct timespec tick = {0, 10000000};
    for (;;) ppoll(NULL, 0, &tick, NULL);
  }
  usleep(1000000);
  double cpu0 = CpuSeconds(pid), t0 = NowMs();
  usleep((useconds_t)(seconds * 1e6));
  double cpu1 = CpuSeconds(pid), t1 = NowMs();
  kill(pid, SIGKILL);
  waitpid(pid, NULL, 0);
  double wall = (t1 - t0) / 1e3;
  printf("| a program that only wakes every 10 ms | — | idle | %.2f | — | — | — |\n", 100 * (cpu1 - cpu0) / wall);
  fflush(stdout);
}

static void Usage(void) {
  fprintf(stderr,
          "usage: korvane_outside --game BIN --resources DIR [--screen WxH] [--preload virtual_pad.so]\n"
          "         [--label TEXT] [--startups N] [--idle S] [--busy S] [--held S] [--flood N [--flood-rate R]] [--keys N] [--pad-moves N]\n"
          "         [--seed N]\n"
          "Starts its own Xvfb and the game, then prints table rows (times in ms, CPU in %% of one core):\n"
          "  --startups N  N starts: exec to the first frame on screen  | label | screen | n | median | p95 | max |\n"
          "  --idle/--busy S seconds untouched / a key every 50 ms       | label | screen | phase | game | X | RSS MB | polls |\n"
          "  --held S, --flood N  a key held S seconds / N keys typed, R a second or as fast as the server takes them\n"
          "  --keys N, --pad-moves N  input to the damage that shows it  | what | label | screen | n | median | p95 | p99 | max | missed |\n"
          "korvane_outside --wake-floor S: the CPU of a program that only wakes every 10 ms, over S seconds (no game, no X)\n");
  exit(2);
}

int main(int argc, char** argv) {
  Options o = {0};
  o.screenWidth = 640;
  o.screenHeight = 480;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : NULL;
    if (!v) Usage();
    ++i;
    if (!strcmp(a, "--game"))
      o.game = v;
    else if (!strcmp(a, "--resources"))
      o.resources = v;
    else if (!strcmp(a, "--preload"))
      o.preload = *v ? v : NULL;
    else if (!strcmp(a, "--label"))
      o.label = v;
    else if (!strcmp(a, "--screen")) {
      if (sscanf(v, "%dx%d", &o.screenWidth, &o.screenHeight) != 2) Usage();
    } else if (!strcmp(a, "--startups"))
      o.startups = atoi(v);
    else if (!strcmp(a, "--idle"))
      o.idleSeconds = atof(v);
    else if (!strcmp(a, "--busy"))
      o.busySeconds = atof(v);
    else if (!strcmp(a, "--held"))
      o.heldSeconds = atof(v);
    else if (!strcmp(a, "--flood"))
      o.flood = atoi(v);
    else if (!strcmp(a, "--flood-rate"))
      o.floodRate = atof(v);
    else if (!strcmp(a, "--keys"))
      o.keys = atoi(v);
    else if (!strcmp(a, "--pad-moves"))
      o.padMoves = atoi(v);
    else if (!strcmp(a, "--seed"))
      gSeed = (unsigned)atoi(v);
    else if (!strcmp(a, "--wake-floor")) {
      WakeFloor(atof(v));
      return 0;
    } else
      Usage();
  }
  if (!o.game || !o.resources) Usage();
  if (!o.label) o.label = o.preload ? "pad" : "no pad";
  if (o.padMoves && !o.preload) Fail("--pad-moves needs --preload");
  signal(SIGPIPE, SIG_IGN);

  Server s = {0};
  OpenScreen(&o, &s);
  int status = 0;
  if (o.startups > 0) {
    Samples up = {0};
    for (int i = 0; i < o.startups; ++i) {
      Game g;
      StartGame(&o, &s, &g);
      Add(&up, g.startupMs);
      status |= StopGame(&g);
      RemoveGameFiles(&g);
    }
    printf("| start-up | %s | %dx%d | %zu | %.1f | %.1f | %.1f |\n", o.label, o.screenWidth, o.screenHeight, up.n,
           Percentile(&up, 50), Percentile(&up, 95), Percentile(&up, 100));
    fflush(stdout);
    free(up.v);
  }
  if (o.idleSeconds > 0 || o.busySeconds > 0 || o.heldSeconds > 0 || o.flood > 0 || o.keys > 0 || o.padMoves > 0) {
    Game g;
    StartGame(&o, &s, &g);
    DrainUntil(&s, NowMs() + 1000); /* past the start-up's one-off work */
    if (o.idleSeconds > 0) Load(&o, &s, &g, IDLE, o.idleSeconds);
    if (o.busySeconds > 0) Load(&o, &s, &g, BUSY, o.busySeconds);
    if (o.heldSeconds > 0) Load(&o, &s, &g, HELD, o.heldSeconds);
    if (o.flood > 0) Load(&o, &s, &g, FLOOD, o.flood);
    if (o.keys > 0) Latency(&o, &s, &g, o.keys, 0);
    if (o.padMoves > 0) Latency(&o, &s, &g, o.padMoves, 1);
    status |= StopGame(&g);
    RemoveGameFiles(&g);
  }
  XCloseDisplay(s.dpy);
  kill(s.xserver, SIGTERM);
  waitpid(s.xserver, NULL, 0);
  gChildren[0] = -1;
  if (status) fprintf(stderr, "korvane_outside: the game did not exit with 0\n");
  return status ? 1 : 0;
}
