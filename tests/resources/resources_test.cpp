// resources_test.cpp - the resource registry, the table the build embeds from korvane.rc, and the embedding tool.
#include "resources/resources.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resource.h"
#include "sprite_sizes.h"

namespace {

using platform::FindResourceById;
using platform::FindResourceByName;
using platform::Resource;
using platform::ResourceType;

// Checks how resources are found and how they get into the program. The registry tests look
// entries up in two small tables registered once for the whole suite. The embedded table is
// compared with the bitmap files on disk. The embedding tool is run as a separate program on
// scripts written to a scratch folder, and its exit status, messages, generated C++ text and
// dependency list are examined.
const unsigned char BYTES_A[] = {1, 2, 3};
const unsigned char BYTES_B[] = {4, 5};
const unsigned char BYTES_C[] = {6};

// Ids far from the game's, so the game's own table (also linked in) cannot answer.
const Resource FIRST_TABLE[] = {
    {ResourceType::BITMAP, 9001, nullptr, BYTES_A, sizeof(BYTES_A)},
    {ResourceType::BITMAP, 0, "Test_Sprite", BYTES_B, sizeof(BYTES_B)},
    {ResourceType::ICON, 9002, nullptr, BYTES_C, sizeof(BYTES_C)},
};
// Id 9001 is here again with other bytes than in the first table, so a lookup shows which table
// answers. Id 9003 is only here, which shows that later tables are searched at all.
const Resource SECOND_TABLE[] = {
    {ResourceType::BITMAP, 9003, nullptr, BYTES_C, sizeof(BYTES_C)},
    {ResourceType::BITMAP, 9001, nullptr, BYTES_B, sizeof(BYTES_B)},
};

class Registry : public ::testing::Test {
 protected:
  // Runs once for the suite, so the tests share one registration and must not change it. The order
  // matters, because the test of the table registered last counts on the second one being it. The
  // counts have to match the arrays.
  static void SetUpTestSuite() {
    platform::RegisterResources(FIRST_TABLE, 3);
    platform::RegisterResources(SECOND_TABLE, 2);
  }
};

TEST_F(Registry, FindsById) {
  const Resource* r = FindResourceById(ResourceType::ICON, 9002);
  ASSERT_NE(r, nullptr);
  // This compares pointers, not contents: a lookup hands back the registered array itself.
  EXPECT_EQ(r->data, BYTES_C);
  EXPECT_EQ(r->size, 1u);
  ASSERT_NE(FindResourceById(ResourceType::BITMAP, 9003), nullptr);  // from the second table
  EXPECT_EQ(FindResourceById(ResourceType::BITMAP, 9003)->data, BYTES_C);
}

TEST_F(Registry, FindsByNameIgnoringCase) {
  for (const char* name : {"Test_Sprite", "TEST_SPRITE", "test_sprite"}) {
    SCOPED_TRACE(name);
    const Resource* r = FindResourceByName(ResourceType::BITMAP, name);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->data, BYTES_B);
    EXPECT_EQ(r->id, 0);
  }
}

TEST_F(Registry, AnswersNullForWhatIsNotThere) {
  EXPECT_EQ(FindResourceById(ResourceType::BITMAP, 9002), nullptr);  // an ICON id, not a BITMAP
  EXPECT_EQ(FindResourceById(ResourceType::BITMAP, 9999), nullptr);
  EXPECT_EQ(FindResourceById(ResourceType::BITMAP, 0), nullptr);     // 0 marks a named entry
  EXPECT_EQ(FindResourceByName(ResourceType::ICON, "Test_Sprite"), nullptr);
  // One character short here and one too many in the next line: the whole name has to match, not
  // just its beginning.
  EXPECT_EQ(FindResourceByName(ResourceType::BITMAP, "Test_Sprit"), nullptr);
  EXPECT_EQ(FindResourceByName(ResourceType::BITMAP, "Test_Sprite2"), nullptr);
  EXPECT_EQ(FindResourceByName(ResourceType::BITMAP, nullptr), nullptr);
}

TEST_F(Registry, TheTableRegisteredLastWins) {
  const Resource* r = FindResourceById(ResourceType::BITMAP, 9001);
  ASSERT_NE(r, nullptr);
  // The first table holds BYTES_A under this id, so finding BYTES_B means the later table hides
  // the earlier one.
  EXPECT_EQ(r->data, BYTES_B);
}

