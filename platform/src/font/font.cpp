// font.cpp - the font module: face and size caches, FreeType glyph rendering, text blending.
#include "font/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "font/face_match.h"
#include "font/report.h"
#include "names.h"

namespace font {
namespace {

constexpr int DEFAULT_CELL_HEIGHT = 16;
constexpr int MAX_PIXEL_SIZE = 1024;
constexpr int NORMAL_WEIGHT = 400;

// One font file fontconfig offered. Every size of it shares the FT_Face
// through its own FT_Size, so a second size costs no second open. face is
// null when the file could not be used, and problem then says why.
struct FontFile {
  std::string path;
  int index = 0;
  FT_Face face = nullptr;
  FT_Encoding encoding = FT_ENCODING_NONE;
  std::string problem;
};

// What a (family, weight, italic) request resolved to; file is null when
// nothing could be found, so a failing request is not retried every frame.
struct Style {
  std::string family;
  int weight = NORMAL_WEIGHT;
  bool italic = false;
  FontFile* file = nullptr;
  bool embolden = false;
  bool transform = false;
  FT_Matrix matrix = {0x10000, 0, 0, 0x10000};
  // What fontconfig said, kept for the line that reports a failed request.
  MatchResult match = MatchResult::NONE_ACCEPTED;
  int refused = 0;                // files offered that could not be used
  FontFile* firstRefused = nullptr;
};

struct FaceKey {
  std::string family;
  int cellHeight;
  int weight;
  bool italic;
  SizedFace* face;
};

}  // namespace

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

namespace {

struct Cache {
  bool libraryTried = false;
  FT_Library library = nullptr;
  std::vector<std::unique_ptr<FontFile>> files;
  std::vector<std::unique_ptr<Style>> styles;
  std::vector<std::unique_ptr<SizedFace>> faces;
  std::vector<FaceKey> keys;
};

// Never destroyed: faces are promised to live until the process ends, and
// static destruction order against FreeType's own state is not worth managing.
Cache& TheCache() {
  static Cache* cache = new Cache;
  return *cache;
}


// Code points of cp1252's 0x80..0x9F; the five bytes the code page leaves
// unassigned map to the C1 control of the same value, as Windows converts them.
constexpr uint16_t CP1252_HIGH[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

FT_ULong CharCode(const FontFile& file, unsigned char ch) {
  if (file.encoding == FT_ENCODING_UNICODE) {
    return ch >= 0x80 && ch < 0xA0 ? CP1252_HIGH[ch - 0x80] : ch;
  }
  // Symbol fonts place their single-byte characters at U+F000 upwards.
  if (file.encoding == FT_ENCODING_MS_SYMBOL) return 0xF000u | ch;
  return ch;
}

// Why FreeType could not open a file, worded to follow "the file ...".
std::string OpenProblem(FT_Error error, int openErrno) {
  if (error == FT_Err_Cannot_Open_Resource) {
    return openErrno ? std::string("cannot be opened: ") + std::strerror(openErrno) : "cannot be opened";
  }
  if (error == FT_Err_Unknown_File_Format || error == FT_Err_Invalid_File_Format) {
    return "is not a font FreeType can read";
  }
  char text[64];
  std::snprintf(text, sizeof text, "cannot be read by FreeType (error 0x%02X)", static_cast<unsigned>(error));
  return text;
}

// The file's record, opened on first use; a file that failed is not tried again.
FontFile* OpenFile(const std::string& path, int index) {
  Cache& cache = TheCache();
  for (auto& file : cache.files) {
    if (file->index == index && file->path == path) return file.get();
  }
  auto file = std::make_unique<FontFile>();
  file->path = path;
  file->index = index;
  FT_Face face = nullptr;
  errno = 0;
  FT_Error error = FT_New_Face(cache.library, path.c_str(), index, &face);
  int openErrno = errno;
  if (error != 0) {
    file->problem = OpenProblem(error, openErrno);
  } else if (!FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    file->problem = "is not a scalable font";
  } else {
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
      file->encoding = FT_ENCODING_UNICODE;
    } else if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0) {
      file->encoding = FT_ENCODING_MS_SYMBOL;
    }
    file->face = face;
  }
  cache.files.push_back(std::move(file));
  return cache.files.back().get();
}

bool AcceptCandidate(const FaceCandidate& candidate, void* context) {
  Style* style = static_cast<Style*>(context);
  FontFile* file = OpenFile(candidate.path, candidate.index);
  if (!file->face) {
    if (style->refused++ == 0) style->firstRefused = file;
    return false;
  }
  style->file = file;
  style->embolden = candidate.embolden;
  style->transform = candidate.transform;
  style->matrix.xx = static_cast<FT_Fixed>(candidate.matrix[0] * 65536.0);
  style->matrix.xy = static_cast<FT_Fixed>(candidate.matrix[1] * 65536.0);
  style->matrix.yx = static_cast<FT_Fixed>(candidate.matrix[2] * 65536.0);
  style->matrix.yy = static_cast<FT_Fixed>(candidate.matrix[3] * 65536.0);
  return true;
}

Style* ResolveStyle(const char* family, int weight, bool italic) {
  Cache& cache = TheCache();
  for (auto& style : cache.styles) {
    if (style->weight == weight && style->italic == italic && platform::SameName(style->family.c_str(), family)) {
      return style.get();
    }
  }
  auto style = std::make_unique<Style>();
  style->family = family;
  style->weight = weight;
  style->italic = italic;
  if (cache.library) style->match = MatchFace(family, weight, italic, AcceptCandidate, style.get());
  cache.styles.push_back(std::move(style));
  return cache.styles.back().get();
}

int RoundPixels(FT_Pos value26Dot6) {
  return static_cast<int>((value26Dot6 + 32) >> 6);
}

// Scales the face like Windows: a positive request maps the font's Windows
// ascent plus descent (or, without an OS/2 table, hhea's) onto the cell, a
// negative one sets the em.
bool SizeFace(SizedFace* sized) {
  FT_Face face = sized->style->file->face;
  if (FT_New_Size(face, &sized->size) != 0) return false;
  FT_Activate_Size(sized->size);

  long ascentUnits = face->ascender;
  long descentUnits = -face->descender;
  auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    ascentUnits = os2->usWinAscent;
    descentUnits = os2->usWinDescent;
  }
  long unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  if (ascentUnits + descentUnits <= 0) {
    ascentUnits = unitsPerEm * 4 / 5;
    descentUnits = unitsPerEm - ascentUnits;
  }
  long cellUnits = ascentUnits + descentUnits;

