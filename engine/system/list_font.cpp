/*
 * Wraps a FreeType face for the list box. The constructor loads the face at the list pixel size
 * and derives row height, ascent and cell width. Find serves glyphs from a map and renders new
 * ones through Render into 8-bit coverage. Each FreeType call runs inside an FpDefaultScope.
 */
#include "system/list_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "platform/fp.h"

namespace quarlo {
namespace {

// 26.6 fixed point to whole pixels, rounded up so nothing is cut off.
int64_t CeilPixels(FT_Pos v) { return (static_cast<int64_t>(v) + 63) >> 6; }

}  // namespace

ListFont::ListFont(const std::string& path) {
  platform::FpDefaultScope fp;
  FT_Library lib = nullptr;
  // On any failure the defaults stay and face_ stays null; a library already made is still kept,
  // so the destructor frees it.
  if (FT_Init_FreeType(&lib) != 0) return;
  library_ = lib;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) return;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(kListFontPixels)) != 0) {
    FT_Done_Face(face);
    return;
  }
  face_ = face;
  const FT_Size_Metrics& m = face->size->metrics;
  ascent_ = std::max<int64_t>(CeilPixels(m.ascender), 1);
  // Metrics are rounded up from 26.6: 832 gives (832+63)>>6 = 13, and 833 gives 14. The row is
  // kept at least one pixel taller than the ascent.
  rowHeight_ = std::max<int64_t>(CeilPixels(m.height), ascent_ + 1);
  cellWidth_ = std::max<int64_t>(CeilPixels(m.max_advance), 1);
  // When the glyph for "0" loads, its advance replaces the maximum advance as the cell width.
  if (FT_Load_Char(face, U'0', FT_LOAD_DEFAULT) == 0) {
    cellWidth_ = std::max<int64_t>(CeilPixels(face->glyph->advance.x), 1);
  }
}

ListFont::~ListFont() {
  platform::FpDefaultScope fp;
  cache_.clear();
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

const Glyph* ListFont::Find(char32_t c) {
  if (auto it = cache_.find(c); it != cache_.end()) return it->second.get();
  // At 256 entries the whole cache is dropped before inserting, so pointers from earlier calls no
  // longer hold.
  if (cache_.size() >= kMaxCachedGlyphs) cache_.clear();
  auto glyph = std::make_unique<Glyph>();
  if (!Render(c, *glyph)) glyph.reset();
  return cache_.emplace(c, std::move(glyph)).first->second.get();
}

bool ListFont::Render(char32_t c, Glyph& out) {
  if (!face_) return false;
  platform::FpDefaultScope fp;
  FT_UInt index = FT_Get_Char_Index(face_, c);
  if (index == 0) return false;
  if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER) != 0) return false;
  const FT_GlyphSlot slot = face_->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.advance = std::max<int64_t>(CeilPixels(slot->advance.x), 0);
  out.width = bm.width;
  out.rows = bm.rows;
  out.coverage.assign(static_cast<size_t>(out.width * out.rows), 0);
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) {
    // The glyph stays non-null, so it is not drawn as a missing-character box.
    out.width = out.rows = 0;  // a format we do not draw: the pen still advances
    out.coverage.clear();
    return true;
  }
  for (int64_t y = 0; y < out.rows; ++y) {
    // A negative pitch means the rows are stored bottom-up; the row start is the same.
    const unsigned char* row = bm.buffer + y * static_cast<int64_t>(bm.pitch);
    // With a negative pitch the top row is the last in memory: row 0 starts (rows - 1) * |pitch|
    // bytes in.
    if (bm.pitch < 0) row = bm.buffer + (y - out.rows + 1) * static_cast<int64_t>(bm.pitch);
    uint8_t* dst = out.coverage.data() + y * out.width;
    for (int64_t x = 0; x < out.width; ++x) {
      if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        // Levels scale to 0..255: with 256 grays the value is kept, and with 2 grays a 1 becomes
        // 255.
        const int64_t levels = std::max<int64_t>(bm.num_grays - 1, 1);
        dst[x] = static_cast<uint8_t>(row[x] * 255 / levels);
      } else {
        // Mono bits run from the high bit: x = 10 reads byte 1 with mask 0x20.
        dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      }
    }
  }
  return true;
}

}  // namespace quarlo
