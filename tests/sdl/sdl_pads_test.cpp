// sdl_pads_test.cpp - the SDL back-end's pads over the pad table: identity, and identical pads unplugged and back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "backend/sdl/sdl_backend.h"
#include "support/virtual_pad/virtual_pad.h"

namespace backend {
namespace {

SDL_VirtualJoystickDesc TwinDesc() {
  SDL_VirtualJoystickDesc d{};
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  d.naxes = SDL_CONTROLLER_AXIS_MAX;
  d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  d.vendor_id = 0x2468;
  d.product_id = 0x1357;
  d.name = "Twin Pad";
  return d;
}

class SdlPadsTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(sdl_.Open(nullptr));
  }
  // The left stick's vertical value the id reads, or "none".
  std::string Reads(int id) {
    PadSample s;
    if (!sdl_.PadRead(id, &s)) return "none";
    return std::to_string(s.axes[PAD_AXIS_LEFT_Y]) + (s.buttons[PAD_BUTTON_EAST] ? " east" : "");
  }
  SdlBackend sdl_;
};

TEST_F(SdlPadsTest, IdentifyGivesTheDevicesVendorAndProduct) {
  VirtualPad pad(TwinDesc());
  ASSERT_GE(pad.Index(), 0) << SDL_GetError();
  ASSERT_EQ(sdl_.PadCount(), 1);
  PadIdentity identity;
  ASSERT_TRUE(sdl_.PadIdentify(0, &identity));
  EXPECT_EQ(identity.vendorId, 0x2468);
  EXPECT_EQ(identity.productId, 0x1357);
  EXPECT_STREQ(identity.serial, "") << "a virtual pad has none";
  identity.vendorId = 9;
  EXPECT_FALSE(sdl_.PadIdentify(1, &identity));
  EXPECT_EQ(identity.vendorId, 9) << "left alone for a pad that is not there";
}

// The others held, the game's unplugged: its id reads nothing, whether the
// unplug reached PollEvent or only PadRead saw it, until it is plugged back.
TEST_F(SdlPadsTest, AnUnpluggedPadNeverReadsAnIdenticalOneThatStayed) {
  for (bool events : {false, true}) {
    SCOPED_TRACE(events ? "with the device events polled" : "PadRead alone");
    VirtualPad first(TwinDesc()), second(TwinDesc()), third(TwinDesc());
    for (VirtualPad* p : {&second, &third}) {
      p->Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
      p->Button(SDL_CONTROLLER_BUTTON_B, true);
    }
    ASSERT_EQ(sdl_.PadCount(), 3);
    int id = sdl_.PadOpen(0);
    ASSERT_GE(id, 0);
    first.Axis(SDL_CONTROLLER_AXIS_LEFTY, 100);
    EXPECT_EQ(Reads(id), "100");

    first.Detach();
    Event e;
    if (events)
      while (sdl_.PollEvent(&e)) {
      }
    for (int poll = 0; poll < 3; ++poll) EXPECT_EQ(Reads(id), "none") << poll;
    EXPECT_EQ(sdl_.PadCount(), 2);

    ASSERT_GE(first.Attach(TwinDesc()), 0) << SDL_GetError();
    first.Axis(SDL_CONTROLLER_AXIS_LEFTY, 200);
    if (events)
      while (sdl_.PollEvent(&e)) {
      }
    EXPECT_EQ(Reads(id), "200");
    sdl_.PadClose(id);
    EXPECT_EQ(Reads(id), "none");
  }
}

}  // namespace
}  // namespace backend
