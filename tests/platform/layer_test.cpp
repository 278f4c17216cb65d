// layer_test.cpp - the layer's own services: injected faults, and the one reset between tests that clears them.
#include <gtest/gtest.h>

#include "layer.h"

namespace {

using platform::Fault;

// Every kind of fault: `after` calls succeed, then `times` fail, then all
// succeed again; a fault still pending when the layer is reset is gone.
TEST(LayerFaults, EachKindFailsItsCallsAfterItsDelayAndTheResetClearsEveryKind) {
  platform::ResetUserState();
  for (int k = 0; k < static_cast<int>(Fault::KIND_COUNT); ++k) {
    Fault f = static_cast<Fault>(k);
    EXPECT_FALSE(platform::TakeFault(f)) << "kind " << k << " fails before any was injected";
    platform::InjectFault(f, 2, 1);
    EXPECT_FALSE(platform::TakeFault(f)) << "kind " << k;
    EXPECT_TRUE(platform::TakeFault(f)) << "kind " << k;
    EXPECT_TRUE(platform::TakeFault(f)) << "kind " << k;
    EXPECT_FALSE(platform::TakeFault(f)) << "kind " << k;
    platform::InjectFault(f, 4, 2);  // left pending for the reset
  }
  platform::ResetUserState();
  for (int k = 0; k < static_cast<int>(Fault::KIND_COUNT); ++k)
    for (int call = 0; call < 8; ++call)
      EXPECT_FALSE(platform::TakeFault(static_cast<Fault>(k))) << "kind " << k << " survived the reset";
}

}  // namespace
