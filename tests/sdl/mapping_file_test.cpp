// mapping_file_test.cpp - which files may be handed to SDL as its controller mapping file.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "backend/sdl/mapping_file.h"

namespace {

// Makes a regular file, a FIFO, a link and a socket in a temporary directory and checks the reason
// MappingFileProblem gives for each path. SetUp creates the directory, the test fills it through
// Path, and TearDown empties and removes it. A directory, a device and a missing file complete the
// cases.
class MappingFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/korvane-mapping-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // rmdir removes only an empty directory, so a file added to the test must be named here too.
    for (const char* name : {"mappings.txt", "fifo", "link-to-fifo", "socket"}) unlink(Path(name).c_str());
    rmdir(dir_.c_str());
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }

  std::string dir_;
};

TEST_F(MappingFileTest, OnlyARegularReadableFileIsHandedOn) {
  FILE* f = std::fopen(Path("mappings.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("# no mappings\n", f);
  std::fclose(f);
  // Nothing opens the other end, so a check that opened the FIFO for reading and blocked would
  // hang here.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink(Path("fifo").c_str(), Path("link-to-fifo").c_str()), 0);
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", Path("socket").c_str());
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  struct {
    std::string path;
    const char* problem;  // what the reason begins with; "" for a file SDL may read
  } cases[] = {
      {Path("mappings.txt"), ""},
      {Path("fifo"), "is a FIFO"},
      {Path("link-to-fifo"), "is a FIFO"},  // what a link leads to counts
      {dir_, "is a directory"},
      {"/dev/null", "is a device"},
      {Path("socket"), "is a socket"},
      {Path("missing.txt"), "cannot be read: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // A reason is matched only at its start, by rfind at position 0; the regular file must give
    // exactly an empty string.
    std::string problem = backend::MappingFileProblem(c.path.c_str());
    if (*c.problem == '\0')
      EXPECT_EQ(problem, "");
    else
      EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
  }
  close(s);
}

}  // namespace