// A file that cannot be opened gives an empty vector, not an error. Run depends on this when the
// tool has written no table.
std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads four bytes, lowest first, whatever the machine's own order: 40 01 00 00 in hex gives 320.
// The top byte is made unsigned before the shift, since a value of 0x80 or more would not fit a
// signed int there.
int32_t I32(const unsigned char* p) {
  return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// The program's own table, as the build made it from korvane.rc: every id of
// resource.h is there, byte for byte the file the script names, at the size
// sprite_sizes.h gives.
TEST(EmbeddedTable, HoldsEachBitmapOfTheScriptAsItsFileAtItsSize) {
  const struct {
    int id;
    const char* file;
    int width, height;
  } table[] = {
      {IDB_LEFT_MALLET_RAISED, "left_mallet_raised.bmp", LEFT_MALLET_RAISED_WIDTH, LEFT_MALLET_RAISED_HEIGHT},
      {IDB_LEFT_MALLET_STRIKING, "left_mallet_striking.bmp", LEFT_MALLET_STRIKING_WIDTH, LEFT_MALLET_STRIKING_HEIGHT},
      {IDB_RIGHT_MALLET_RAISED, "right_mallet_raised.bmp", RIGHT_MALLET_RAISED_WIDTH, RIGHT_MALLET_RAISED_HEIGHT},
      {IDB_RIGHT_MALLET_STRIKING, "right_mallet_striking.bmp", RIGHT_MALLET_STRIKING_WIDTH,
       RIGHT_MALLET_STRIKING_HEIGHT},
      {IDB_TARGET_NORMAL, "target_normal.bmp", TARGET_NORMAL_WIDTH, TARGET_NORMAL_HEIGHT},
      {IDB_TARGET_HIT, "target_hit.bmp", TARGET_HIT_WIDTH, TARGET_HIT_HEIGHT},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.file);
    const Resource* r = FindResourceById(ResourceType::BITMAP, c.id);
    ASSERT_NE(r, nullptr);
    const std::vector<unsigned char> file = ReadAll(std::string(KORVANE_RESOURCES) + "/" + c.file);
    // Must stop the test on a mismatch, because the comparison below reads as many bytes from the
    // resource as the file has.
    ASSERT_EQ(r->size, file.size());
    EXPECT_TRUE(std::equal(file.begin(), file.end(), r->data));
    // The height is the last field read, at bytes 22 to 25, so 26 bytes are needed.
    ASSERT_GE(r->size, 26u);
    // In a .bmp the 14-byte file header comes first, and width and height stand 4 and 8 bytes into
    // the header after it, at 18 and 22.
    EXPECT_EQ(I32(r->data + 18), c.width);
    EXPECT_EQ(I32(r->data + 22), c.height);
  }
  EXPECT_NE(FindResourceById(ResourceType::ICON_GROUP, IDI_KORVANE), nullptr);
}

// The embedding tool run on small scripts in a scratch folder.
class EmbedTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the real name over the X's.
    char pattern[] = "/tmp/korvane-rc-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    // The guard and the trailing comment are there on purpose: the tool has to read past both to
    // get at the ids.
    Write("ids.h", "#ifndef IDS_H\n#define IDS_H\n#define IDB_ONE 7 // one\n#define IDI_APP 102\n#endif\n");
    Write("one.bmp", "BM fake bitmap");
    // An .ico of one 1-byte image at offset 22: header, one 16-byte entry, the image.
    std::string ico("\0\0\1\0\1\0" "\x10\x10\0\0\1\0\4\0" "\1\0\0\0" "\x16\0\0\0" "X", 23);
    Write("app.ico", ico);
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }
  // Runs the tool on script text; its exit status, and its output and messages in *out, *err.
  int Run(const std::string& script, const std::string& types, std::string* out, std::string* err) {
    // The script always gets the same name, so messages can be matched as "a.rc:" and a line. The
    // types go into the command without quotes, so "BITMAP ICON" reaches the tool as two
    // arguments.
    Write("a.rc", script);
    const std::string command = std::string("'") + KORVANE_RC_EMBED + "' '" + dir + "/a.rc' '" + dir + "/a.cpp' '" +
                                dir + "/a.d' " + types + " 2>'" + dir + "/err'";
    // A test may run the tool several times in one folder. Without this, a table from an earlier
    // run would pass for the output of one that failed.
    std::remove((dir + "/a.cpp").c_str());
    const int status = std::system(command.c_str());
    const std::vector<unsigned char> o = ReadAll(dir + "/a.cpp"), e = ReadAll(dir + "/err");
    out->assign(o.begin(), o.end());
    err->assign(e.begin(), e.end());
    // A tool ended by a signal gives -1, which is neither the 0 nor the 1 that the tests expect,
    // so a crash never counts as a refusal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string dir;
};

