// diagnostics.cpp - lines on standard error that are dropped rather than waited for.
#include "diagnostics.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>

#ifndef __EMSCRIPTEN__
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

constexpr size_t MAX_LINE = 1024;  // within PIPE_BUF, so a pipe takes a line whole or not at all

#ifdef __EMSCRIPTEN__

// The page's standard error is the browser's console, which never waits.
void WriteOut(const char* data, size_t length) { std::fwrite(data, 1, length, stderr); }

#else

std::atomic<bool> gPrepared{false};
// Descriptor 2 is known not to block (PrepareStandardError reopened it, or it
// came so): writes need no asking first.
std::atomic<bool> gNonBlocking{false};

bool IsSocket(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// For a descriptor that may block: whether a short write goes through now.
// A pipe that polls writable has a free buffer, which takes PIPE_BUF bytes.
bool Writable(int fd) {
  pollfd p{fd, POLLOUT, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0;
}

void WriteOut(const char* data, size_t length) {
  constexpr int fd = STDERR_FILENO;
  if (IsSocket(fd)) {
    send(fd, data, length, MSG_DONTWAIT | MSG_NOSIGNAL);
    return;
  }
  // A pipe whose reader went answers EPIPE and raises SIGPIPE, whose default
  // action ends the process: hold it back for this one write, and take back
  // the one this write raised.
  sigset_t pipeOnly, previous, pending;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  sigpending(&pending);
  bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  if (gNonBlocking.load(std::memory_order_relaxed) || Writable(fd)) {
    ssize_t written;
    do {
      written = write(fd, data, length);
    } while (written < 0 && errno == EINTR);
    if (written < 0 && errno == EPIPE && !alreadyPending) {
      timespec none{};
      sigtimedwait(&pipeOnly, nullptr, &none);
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

#endif

}  // namespace

void PrepareStandardError() {
#ifndef __EMSCRIPTEN__
  if (gPrepared.exchange(true)) return;
  struct stat st {};
  if (fstat(STDERR_FILENO, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) return;
  int flags = fcntl(STDERR_FILENO, F_GETFL);
  if (flags < 0) return;
  if (flags & O_NONBLOCK) {
    gNonBlocking = true;
    return;
  }
  // Setting O_NONBLOCK on descriptor 2 itself would change the description
  // the parent shares (a shell's terminal), and its own writes would start
  // failing; a fresh open of the same pipe or terminal is this process's alone.
  int fd = open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (flags & O_APPEND));
  if (fd < 0) return;
  if (dup2(fd, STDERR_FILENO) == STDERR_FILENO) gNonBlocking = true;
  close(fd);
#endif
}

void WriteDiagnostic(const char* text, size_t length) {
  if (!text) return;
  WriteOut(text, std::min(length, MAX_LINE));
}

void Diagnostic(const char* format, ...) {
  char line[MAX_LINE];
  static constexpr char PREFIX[] = "korvane: ";
  constexpr size_t prefix = sizeof PREFIX - 1;
  std::copy(PREFIX, PREFIX + prefix, line);
  va_list args;
  va_start(args, format);
  // Room is left for the newline in place of the terminating zero.
  int n = std::vsnprintf(line + prefix, sizeof line - prefix - 1, format, args);
  va_end(args);
  size_t length = prefix + (n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof line - prefix - 2));
  line[length++] = '\n';
  WriteOut(line, length);
}

}  // namespace platform
