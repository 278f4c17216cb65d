// picture_scaler.h - fits the game's picture into a window: aspect kept, nearest neighbour, black borders.
#pragma once

#include <cstdint>
#include <vector>

#include "backend/backend.h"
#include "backend/common/placement.h"

namespace backend {

// Copies 0x00RRGGBB pictures into a 32-bit window buffer by nearest
// neighbour. Keeps its lookup tables between calls, so a run of frames of the
// same sizes allocates nothing after the first.
class PictureScaler {
 public:
  // Draws src (pitch in pixels) at `at` inside dst (pitch in pixels). With
  // clearBorders, every dst pixel outside the picture is set to black;
  // without, those pixels are left as they are.
  void Scale(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch, uint32_t* dst,
             int dstWidth, int dstHeight, int dstPitch, const Placement& at, bool clearBorders);
  // The same for the source pixels inside `area` only (clipped to the
  // picture), borders untouched; the window pixels that were drawn come back
  // in *covered (empty when none). When `at` does not fit inside dst, the
  // whole of dst is set to black and *covered is all of it.
  void ScaleArea(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch, uint32_t* dst,
                 int dstWidth, int dstHeight, int dstPitch, const Placement& at, Rect area,
                 Rect* covered);
  // Builds the lookup tables for pictures srcWidth wide placed at `at`, so
  // that the first frame of that size allocates nothing.
  void Prepare(int srcWidth, const Placement& at) {
    if (at.factor == 0 && at.width > 0) PrepareColumns(srcWidth, at.width);
  }
  // Sets every dst pixel outside the picture at `at` to black.
  static void ClearBorders(uint32_t* dst, int dstWidth, int dstHeight, int dstPitch,
                           const Placement& at);

 private:
  void PrepareColumns(int srcWidth, int width);
  std::vector<int> columns_;  // source x for each picture column, when shrinking
  int columnsFor_ = -1, columnsWidth_ = -1;
};

}  // namespace backend
