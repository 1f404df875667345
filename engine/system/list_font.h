// The list box's text face: a monospaced FreeType face at a small pixel size, with a
// small cache of rendered glyphs. Without its font file it still answers the metrics,
// and every character counts as missing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <map>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace quarlo {

// Debian's fonts-dejavu-core puts it here.
inline constexpr const char* kListFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
inline constexpr int64_t kListFontPixels = 13;

// An 8-bit coverage bitmap placed relative to the pen on the baseline.
struct Glyph {
  int64_t left = 0;  // from the pen to the bitmap's left column
  int64_t top = 0;   // from the baseline up to the bitmap's top row
  int64_t width = 0, rows = 0;
  int64_t advance = 0;
  std::vector<uint8_t> coverage;  // width * rows
};

class ListFont {
 public:
  explicit ListFont(const std::string& path = kListFontPath);
  ~ListFont();
  ListFont(const ListFont&) = delete;
  ListFont& operator=(const ListFont&) = delete;

  bool Loaded() const { return face_ != nullptr; }
  int64_t RowHeight() const { return rowHeight_; }
  int64_t Ascent() const { return ascent_; }
  // The advance of a character the font lacks, drawn as a box.
  int64_t CellWidth() const { return cellWidth_; }

  // The glyph of c, or null when the font lacks it. Valid until the next call.
  const Glyph* Find(char32_t c);
  size_t CachedGlyphs() const { return cache_.size(); }

  // The cache is dropped whole when it would grow past this; a screenful of log lines
  // uses far fewer glyphs.
  static constexpr size_t kMaxCachedGlyphs = 256;

 private:
  bool Render(char32_t c, Glyph& out);

  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;
  int64_t rowHeight_ = 16, ascent_ = 12, cellWidth_ = 8;
  // Missing characters are remembered too, as null entries, so they are looked up once.
  std::map<char32_t, std::unique_ptr<Glyph>> cache_;
};

}  // namespace quarlo
