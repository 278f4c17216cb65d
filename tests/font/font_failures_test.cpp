// font_failures_test.cpp - no usable font, no thread, no memory: one line on standard error, and drawing goes on.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "font/scenario.h"

namespace {

namespace fs = std::filesystem;

const char CONFIG_HEAD[] =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
const char NO_FONT_FOR_TAHOMA[] = "korvane: no usable font for \"Tahoma\" at height 12: ";
const char OUT_OF_MEMORY[] = "korvane: out of memory while loading fonts";
const char CARRIED_FACE_DRAWS[] = "; drawing with the DejaVu Sans built into the game";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The lines the program wrote as its own ("korvane: ..."); fontconfig may add
// lines of its own, which are not ours to count.
std::vector<std::string> Reports(const std::string& err) {
  std::vector<std::string> reports;
  for (const std::string& line : Lines(err)) {
    if (line.rfind("korvane: ", 0) == 0) reports.push_back(line);
  }
  return reports;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Bytes that no font format begins with.
std::string NotAFont(size_t size) {
  std::string bytes;
  while (bytes.size() < size) bytes += "this is not a font. ";
  bytes.resize(size);
  return bytes;
}

// A scratch folder with fontconfig configurations, removed afterwards.
class FontFailures : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/korvane-font-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // A configuration whose only font folder, if any, is fontDir, with a cache
  // folder of its own; returns the environment that selects it.
  std::vector<std::string> Config(const std::string& name, const std::string& fontDir) {
    std::string text = CONFIG_HEAD;
    if (!fontDir.empty()) {
      text += "<dir>" + fontDir + "</dir>\n<cachedir>" + (dir_ / "cache").string() + "</cachedir>\n";
    }
    text += "</fontconfig>\n";
    WriteFile(dir_ / name, text);
    return {"FONTCONFIG_FILE=" + (dir_ / name).string(), "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT",
            "XDG_CACHE_HOME=" + (dir_ / "xdg").string(), "HOME=" + dir_.string()};
  }

  fonttest::ChildRun Run(const std::string& scenario, const std::vector<std::string>& env) {
    return fonttest::RunChild(scenario, env, dir_.string());
  }

  fs::path dir_;
};

// Nothing installed can be used: the line says what fontconfig offered, and
// every request is drawn in the face the program carries.
TEST_F(FontFailures, NoUsableFontIsSaidOnceAndTheCarriedFaceDraws) {
  fs::create_directory(dir_ / "broken");
  WriteFile(dir_ / "broken" / "Broken.ttf", NotAFont(4096));
  struct Case {
    const char* title;
    std::vector<std::string> env;
    const char* scenario;
    const char* out;
    const char* offered;  // what the line says fontconfig offered
  };
  const char* const CARRIED = "found 6 of 6, ink yes\n";
  const Case cases[] = {
      {"no font folder", Config("empty.conf", ""), "frames", CARRIED, "fontconfig matched nothing"},
      {"only a broken file", Config("broken.conf", (dir_ / "broken").string()), "frames", CARRIED,
       "fontconfig matched nothing"},
      // fontconfig cannot even read its configuration (and says so itself);
      // the carried face needs no descriptor.
      {"no descriptors left", {}, "frames without descriptors", "found 6 of 6, ink yes\ndescriptors exhausted: yes\n",
       "fontconfig matched nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    fonttest::ChildRun run = Run(c.scenario, c.env);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(Reports(run.err),
              std::vector<std::string>{NO_FONT_FOR_TAHOMA + std::string(c.offered) + CARRIED_FACE_DRAWS})
        << run.err;
  }
}

// The carried face is the DejaVu Sans that fontconfig finds for "Tahoma"
// when it has that folder: the text drawn without any usable font is the
// text drawn with it, pixel for pixel.
TEST_F(FontFailures, CarriedFaceDrawsAsTheInstalledDejaVuSans) {
  const fs::path installedFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  ASSERT_TRUE(fs::exists(installedFace)) << "fonts-dejavu-core is not installed";
  fs::create_directory(dir_ / "dejavu");
  fs::copy_file(installedFace, dir_ / "dejavu" / "DejaVuSans.ttf");
  fonttest::ChildRun installed = Run("text pixels", Config("dejavu.conf", (dir_ / "dejavu").string()));
  fonttest::ChildRun carried = Run("text pixels", Config("empty.conf", ""));
  EXPECT_EQ(installed.exitCode, 0) << installed.err;
  EXPECT_EQ(carried.exitCode, 0) << carried.err;
  EXPECT_TRUE(Reports(installed.err).empty()) << installed.err;
  EXPECT_EQ(Reports(carried.err).size(), 1u) << carried.err;
  EXPECT_EQ(carried.out, installed.out);
  EXPECT_EQ(installed.out.find(", 0 touched"), std::string::npos) << installed.out;
}

// fontconfig indexes a good font, which is then overwritten: it still offers
// the file, and the line names it and says what is wrong with it.
TEST_F(FontFailures, FileThatCannotBeReadIsNamed) {
  fs::path system;
  for (const auto& entry : fs::recursive_directory_iterator("/usr/share/fonts")) {
    if (entry.is_regular_file() && entry.path().extension() == ".ttf") {
      system = entry.path();
      break;
    }
  }
  ASSERT_FALSE(system.empty()) << "no TrueType font installed";
  fs::create_directory(dir_ / "fonts");
  const fs::path copy = dir_ / "fonts" / "Spoilt.ttf";
  fs::copy_file(system, copy);
  std::vector<std::string> env = Config("one.conf", (dir_ / "fonts").string());

  fonttest::ChildRun indexing = Run("frames", env);
  EXPECT_EQ(indexing.exitCode, 0) << indexing.err;
  EXPECT_EQ(indexing.out, "found 6 of 6, ink yes\n");
  EXPECT_TRUE(Reports(indexing.err).empty()) << indexing.err;

  // Written in place, so the folder, and with it fontconfig's cache of it, is unchanged.
  WriteFile(copy, NotAFont(static_cast<size_t>(fs::file_size(copy))));
  fonttest::ChildRun run = Run("frames", env);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "found 6 of 6, ink yes\n");
  EXPECT_EQ(Reports(run.err), std::vector<std::string>{NO_FONT_FOR_TAHOMA + std::string("fontconfig matched ") +
                                                       copy.string() + ", which is not a font FreeType can read" +
                                                       CARRIED_FACE_DRAWS})
      << run.err;
}

TEST_F(FontFailures, WarmUpWithAndWithoutAThread) {
  struct Case {
    const char* scenario;
    const char* out;
  };
  const Case cases[] = {
      {"warm-up", "found 6 of 6, ink yes\n"},
      {"warm-up without threads", "found 6 of 6, ink yes\nthreads refused: yes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    fonttest::ChildRun run = Run(c.scenario, {});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_TRUE(Reports(run.err).empty()) << run.err;
  }
}

TEST_F(FontFailures, OutOfMemoryEndsWithOneLineAndExitOne) {
  struct Case {
    const char* scenario;
    const char* out;  // what the child wrote before memory ran out
  };
  const Case cases[] = {
      {"no memory for warm-up", ""},
      {"no memory for a face", ""},
      {"no memory for a glyph", "face found\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    fonttest::ChildRun run = Run(c.scenario, {});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(Reports(run.err), std::vector<std::string>{OUT_OF_MEMORY}) << run.err;
  }
}

}  // namespace