TEST_F(EmbedTool, RefusesWhatItCannotEmbedNamingTheLine) {
  // Each message is only a part of what must appear on standard error. Where it begins with a file
  // and number, the number is the script's own line, blank lines counted: the bitmap after two
  // empty lines is reported at 3.
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"#include \"ids.h\"\nIDB_ONE BITMAP \"missing.bmp\"\n", "a.rc:2: no such file"},
      {"#include \"nowhere.h\"\n", "a.rc:1: cannot read"},
      {"1 BITMAP \"one.bmp\" extra\n", "a.rc:1: cannot embed this line"},
      {"1 CURSOR \"one.bmp\"\n", "a.rc:1: cannot embed this line"},
      {"1 BITMAP one.bmp\n", "a.rc:1: cannot embed this line"},
      {"#define X 1\n", "a.rc:1: cannot embed this line"},
      {"/* never closed\n1 BITMAP \"one.bmp\"\n", "unterminated /* comment"},
      {"70000 BITMAP \"one.bmp\"\n", "a.rc:1: resource id 70000 is not in 1..65535"},
      {"99999999999999999999999 BITMAP \"one.bmp\"\n", "is not in 1..65535"},
      {"\n\n3 BITMAP \"app.ico\"\n", "a.rc:3: not a .bmp file"},
      {"3 ICON \"one.bmp\"\n", "a.rc:1: one.bmp: not an icon file"},
      {"// nothing\n", "names no resources"},
      {"1 BITMAP \"one.bmp\"\n1 VERSIONINFO\nFILEVERSION 1, 0, 0, 0\nBEGIN\n BLOCK \"x\"\n BEGIN\n END\n",
       "a.rc:2: the VERSIONINFO statement is never closed"},
      {"1 VERSIONINFO\nEND\n", "a.rc:2: END without BEGIN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::string out, err;
    EXPECT_EQ(Run(c.script, "BITMAP ICON", &out, &err), 1);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_TRUE(out.empty()) << "no table is left behind";
  }
  // A fault inside an included header has to be reported under the header's name and line, not at
  // the #include in the script.
  Write("bad.h", "#define IDB_TWO two\n");
  std::string out, err;
  EXPECT_EQ(Run("#include \"bad.h\"\n", "BITMAP", &out, &err), 1);
  EXPECT_NE(err.find("bad.h:1: cannot read this line"), std::string::npos) << err;
  // The same icon with its image size raised from 1 to 64. Starting at offset 22 it would end at
  // 86, but the file has 23 bytes. The length is passed explicitly because the text holds zero
  // bytes.
  Write("broken.ico", std::string("\0\0\1\0\1\0" "\x10\x10\0\0\1\0\4\0" "\x40\0\0\0" "\x16\0\0\0" "X", 23));
  EXPECT_EQ(Run("5 ICON \"broken.ico\"\n", "ICON", &out, &err), 1);
  EXPECT_NE(err.find("image 0 lies outside the file"), std::string::npos) << err;
}