  FT_Size_RequestRec request = {};
  request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
  if (sized->sizeRequest > 0) {
    request.height = (static_cast<long>(sized->sizeRequest) * unitsPerEm * 64 + cellUnits / 2) / cellUnits;
  } else {
    request.height = static_cast<long>(-sized->sizeRequest) * 64;
  }
  request.height = std::max(request.height, 64L);
  if (FT_Request_Size(face, &request) != 0) return false;

  if (sized->sizeRequest > 0) {
    sized->cellHeight = sized->sizeRequest;
    sized->ascent = static_cast<int>((sized->cellHeight * ascentUnits + cellUnits / 2) / cellUnits);
  } else {
    FT_Fixed yScale = face->size->metrics.y_scale;
    sized->ascent = RoundPixels(FT_MulFix(ascentUnits, yScale));
    sized->cellHeight = sized->ascent + RoundPixels(FT_MulFix(descentUnits, yScale));
  }
  return true;
}

SizedFace* SizeStyle(Style* style, int sizeRequest) {
  Cache& cache = TheCache();
  for (auto& face : cache.faces) {
    if (face->style == style && face->sizeRequest == sizeRequest) return face.get();
  }
  auto sized = std::make_unique<SizedFace>();
  sized->style = style;
  sized->sizeRequest = sizeRequest;
  if (!SizeFace(sized.get())) {
    if (sized->size) FT_Done_Size(sized->size);
    return nullptr;
  }
  cache.faces.push_back(std::move(sized));
  return cache.faces.back().get();
}

