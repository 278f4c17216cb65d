// picture_scaler.h - fits the game's picture into a window: aspect kept, nearest neighbour, black borders.
#pragma once

#include <cstdint>
#include <vector>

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

// Rows first..last-1 of a picture; empty when first == last.
struct RowSpan {
  int first = 0, last = 0;
  bool Empty() const { return first >= last; }
};

// Tells which rows of a picture changed since the last one: a game redraws
// every frame, but most frames look like the one before, and a row that did
// not change need not be scaled or sent to the display again. Rows are told
// apart by a 64-bit hash, so that each frame's pixels are read only once: a
// change within any one pixel pair is always seen, a wider one is missed
// only if two rows' hashes collide (about one chance in 2^64).
class ChangedRows {
 public:
  // The smallest span that holds every row of src (pitch in pixels) that
  // differs from the picture seen last; all rows for a first picture or a
  // new size.
  RowSpan Update(const uint32_t* src, int width, int height, int pitch);
  // Forgets the last picture, so that the next Update reports all rows.
  void Forget() { width_ = height_ = 0; }

 private:
  std::vector<uint64_t> hashes_;
  int width_ = 0, height_ = 0;
};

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
  // The same for the source rows in `rows` only; the window rows they cover
  // come back in *covered (empty when nothing was drawn).
  void ScaleRows(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch, uint32_t* dst,
                 int dstWidth, int dstHeight, int dstPitch, const Placement& at, bool clearBorders,
                 RowSpan rows, RowSpan* covered);

 private:
  void PrepareColumns(int srcWidth, int width);
  std::vector<int> columns_;  // source x for each picture column, when shrinking
  int columnsFor_ = -1, columnsWidth_ = -1;
};

}  // namespace backend