TEST_F(EmbedTool, WritesTheTypesAskedForWithIdsFromTheHeaderAndTheirFilesAsDependencies) {
  const std::string script =
      "#include \"ids.h\"\n"
      "IDB_ONE BITMAP \"one.bmp\" /* by a defined id */\n"
      "Sprite BITMAP \"one.bmp\"  // an undefined name stays a name\n"
      "IDI_APP ICON \"app.ico\"\n";
  std::string out, err;
  ASSERT_EQ(Run(script, "BITMAP ICON", &out, &err), 0) << err;
  // One icon gives two rows: its image as ICON 1, numbered by the tool, and the group under the
  // script's own id 102. An undefined name is stored as text with id 0, the mark of a named entry.
  for (const char* row : {"{platform::ResourceType::BITMAP, 7, nullptr, DATA_0, sizeof(DATA_0)}",
                          "{platform::ResourceType::BITMAP, 0, \"Sprite\", DATA_1, sizeof(DATA_1)}",
                          "{platform::ResourceType::ICON, 1, nullptr, DATA_2, sizeof(DATA_2)}",
                          "{platform::ResourceType::ICON_GROUP, 102, nullptr, DATA_3, sizeof(DATA_3)}"}) {
    EXPECT_NE(out.find(row), std::string::npos) << row << "\n" << out;
  }
  // The bitmap's bytes as they are ("BM f..."), the icon's image cut out of
  // the file, and the group: the file's entry with ICON id 1 for its offset.
  for (const char* bytes : {"{\n  0x42, 0x4d, 0x20, 0x66,", "DATA_2[] = {\n  0x58,\n};",
                            "DATA_3[] = {\n  0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x10, 0x10, 0x00, 0x00, 0x01, 0x00, "
                            "0x04, 0x00, 0x01, 0x00,\n  0x00, 0x00, 0x01, 0x00,\n};"}) {
    // The group is 20 bytes: the 6-byte header and a 14-byte entry. The file's entry has 16, but
    // its 4-byte offset gives way to a 2-byte id, here 01 00. The image is the single byte 0x58,
    // the letter X.
    EXPECT_NE(out.find(bytes), std::string::npos) << bytes << "\n" << out;
  }
  const std::vector<unsigned char> d = ReadAll(dir + "/a.d");
  const std::string deps(d.begin(), d.end());
  // The list names the generated file as the target, then the script, the header and both resource
  // files, so a change to any of them can trigger a new run.
  for (const char* file : {"/a.cpp:", "/a.rc", "/ids.h", "/one.bmp", "/app.ico"}) {
    EXPECT_NE(deps.find(dir + file), std::string::npos) << file << "\n" << deps;
  }

  ASSERT_EQ(Run(script, "BITMAP", &out, &err), 0) << err;
  EXPECT_NE(out.find("ResourceType::BITMAP, 7,"), std::string::npos);
  // This text also begins ICON_GROUP, so the one search rules out both rows of the icon. Its line
  // in the script is passed over without an error.
  EXPECT_EQ(out.find("ResourceType::ICON"), std::string::npos) << "only the types asked for";
}

// Windows' version block and the macros that build its text are for windres
// only: the table is the one the script makes without them, and a resource
// after the block is still read.
TEST_F(EmbedTool, PassesOverTheVersionBlockAndTextMacros) {
  // TEXT has no number as its value, yet it must not stop the tool the way "IDB_TWO two" in bad.h
  // does. Macros with parameters are passed over too.
  Write("version.h",
        "#define IDB_ONE 7\n#define QUOTE_(x) #x\n#define QUOTE(x) QUOTE_(x)\n#define TEXT QUOTE(MAJOR.MINOR)\n");
  std::string plain, err;
  // The same two bitmaps without the block, kept as the text to compare with.
  ASSERT_EQ(Run("#include \"version.h\"\nIDB_ONE BITMAP \"one.bmp\"\n2 BITMAP \"one.bmp\"\n", "BITMAP", &plain, &err), 0)
      << err;
  // The block nests three BEGINs, so the tool has to count them: stopping at the first END would
  // leave two more to be read as resource lines. MAJOR and MINOR are defined nowhere, so nothing
  // inside may be evaluated.
  const std::string script =
      "#include \"version.h\"\n"
      "IDB_ONE BITMAP \"one.bmp\"\n"
      "1 VERSIONINFO\n"
      "FILEVERSION MAJOR, MINOR, 0, 0\n"
      "FILEOS 0x40004\n"
      "BEGIN\n"
      "  BLOCK \"StringFileInfo\"\n"
      "  BEGIN\n"
      "    BLOCK \"040904B0\"\n"
      "    BEGIN\n"
      "      VALUE \"ProductVersion\", TEXT\n"
      "    END\n"
      "  END\n"
      "END\n"
      "2 BITMAP \"one.bmp\"\n";
  std::string out;
  ASSERT_EQ(Run(script, "BITMAP", &out, &err), 0) << err;
  // The whole text must match, although the second bitmap stands on a much later line here.
  // Nothing in the table may therefore depend on line numbers.
  EXPECT_EQ(out, plain);
  // Equal texts could also mean that both runs lost the second bitmap, so its row is looked for by
  // itself.
  EXPECT_NE(out.find("ResourceType::BITMAP, 2,"), std::string::npos) << out;
}

}  // namespace
