// diagnostics_test.cpp - the layer's lines on standard error: whole or dropped, never waited for, never a SIGPIPE.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "diagnostics.h"

namespace {

// Runs body in a child whose standard error is the write end of a pipe
// (filled first when full is set) and gives the child's wait status; the
// parent keeps the read end. A child stuck on a write never returns, and
// the test's time limit catches it.
struct StderrChild {
  int readEnd = -1;
  int writeEnd = -1;
  int status = -1;

  StderrChild() {
    int ends[2];
    if (pipe(ends) == 0) {
      readEnd = ends[0];
      writeEnd = ends[1];
    }
  }
  ~StderrChild() {
    if (readEnd >= 0) close(readEnd);
    if (writeEnd >= 0) close(writeEnd);
  }

  // Fills the pipe to the last byte; gives how many bytes it holds.
  size_t Fill() {
    int flags = fcntl(writeEnd, F_GETFL);
    fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK);
    size_t total = 0;
    char block[512];
    std::fill(block, block + sizeof block, 'x');
    for (ssize_t n; (n = write(writeEnd, block, sizeof block)) > 0 || (n < 0 && errno == EINTR);)
      if (n > 0) total += static_cast<size_t>(n);
    for (ssize_t n; (n = write(writeEnd, block, 1)) > 0;) total += 1;
    fcntl(writeEnd, F_SETFL, flags);
    return total;
  }

  void Run(const std::function<void()>& body, bool closeReader = false) {
    if (closeReader) {
      close(readEnd);
      readEnd = -1;
    }
    pid_t child = fork();
    if (child == 0) {
      dup2(writeEnd, STDERR_FILENO);
      body();
      _exit(0);
    }
    waitpid(child, &status, 0);
    close(writeEnd);
    writeEnd = -1;
  }

  std::string Drain() {
    std::string all;
    char buffer[4096];
    for (ssize_t n; (n = read(readEnd, buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<size_t>(n));
    return all;
  }
};

bool EndedNormally(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

TEST(Diagnostics, LineArrivesWholeWithItsPrefix) {
  StderrChild c;
  c.Run([] {
    platform::PrepareStandardError();
    platform::Diagnostic("renderer %s unavailable (%d)", "nonsense", 7);
    platform::WriteDiagnostic("handle is null\n", 15);
  });
  EXPECT_TRUE(EndedNormally(c.status));
  EXPECT_EQ(c.Drain(), "korvane: renderer nonsense unavailable (7)\nhandle is null\n");
}

TEST(Diagnostics, LongLineIsCutAndStillEndsTheLine) {
  StderrChild c;
  c.Run([] { platform::Diagnostic("%s", std::string(5000, 'y').c_str()); });
  std::string out = c.Drain();
  ASSERT_EQ(out.size(), 1023u);
  EXPECT_EQ(out.substr(0, 9), "korvane: ");
  EXPECT_EQ(out.find_first_not_of('y', 9), out.size() - 1);
  EXPECT_EQ(out.back(), '\n');
}

// A full pipe nobody reads: the layer's lines and a library's own stdio
// writes to stderr return at once, and nothing of them lands half-written.
// With or without the preparation the layer's lines never wait.
TEST(Diagnostics, FullPipeDropsLinesInsteadOfWaiting) {
  for (bool prepared : {true, false}) {
    SCOPED_TRACE(prepared ? "prepared" : "not prepared");
    StderrChild c;
    size_t filler = c.Fill();
    c.Run([prepared] {
      if (prepared) platform::PrepareStandardError();
      for (int i = 0; i < 100; ++i) platform::Diagnostic("line %d", i);
      // What fontconfig does with its own errors; only the preparation spares it.
      if (prepared) std::fprintf(stderr, "Fontconfig error: Cannot load config file\n");
    });
    EXPECT_TRUE(EndedNormally(c.status));
    EXPECT_EQ(c.Drain(), std::string(filler, 'x'));
  }
}

// The preparation opens the pipe afresh: the write end the parent holds
// (a shell's terminal, say) keeps blocking as it did.
TEST(Diagnostics, SharedDescriptionIsLeftBlocking) {
  StderrChild c;
  int parentEnd = dup(c.writeEnd);
  c.Run([] {
    platform::PrepareStandardError();
    _exit((fcntl(STDERR_FILENO, F_GETFL) & O_NONBLOCK) ? 0 : 3);
  });
  EXPECT_TRUE(EndedNormally(c.status)) << "the child's standard error was not made non-blocking";
  EXPECT_EQ(fcntl(parentEnd, F_GETFL) & O_NONBLOCK, 0);
  close(parentEnd);
}

// A pipe whose reader went: the layer's line is dropped and the process
// lives on, whatever the SIGPIPE disposition it was given.
TEST(Diagnostics, ClosedReaderRaisesNoSigpipe) {
  for (bool prepared : {true, false}) {
    SCOPED_TRACE(prepared ? "prepared" : "not prepared");
    StderrChild c;
    c.Run(
        [prepared] {
          signal(SIGPIPE, SIG_DFL);
          if (prepared) platform::PrepareStandardError();
          platform::Diagnostic("nobody reads this");
          sigset_t pending;
          sigpending(&pending);
          if (sigismember(&pending, SIGPIPE)) _exit(4);
        },
        /*closeReader=*/true);
    EXPECT_TRUE(EndedNormally(c.status)) << "wait status " << c.status;
  }
}

}  // namespace