void RenderGlyph(SizedFace* sized, unsigned char ch) {
  Glyph& glyph = sized->glyphs[ch];
  glyph = Glyph{};
  const Style& style = *sized->style;
  FT_Face face = style.file->face;
  FT_Activate_Size(sized->size);
  FT_UInt index = FT_Get_Char_Index(face, CharCode(*style.file, ch));
  // The font's own hinting (or FreeType's auto-hinter for a font without any)
  // snaps stems to whole pixels, which keeps 12-pixel text crisp; light hinting
  // would leave almost no pixel at full coverage at that size.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) return;
  FT_GlyphSlot slot = face->glyph;
  FT_Pos advance = slot->advance.x;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (style.embolden) {
      // Widen strokes sideways only, so the glyph stays within its cell.
      FT_Pos strength = std::max<FT_Pos>(FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24, 32);
      FT_Outline_EmboldenXY(&slot->outline, strength, 0);
      advance += strength;
    }
    if (style.transform) FT_Outline_Transform(&slot->outline, &style.matrix);
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;

  glyph.advance = RoundPixels(advance);
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return;
  // Like Windows, cut the glyph to the character cell: hinting and rounding
  // can push an accent or a descender a row past the font's declared extent,
  // and text must stay within the rows its cell covers.
  int top = sized->ascent - slot->bitmap_top;
  int firstRow = std::max(0, -top);
  int endRow = std::min(static_cast<int>(bitmap.rows), sized->cellHeight - top);
  if (firstRow >= endRow) return;
  int width = static_cast<int>(bitmap.width);
  int height = endRow - firstRow;
  auto pixels = std::make_unique<uint8_t[]>(static_cast<size_t>(width) * height);
  int levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
  // A negative pitch means the buffer's rows run bottom-up.
  const unsigned char* firstLine =
      bitmap.pitch >= 0 ? bitmap.buffer
                        : bitmap.buffer + static_cast<ptrdiff_t>(bitmap.rows - 1) * -bitmap.pitch;
  for (int row = 0; row < height; ++row) {
    const unsigned char* src = firstLine + static_cast<ptrdiff_t>(firstRow + row) * bitmap.pitch;
    uint8_t* dst = pixels.get() + static_cast<size_t>(row) * width;
    for (int col = 0; col < width; ++col) {
      dst[col] = levels == 255 ? src[col] : static_cast<uint8_t>(src[col] * 255 / levels);
    }
  }
  glyph.left = slot->bitmap_left;
  glyph.top = top + firstRow;
  glyph.width = width;
  glyph.height = height;
  glyph.coverage = pixels.get();
  sized->coverage[ch] = std::move(pixels);
}

// The three channels of 0x00RRGGBB, each moved into its own 16-bit lane, so
// that one multiply scales all of them.
uint64_t Spread(uint32_t rgb) {
  return (rgb & 0xFFu) | (static_cast<uint64_t>(rgb & 0xFF00u) << 8) |
         (static_cast<uint64_t>(rgb & 0xFF0000u) << 16);
}

uint32_t Gather(uint64_t lanes) {
  return static_cast<uint32_t>((lanes & 0xFFu) | ((lanes >> 8) & 0xFF00u) | ((lanes >> 16) & 0xFF0000u));
}

constexpr uint64_t LANE_BYTES = 0x000000FF00FF00FFull;
constexpr uint64_t LANE_HALVES = 0x0000007F007F007Full;
constexpr uint64_t LANE_ONES = 0x0000000100010001ull;

// Per channel (src * a + dst * (255 - a) + 127) / 255, which is dst moved
// towards src by a/255, rounded, and exact at a = 0 and a = 255. A lane never
// exceeds 255 * 255 + 127, where (x + 1 + (x >> 8)) >> 8 equals x / 255.
uint32_t Blend(uint64_t srcLanes, uint32_t dst, uint32_t alpha) {
  uint64_t lanes = srcLanes * alpha + Spread(dst) * (255 - alpha) + LANE_HALVES;
  lanes = ((lanes + LANE_ONES + ((lanes >> 8) & LANE_BYTES)) >> 8) & LANE_BYTES;
  return (dst & 0xFF000000u) | Gather(lanes);
}

void BlendGlyph(const Glyph& glyph, uint32_t* pixels, int width, int height, int pitch,
                long long glyphX, long long glyphY, uint32_t rgb) {
  long long x0 = std::max(glyphX, 0LL);
  long long y0 = std::max(glyphY, 0LL);
  long long x1 = std::min(glyphX + glyph.width, static_cast<long long>(width));
  long long y1 = std::min(glyphY + glyph.height, static_cast<long long>(height));
  if (x0 >= x1 || y0 >= y1) return;
  const uint64_t srcLanes = Spread(rgb);
  for (long long row = y0; row < y1; ++row) {
    const uint8_t* coverage = glyph.coverage + (row - glyphY) * glyph.width + (x0 - glyphX);
    uint32_t* dst = pixels + row * pitch + x0;
    // Most of a glyph's box is empty or solid: skip the one, store the other.
    for (long long n = x1 - x0; n > 0; --n, ++dst, ++coverage) {
      uint32_t alpha = *coverage;
      if (alpha == 0) continue;
      *dst = alpha == 255 ? (*dst & 0xFF000000u) | rgb : Blend(srcLanes, *dst, alpha);
    }
  }
}

