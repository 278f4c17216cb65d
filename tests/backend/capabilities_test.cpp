// capabilities_test.cpp - optional back-end calls: a back-end without one builds unchanged and answers "not supported".
#include <gtest/gtest.h>

#include <cstring>

#include "backend/fake/fake_backend.h"
#include "backend/forwarding.h"
#include "backend/template/template_backend.h"

namespace backend {
namespace {

// Device identity is a capability the fake back-end has and the template
// (which never mentions it) has not: the template answers with the default,
// and a forwarding wrapper passes the fake's answer on.
TEST(OptionalCalls, OnlyABackEndThatHasOneAnswersIt) {
  FakeBackend fake;
  PadInfo info;
  std::snprintf(info.name, sizeof info.name, "%s", "Pad");
  int index = fake.AddPad(info, PAD_AXIS_COUNT, PAD_BUTTON_COUNT, 0);
  PadIdentity given;
  given.vendorId = 0x1234;
  given.productId = 0xABCD;
  std::snprintf(given.serial, sizeof given.serial, "%s", "SN-1");
  std::snprintf(given.path, sizeof given.path, "%s", "usb-3.2");
  fake.SetPadIdentity(index, given);

  TemplateBackend bare;
  ForwardingBackend forwarded(&fake);
  const struct {
    const char* what;
    Backend* b;
    bool answers;
  } cases[] = {{"fake", &fake, true}, {"forwarded fake", &forwarded, true}, {"template", &bare, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PadIdentity got;
    got.vendorId = 77;  // left alone when there is no answer
    ASSERT_EQ(c.b->PadIdentify(0, &got), c.answers);
    if (!c.answers) {
      EXPECT_EQ(got.vendorId, 77);
      continue;
    }
    EXPECT_EQ(got.vendorId, 0x1234);
    EXPECT_EQ(got.productId, 0xABCD);
    EXPECT_STREQ(got.serial, "SN-1");
    EXPECT_STREQ(got.path, "usb-3.2");
    EXPECT_FALSE(c.b->PadIdentify(1, &got)) << "no pad at that index";
  }
}

// Timers fire at their own time unless the back-end asks otherwise; the
// forwarding wrapper passes its answer on.
TEST(OptionalCalls, TimerSlackIsNoneUnlessTheBackEndAsksForIt) {
  FakeBackend fake;
  TemplateBackend bare;
  ForwardingBackend forwarded(&fake);
  EXPECT_EQ(bare.TimerSlackMicros(), 0u);
  EXPECT_EQ(forwarded.TimerSlackMicros(), 0u);
  fake.SetTimerSlack(16667);
  EXPECT_EQ(forwarded.TimerSlackMicros(), 16667u);
}

// The template's stubs answer "nothing" as the contract allows, so a new
// back-end started from it runs the layer without harm before it is filled in.
TEST(TemplateBackend, AnswersNothingAsTheContractAllows) {
  TemplateBackend t;
  std::string why;
  EXPECT_FALSE(t.Open(&why));
  EXPECT_NE(why.find("cannot open the display"), std::string::npos) << why;
  EXPECT_FALSE(t.CreateWindow("Korvane"));
  Event e;
  EXPECT_FALSE(t.PollEvent(&e));
  EXPECT_EQ(t.PadCount(), 0);
  EXPECT_EQ(t.PadOpen(0), -1);
  PadSample s;
  EXPECT_FALSE(t.PadRead(0, &s));
  EXPECT_EQ(t.RefreshHz(), 60);
  EXPECT_FALSE(t.SetMode(0, 480));
  EXPECT_TRUE(t.SetMode(640, 480));
}

}  // namespace
}  // namespace backend
