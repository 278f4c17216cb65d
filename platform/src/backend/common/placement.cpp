// placement.cpp - the whole-factor placement every back-end shows its picture with.
#include "backend/common/placement.h"

#include <algorithm>
#include <cstdint>

namespace backend {

Placement PlacePicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight) {
  Placement p;
  if (pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return p;
  int factor = std::min(windowWidth / pictureWidth, windowHeight / pictureHeight);
  if (factor >= 1) {
    p.factor = factor;
    p.width = pictureWidth * factor;
    p.height = pictureHeight * factor;
  } else {
    // Shrink along whichever side is tighter, keeping at least one pixel.
    int64_t byWidth = int64_t{windowWidth} * pictureHeight;
    int64_t byHeight = int64_t{windowHeight} * pictureWidth;
    if (byWidth <= byHeight) {
      p.width = windowWidth;
      p.height = static_cast<int>(byWidth / pictureWidth);
    } else {
      p.height = windowHeight;
      p.width = static_cast<int>(byHeight / pictureHeight);
    }
    p.width = std::max(p.width, 1);
    p.height = std::max(p.height, 1);
  }
  p.x = (windowWidth - p.width) / 2;
  p.y = (windowHeight - p.height) / 2;
  return p;
}

}  // namespace backend
