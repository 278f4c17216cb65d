// classify_test.cpp - side and zone classification and the filling of the sample record.
#include <gtest/gtest.h>

#include <cstring>

#include "controller.h"

namespace {

// Checks how raw stick values become sides, zones and the fields of the record, using plain
// numbers and no device. The side bands are fixed over 0 to 800, while the zone bands move with
// yRange, so the tables for 800 and 900 first assert that a ControllerInput really holds that
// range. The last test runs one hand-made sample through the offset, both classifiers and the
// button test together.
TEST(ClassifySide, BandEdgesAndOutOfRange) {
  struct {
    int x, side;
  } cases[] = {{-1, SIDE_OUT},      {0, SIDE_LEFT},     {380, SIDE_LEFT},  {381, SIDE_CENTER},
               {400, SIDE_CENTER},  {419, SIDE_CENTER}, {420, SIDE_RIGHT}, {800, SIDE_RIGHT},
               {801, SIDE_OUT},     {-100000, SIDE_OUT}};
  for (auto& c : cases) EXPECT_EQ(ClassifySide(c.x), c.side) << c.x;
}

struct ZoneCase {
  int v, zone;
};

void ExpectZones(int yRange, std::initializer_list<ZoneCase> cases) {
  for (auto& c : cases) EXPECT_EQ(ClassifyZone(c.v, yRange), c.zone) << "v=" << c.v << " range=" << yRange;
}

// The edges fit cuts at one and two thirds of the range, each with a dead band around it. For 800
// the cuts are 266 and 532 and the half width is 40: 226 is still up, 306 to 492 is center, and
// 572 starts bottom.
TEST(ClassifyZone, BandEdgesWithTheValuesTheGameRunsWith) {
  ControllerInput in;
  in.SetSensitivity(100);
  ASSERT_EQ(in.yOffset, 1000);
  ASSERT_EQ(in.yRange, 800);
  ExpectZones(800, {{-1, ZONE_OUT}, {0, ZONE_UP}, {226, ZONE_UP}, {227, ZONE_DEAD}, {266, ZONE_DEAD},
                    {305, ZONE_DEAD}, {306, ZONE_CENTER}, {492, ZONE_CENTER}, {493, ZONE_DEAD},
                    {532, ZONE_DEAD}, {571, ZONE_DEAD}, {572, ZONE_BOTTOM}, {800, ZONE_BOTTOM},
                    {801, ZONE_OUT}});
}

TEST(ClassifyZone, BandEdgesWithTheConstructionValues) {
  ControllerInput in;
  ASSERT_EQ(in.yOffset, 500);
  ASSERT_EQ(in.yRange, 900);
  ExpectZones(900, {{260, ZONE_UP}, {261, ZONE_DEAD}, {339, ZONE_DEAD}, {340, ZONE_CENTER}, {560, ZONE_CENTER},
                    {561, ZONE_DEAD}, {639, ZONE_DEAD}, {640, ZONE_BOTTOM}, {900, ZONE_BOTTOM},
                    {901, ZONE_OUT}});
}

TEST(ClassifyZone, NegativeRangeLeavesEverythingOut) {
  ExpectZones(-5, {{0, ZONE_OUT}, {-3, ZONE_OUT}, {10, ZONE_OUT}});
}

// The rows fit an offset of 2000 - 10 * s and a range of 300 + 5 * s with no clamping, so -10
// gives 2100 and 250.
TEST(SetSensitivity, HasNoBounds) {
  struct {
    int s, offset, range;
  } cases[] = {{0, 2000, 300}, {100, 1000, 800}, {200, 0, 1300}, {-10, 2100, 250}};
  for (auto& c : cases) {
    ControllerInput in;
    in.SetSensitivity(c.s);
    EXPECT_EQ(in.yOffset, c.offset) << c.s;
    EXPECT_EQ(in.yRange, c.range) << c.s;
  }
}

TEST(FillControllerState, OffsetsClassifiesAndReadsBitSevenOfButtons) {
  ControllerInput in;
  in.SetSensitivity(100);
  DIJOYSTATE2 sample;
  std::memset(&sample, 0, sizeof(sample));
  sample.lX = 600;
  sample.lY = 1400;
  sample.lZ = 400;
  sample.lRz = 700;  // below the offset: negative, out
  sample.lRx = 5;    // not read
  sample.rgbButtons[0] = 0x80;  // not one of the four
  sample.rgbButtons[1] = 0x80;
  sample.rgbButtons[2] = 0x7F;
  sample.rgbButtons[8] = 0xFF;
  sample.rgbButtons[9] = 0x01;
  ControllerState s;
  std::memset(&s, 0x55, sizeof(s));  // every field must be written
  in.FillControllerState(&s, sample);
  EXPECT_EQ(s.leftX, 600);
  // 1400 less the offset of 1000 is 400, inside the center band of 306 to 492 that leftZone is
  // checked for below.
  EXPECT_EQ(s.leftY, 400);
  EXPECT_EQ(s.rightX, 400);
  EXPECT_EQ(s.rightY, -300);
  EXPECT_EQ(s.leftButton, 1);
  EXPECT_EQ(s.rightButton, 0);
  EXPECT_EQ(s.selectButton, 1);
  EXPECT_EQ(s.startButton, 0);
  EXPECT_EQ(s.leftSide, SIDE_RIGHT);   // from leftX alone
  EXPECT_EQ(s.rightSide, SIDE_CENTER);  // from rightX alone
  EXPECT_EQ(s.leftZone, ZONE_CENTER);
  EXPECT_EQ(s.rightZone, ZONE_OUT);
}

}  // namespace
