// sprite_sizes.h - the width and height of each sprite bitmap in pixels, written once.
//
// render.sh crops the art to these sizes and the tests hold the bitmaps to
// them; plain #defines, so shell and python can read them as well.
#ifndef KORVANE_SPRITE_SIZES_H
#define KORVANE_SPRITE_SIZES_H

#define LEFT_MALLET_RAISED_WIDTH 69
#define LEFT_MALLET_RAISED_HEIGHT 94
#define LEFT_MALLET_STRIKING_WIDTH 119
#define LEFT_MALLET_STRIKING_HEIGHT 101
#define RIGHT_MALLET_RAISED_WIDTH 49
#define RIGHT_MALLET_RAISED_HEIGHT 100
#define RIGHT_MALLET_STRIKING_WIDTH 128
#define RIGHT_MALLET_STRIKING_HEIGHT 107
#define TARGET_NORMAL_WIDTH 61
#define TARGET_NORMAL_HEIGHT 100
#define TARGET_HIT_WIDTH 61
#define TARGET_HIT_HEIGHT 100

#endif
