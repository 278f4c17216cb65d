// scenario.cpp - the font failure scenarios, and starting this program afresh to run one.
#include "font/scenario.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "font/faults.h"
#include "font/font.h"

// Runs one font scenario in a process of its own, and holds both ends of that exchange. RunChild
// starts this same executable with the scenario's name in an environment variable; in the child,
// main finds it through ScenarioAsked and calls RunScenario instead of the tests. The child
// reports by printing, and the parent collects its exit code and both output files once it has
// ended. Faults are armed just before the call they are meant to hit.
extern char** environ;

namespace fonttest {
namespace {

constexpr char SCENARIO_VARIABLE[] = "KORVANE_FONT_SCENARIO";
constexpr uint32_t WHITE = 0xFFFFFF;

void Frames() {
  struct Request {
    const char* family;
    int cellHeight;
  };
  const Request requests[] = {{"Tahoma", 12}, {"Tahoma", 56}, {"Sans", 16}};
  const int width = 400, height = 80;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, WHITE);
  int found = 0, asked = 0;
  // The second pass asks for the same three faces again, which makes six lookups in all.
  for (int frame = 0; frame < 2; ++frame) {
    for (const Request& r : requests) {
      ++asked;
      platform::font::SizedFace* face = platform::font::GetFace(r.family, r.cellHeight, 0, false);
      if (face) ++found;
      // The face may be null here; DrawText then draws nothing, and ink stays "no" unless another
      // request succeeded.
      platform::font::DrawText(face, pixels.data(), width, height, width, 2, 2, "Rate: 60", 8, 0);
    }
  }
  bool ink = false;
  for (uint32_t p : pixels) ink = ink || p != WHITE;
  std::printf("found %d of %d, ink %s\n", found, asked, ink ? "yes" : "no");
}

// The overlay's two sizes of text, drawn as the game draws them, as one
// checksum of every pixel (FNV-1a) and a count of the pixels text touched.
void TextPixels() {
  const int width = 640, height = 120;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, WHITE);
  const char small[] = "Rate:  60.00 fps  Left   X:   -400, Y:      0";
  const char large[] = "0123456789";
  platform::font::DrawText(platform::font::GetFace("Tahoma", 12, 0, false), pixels.data(), width, height, width, 5, 5, small,
                 static_cast<int>(sizeof small - 1), 0x000000);
  platform::font::DrawText(platform::font::GetFace("Tahoma", 56, 0, false), pixels.data(), width, height, width, 5, 30, large,
                 static_cast<int>(sizeof large - 1), 0xFF0000);
  uint32_t hash = 2166136261u;
  int touched = 0;
  for (uint32_t p : pixels) {
    touched += p != WHITE;
    // Bytes go in from the lowest up by shifting, so the checksum does not depend on the machine's
    // byte order; the unsigned product wraps at 2^32, as FNV needs.
    for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ ((p >> shift) & 0xFFu)) * 16777619u;
  }
  std::printf("pixels %08x, %d touched\n", hash, touched);
}

}  // namespace

const char* ScenarioAsked() { return std::getenv(SCENARIO_VARIABLE); }

int RunScenario(const std::string& name) {
  if (name == "frames") {
    Frames();
  } else if (name == "frames without descriptors") {
    std::vector<int> taken;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
    // Read at once, before Frames can overwrite errno. EMFILE tells the process's own limit from
    // other reasons for open to fail.
    bool exhausted = errno == EMFILE;
    Frames();
    // Given back before exit, where the sanitizers read files of their own.
    for (int fd : taken) close(fd);
    std::printf("descriptors exhausted: %s\n", exhausted ? "yes" : "no");
  } else if (name == "text pixels") {
    TextPixels();
  } else if (name == "warm-up") {
    platform::font::WarmUp();
    Frames();
  } else if (name == "warm-up without threads") {
    RefuseThreads(true);
    platform::font::WarmUp();
    // Proves the fault is really in force: a refused thread throws, and one that does start is
    // joined, since destroying a joinable thread ends the program.
    bool refused = false;
    try {
      std::thread([] {}).join();
    } catch (const std::system_error&) {
      refused = true;
    }
    Frames();
    std::printf("threads refused: %s\n", refused ? "yes" : "no");
  } else if (name == "no memory for warm-up") {
    FailNextNew();
    platform::font::WarmUp();
    std::printf("returned\n");
  } else if (name == "no memory for a face") {
    FailNextNew();
    platform::font::GetFace("Tahoma", 12, 0, false);
    std::printf("returned\n");
  } else if (name == "no memory for a glyph") {
    platform::font::SizedFace* face = platform::font::GetFace("Tahoma", 12, 0, false);
    std::printf("face %s\n", face ? "found" : "missing");
    // Standard output is a file in the child and so buffered; without the flush this line would be
    // lost if GetGlyph ended the process abnormally.
    std::fflush(stdout);
    FailNextNew();
    platform::font::GetGlyph(face, 'Q');
    std::printf("returned\n");
  } else {
    std::fprintf(stderr, "unknown scenario '%s'\n", name.c_str());
    return 2;
  }
  return 0;
}

ChildRun RunChild(const std::string& scenario, const std::vector<std::string>& env, const std::string& workDir) {
  std::vector<std::string> variables;
  // With no '=' find gives npos and substr keeps the whole string, so NAME=value and NAME alone
  // both yield NAME.
  auto nameOf = [](const std::string& v) { return v.substr(0, v.find('=')); };
  std::vector<std::string> changes = env;
  changes.push_back(std::string(SCENARIO_VARIABLE) + "=" + scenario);
  for (char** e = environ; *e; ++e) {
    std::string variable = *e;
    bool replaced = false;
    for (const std::string& c : changes) replaced = replaced || nameOf(c) == nameOf(variable);
    if (!replaced) variables.push_back(variable);
  }
  for (const std::string& c : changes) {
    // A bare name has already done its work by keeping the inherited variable out.
    if (c.find('=') != std::string::npos) variables.push_back(c);
  }
  std::vector<char*> envp;
  // These pointers lead into the strings of variables, which must not grow or change until the
  // spawn is done.
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  const std::string outPath = workDir + "/child.out", errPath = workDir + "/child.err";
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char program[] = "/proc/self/exe";
  char* argv[] = {program, nullptr};
  ChildRun run;
  pid_t pid = 0;
  // Failure comes back as the return value, not through errno.
  int spawned = posix_spawn(&pid, program, &files, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) {
    run.err = std::string("cannot start the child: ") + std::strerror(spawned);
    return run;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal leaves exitCode at -1.
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  auto slurp = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  run.out = slurp(outPath);
  run.err = slurp(errPath);
  return run;
}

}  // namespace fonttest
