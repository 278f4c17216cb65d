/* layout.h - where a frame puts the mallets, the score and the overlay's rows, and the overlay's face, written once. */
#pragma once

/* The game draws from these (display/render.cpp) and its tests and
 * benchmarks read them: C++ and C include this file, the Python tests parse
 * it (tests/support/sprites.py). So: plain defines, one a line, each a number
 * or a string. Positions are pixels of the 640 x 480 frame. */

/* A mallet's sprite stands beside its target's slot (app/slots.h): its top
 * left corner is the slot's corner moved by these; the right side moves x the
 * other way (x + DX where the left side has x - DX). */
#define MALLET_RAISED_DX 50
#define MALLET_RAISED_DY 0
#define MALLET_STRIKING_DX 15
#define MALLET_STRIKING_DY (-50)

/* The overlay's face, in both of its sizes. */
#define OVERLAY_FACE "Tahoma"
#define OVERLAY_TEXT_HEIGHT 12 /* the rows' cell height */
#define OVERLAY_TEXT_X 5       /* where every row starts */
#define OVERLAY_ROW_STEP 15    /* one row below the next */
#define SCORE_TEXT_HEIGHT 56
#define SCORE_X 310
#define SCORE_Y 225

/* The default overlay, top to bottom: each row's y and its printf format. */
#define ROW_RATE_Y 5
#define ROW_RATE_FORMAT "Rate: %6.2f fps"
#define ROW_LEFT_RAW_Y 20
#define ROW_LEFT_RAW_FORMAT "Left   X: %6i, Y: %6i"
#define ROW_RIGHT_RAW_Y 35
#define ROW_RIGHT_RAW_FORMAT "Right  X: %6i, Y: %6i"
#define ROW_LEFT_STATE_Y 50
#define ROW_LEFT_STATE_FORMAT "Left State   X: %s, Y: %s"
#define ROW_RIGHT_STATE_Y 65
#define ROW_RIGHT_STATE_FORMAT "Right State  X: %s, Y: %s"
#define ROW_LEFT_BUTTON_Y 80
#define ROW_LEFT_BUTTON_FORMAT "Left Button Down    = %s"
#define ROW_RIGHT_BUTTON_Y 95
#define ROW_RIGHT_BUTTON_FORMAT "Right Button Down   = %s"
#define ROW_SELECT_BUTTON_Y 110
#define ROW_SELECT_BUTTON_FORMAT "Select Button Down  = %s"
#define ROW_START_BUTTON_Y 125
#define ROW_START_BUTTON_FORMAT "Start Button Down   = %s"
#define ROW_LAST_KEY_Y 140
#define ROW_LAST_KEY_FORMAT "%i"
