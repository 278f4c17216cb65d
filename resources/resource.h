// resource.h - ids of the program's resources, shared by korvane.rc and the code.
//
// Plain #defines only: windres reads this file too, and the Linux build's
// resource embedder and the tests parse it (they take the numbered ids and
// pass over the macros).
#ifndef KORVANE_RESOURCE_H
#define KORVANE_RESOURCE_H

// The application icon group: 16, 32 and 48 pixels, 16 and 256 colours each.
#define IDI_KORVANE 102

// The six sprite bitmaps.
#define IDB_LEFT_MALLET_STRIKING 112
#define IDB_LEFT_MALLET_RAISED 113
#define IDB_RIGHT_MALLET_STRIKING 114
#define IDB_RIGHT_MALLET_RAISED 115
#define IDB_TARGET_NORMAL 123
#define IDB_TARGET_HIT 124

// The version resource: Windows shows the one with id 1 in a file's properties.
#define IDV_KORVANE 1

// The version as text, "1.2.3", for the version resource. Its parts come from
// the build (cmake/Version.cmake), which has the one copy of the number.
#define KORVANE_QUOTE_(text) #text
#define KORVANE_QUOTE(text) KORVANE_QUOTE_(text)
#define KORVANE_VERSION_TEXT KORVANE_QUOTE(KORVANE_VERSION_MAJOR.KORVANE_VERSION_MINOR.KORVANE_VERSION_PATCH)

#endif
