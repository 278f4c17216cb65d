// resources_test.cpp - the resource registry: lookups by id and by name, several tables.
#include "resources/resources.h"

#include <gtest/gtest.h>

namespace {

using platform::FindResourceById;
using platform::FindResourceByName;
using platform::Resource;
using platform::ResourceType;

// Registers two small tables with the resource registry once for the whole suite, then looks
// entries up by id and by name. Each test tells which entry answered by comparing the data pointer
// with one of these arrays, so the lookups must hand back the table's own pointer, not a copy of
// the bytes.
const unsigned char BYTES_A[] = {1, 2, 3};
const unsigned char BYTES_B[] = {4, 5};
const unsigned char BYTES_C[] = {6};

// Ids far from the game's, so the game's own table (also linked in) cannot answer.
const Resource FIRST_TABLE[] = {
    {ResourceType::BITMAP, 9001, nullptr, BYTES_A, sizeof(BYTES_A)},
    {ResourceType::BITMAP, 0, "Test_Sprite", BYTES_B, sizeof(BYTES_B)},
    {ResourceType::ICON, 9002, nullptr, BYTES_C, sizeof(BYTES_C)},
};
// Id 9001 repeats a BITMAP id of the first table with other bytes, which lets a test see which
// table answered.
const Resource SECOND_TABLE[] = {
    {ResourceType::BITMAP, 9003, nullptr, BYTES_C, sizeof(BYTES_C)},
    {ResourceType::BITMAP, 9001, nullptr, BYTES_B, sizeof(BYTES_B)},
};

class Registry : public ::testing::Test {
 protected:
  // Runs once before the first test. The counts must match the array lengths, and SECOND_TABLE
  // must go in last for its 9001 to win.
  static void SetUpTestSuite() {
    platform::RegisterResources(FIRST_TABLE, 3);
    platform::RegisterResources(SECOND_TABLE, 2);
  }
};

TEST_F(Registry, FindsById) {
  const Resource* r = FindResourceById(ResourceType::ICON, 9002);
  ASSERT_NE(r, nullptr);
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
  // One character short here and one too many on the next line: a prefix match in either direction
  // would fail.
  EXPECT_EQ(FindResourceByName(ResourceType::BITMAP, "Test_Sprit"), nullptr);
  EXPECT_EQ(FindResourceByName(ResourceType::BITMAP, "Test_Sprite2"), nullptr);
  EXPECT_EQ(FindResourceByName(ResourceType::BITMAP, nullptr), nullptr);
}

TEST_F(Registry, TheTableRegisteredLastWins) {
  const Resource* r = FindResourceById(ResourceType::BITMAP, 9001);
  ASSERT_NE(r, nullptr);
  // BYTES_A here would mean that the first table had answered.
  EXPECT_EQ(r->data, BYTES_B);
}

}  // namespace
