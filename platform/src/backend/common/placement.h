// placement.h - where the game's picture lands in a window: the largest whole factor that fits, centred.
#pragma once

namespace backend {

// Where the picture lands inside the window.
struct Placement {
  int x = 0, y = 0;           // top-left corner of the picture in the window
  int width = 0, height = 0;  // its size on screen
  int factor = 0;             // the integer factor, or 0 when the picture had to shrink
};

// The largest whole-number enlargement of a picture that fits the window,
// centred. When not even factor 1 fits, the largest aspect-kept shrink,
// centred, with factor 0. Sizes that are not positive give an empty placement.
Placement PlacePicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight);

}  // namespace backend