// What was asked for and what came of it, for the one line that says a
// request found no usable font.
std::string NoFontProblem(const char* family, int cellHeight, int weight, bool italic, const Style& style) {
  std::string text = "no usable font for ";
  text += *family ? "\"" + std::string(family) + "\"" : std::string("the default face");
  text += " at height " + std::to_string(cellHeight);
  if (weight > 0 && weight != NORMAL_WEIGHT) text += ", weight " + std::to_string(weight);
  if (italic) text += ", italic";
  text += ": ";
  if (!TheCache().library) return text + "FreeType could not start";
  if (style.match == MatchResult::NO_FONTCONFIG) return text + "fontconfig could not start";
  if (style.file) return text + "fontconfig matched " + style.file->path + ", which FreeType could not scale";
  if (!style.firstRefused) return text + "fontconfig matched nothing";
  text += "fontconfig matched " + style.firstRefused->path + ", which " + style.firstRefused->problem;
  if (style.refused > 1) {
    text += ", and none of the " + std::to_string(style.refused - 1) + " other files it offered could be used";
  }
  return text;
}

SizedFace* LookUp(const char* family, int cellHeight, int weight, bool italic) {
  Cache& cache = TheCache();
  for (const FaceKey& key : cache.keys) {
    if (key.cellHeight == cellHeight && key.weight == weight && key.italic == italic &&
        platform::SameName(key.family.c_str(), family)) {
      return key.face;
    }
  }

  if (!cache.libraryTried) {
    cache.libraryTried = true;
    if (FT_Init_FreeType(&cache.library) != 0) cache.library = nullptr;
  }
  int sizeRequest = cellHeight == 0 ? DEFAULT_CELL_HEIGHT : cellHeight;
  sizeRequest = std::clamp(sizeRequest, -MAX_PIXEL_SIZE, MAX_PIXEL_SIZE);
  int styleWeight = weight <= 0 ? NORMAL_WEIGHT : std::min(weight, 1000);
  Style* style = ResolveStyle(family, styleWeight, italic);
  SizedFace* face = style->file ? SizeStyle(style, sizeRequest) : nullptr;
  cache.keys.push_back(FaceKey{family, cellHeight, weight, italic, face});
  if (!face) ReportNoFontOnce(NoFontProblem(family, cellHeight, weight, italic, *style));
  return face;
}

}  // namespace

SizedFace* GetFace(const char* family, int cellHeight, int weight, bool italic) {
  // The standard library's containers and strings are the only things here
  // that throw; running out of memory ends the program rather than letting
  // an exception into the caller.
  try {
    return LookUp(family ? family : "", cellHeight, weight, italic);
  } catch (const std::bad_alloc&) {
    ExitOutOfMemory();
  }
}

void WarmUp() { StartMatching(); }

int Ascent(const SizedFace* face) {
  return face ? face->ascent : 0;
}

int CellHeight(const SizedFace* face) {
  return face ? face->cellHeight : 0;
}

const Glyph* GetGlyph(SizedFace* face, unsigned char ch) {
  if (!face) return nullptr;
  if (!face->rendered[ch]) {
    face->rendered[ch] = true;
    try {
      RenderGlyph(face, ch);
    } catch (const std::bad_alloc&) {
      ExitOutOfMemory();
    }
  }
  return &face->glyphs[ch];
}

int DrawText(SizedFace* face, uint32_t* pixels, int width, int height, int pitch, int x, int y,
             const char* text, int length, uint32_t rgb) {
  if (!face || !text) return 0;
  bool drawing = pixels && width > 0 && height > 0 && pitch >= width;
  rgb &= 0x00FFFFFFu;
  long long pen = x;
  for (int i = 0; i < length; ++i) {
    const Glyph& glyph = *GetGlyph(face, static_cast<unsigned char>(text[i]));
    if (drawing && glyph.coverage) {
      BlendGlyph(glyph, pixels, width, height, pitch, pen + glyph.left,
                 static_cast<long long>(y) + glyph.top, rgb);
    }
    pen += glyph.advance;
  }
  return static_cast<int>(pen - x);
}

}  // namespace font
