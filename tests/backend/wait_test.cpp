// wait_test.cpp - which events end a wait for input, on every back-end alike.
#include "backend/common/wait.h"

#include <gtest/gtest.h>

#include "backend/fake/fake_backend.h"

namespace backend {
namespace {

TEST(EndsWait, KeyPressesAndCloseRequestsOnly) {
  const struct {
    EventType type;
    bool repeat;
    bool ends;
  } cases[] = {
      {EventType::KEY_DOWN, false, true},
      {EventType::KEY_DOWN, true, true},
      {EventType::KEY_UP, false, false},
      {EventType::CLOSE_REQUEST, false, true},
  };
  for (const auto& c : cases) {
    Event e;
    e.type = c.type;
    e.repeat = c.repeat;
    EXPECT_EQ(EndsWait(e), c.ends) << static_cast<int>(c.type) << " repeat " << c.repeat;
    // The fake back-end's wait follows the same test: it ends at once for a
    // queued event that ends waits, and sleeps to its time past any other.
    FakeBackend fake;
    if (c.type == EventType::CLOSE_REQUEST)
      fake.PushClose();
    else
      fake.PushKey('Q', c.type == EventType::KEY_DOWN, false, c.repeat);
    uint64_t start = fake.NowMicros();
    EXPECT_EQ(fake.WaitForInput(start + 5000), c.ends);
    EXPECT_EQ(fake.NowMicros(), c.ends ? start : start + 5000);
  }
}

}  // namespace
}  // namespace backend
