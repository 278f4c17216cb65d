// font_internal.h - what the face cache hands the rasteriser: opened files, resolved styles, sized faces.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <string>

#include "font/face_match.h"
#include "font/font.h"

namespace platform::font {

// One font file fontconfig offered, or the face the program carries.
// Every size of it shares the FT_Face through its own FT_Size, so a second
// size costs no second open. face is null when the file could not be used,
// and problem then says why.
struct FontFile {
  std::string path;  // "" for the carried face
  int index = 0;
  FT_Face face = nullptr;
  FT_Encoding encoding = FT_ENCODING_NONE;
  std::string problem;
};

// What a (family, weight, italic) request resolved to; file is null when
// nothing could be found, so a failing request is not retried every frame.
struct Style {
  std::string family;
  int weight = 400;
  bool italic = false;
  FontFile* file = nullptr;
  bool embolden = false;
  bool transform = false;
  FT_Matrix matrix = {0x10000, 0, 0, 0x10000};
  bool carried = false;  // fontconfig offered nothing usable: file is the carried face
  // What fontconfig said, kept for the line that reports a failed request.
  MatchResult match = MatchResult::NONE_ACCEPTED;
  int refused = 0;                // files offered that could not be used
  FontFile* firstRefused = nullptr;
};

class SizedFace {
 public:
  Style* style = nullptr;
  int sizeRequest = 0;  // > 0 cell height, < 0 minus the em height, after defaults and limits
  FT_Size size = nullptr;
  int ascent = 0;
  int cellHeight = 0;
  bool rendered[256] = {};
  Glyph glyphs[256] = {};
  std::unique_ptr<uint8_t[]> coverage[256];
};

// Renders one character of the face into face->glyphs[ch] (rasterise.cpp);
// a glyph FreeType cannot give stays empty.
void RenderGlyph(SizedFace* face, unsigned char ch);
// RenderGlyph once for the character, marking it rendered; running out of
// memory ends the process (report.h).
void RenderGlyphOnce(SizedFace* face, unsigned char ch);

// GetGlyph of a face that is not null, with the cached case inline: text
// drawing asks for every character of every string of every frame.
inline const Glyph* CachedGlyph(SizedFace* face, unsigned char ch) {
  if (!face->rendered[ch]) RenderGlyphOnce(face, ch);
  return &face->glyphs[ch];
}

inline int RoundPixels(FT_Pos value26Dot6) { return static_cast<int>((value26Dot6 + 32) >> 6); }

}  // namespace platform::font
