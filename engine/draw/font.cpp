// Fonts opened by FreeType from the resource pack, and glyph strips: a piece of text
// rendered side by side into one texture, white with the glyphs' coverage as opacity.
#include "draw/font.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "draw/device.h"
#include "draw/texture.h"
#include "platform/fp.h"
#include "file/file_io.h"
#include "quarlo/exports_decl.h"
#include "system/runtime.h"

namespace quarlo {
namespace {

namespace gpu = platform::gpu;

FT_Library fontLibrary = nullptr;

constexpr int64_t kMaxSide = 4096;
// FreeType holds pixel sizes in 16 bits and caps larger ones there itself.
constexpr int64_t kMaxPixelSize = 0xFFFF;

// Renders one character into the face's glyph slot; false when FreeType cannot.
bool LoadGlyph(FT_Face face, char16_t c) {
  platform::FpDefaultScope fp;
  return FT_Load_Char(face, c, FT_LOAD_RENDER) == 0;
}

// The coverage of a rendered glyph's texel: 8-bit grey as it is, and 1 bit a texel (the
// strikes of bitmap fonts) as full or none. Other kinds stay empty rather than be misread.
uint8_t Coverage(const FT_Bitmap& b, unsigned row, unsigned col) {
  // A damaged bitmap strike can leave a glyph its size but no pixels: it covers nothing.
  if (!b.buffer) return 0;
  // A negative pitch stores the rows bottom first.
  const unsigned step = b.pitch < 0 ? static_cast<unsigned>(-b.pitch) : static_cast<unsigned>(b.pitch);
  const unsigned char* line = b.buffer + size_t{b.pitch < 0 ? b.rows - 1 - row : row} * step;
  switch (b.pixel_mode) {
    case FT_PIXEL_MODE_GRAY: return line[col];
    case FT_PIXEL_MODE_MONO: return (line[col >> 3] & (0x80u >> (col & 7))) ? 255 : 0;
    default: return 0;
  }
}

// The columns a rendered character takes between its spacings: its bitmap's, or, for a
// blank (a space: nothing to draw), its advance rounded to whole texels, so that words
// keep their gaps.
int64_t GlyphColumns(const FT_GlyphSlot g) {
  if (g->bitmap.width > 0 && g->bitmap.rows > 0) return g->bitmap.width;
  const int64_t advance = std::max<int64_t>(g->advance.x, 0);  // 26.6 fixed point
  return (advance + 32) / 64;
}

// Called by FreeType as it destroys a face: by ReleaseFont, or by StopFontLibrary for the
// faces of fonts still held, which are then left only their bytes to free.
void ForgetFace(void* face) {
  auto* font = static_cast<Font*>(static_cast<FT_Face>(face)->generic.data);
  font->face = nullptr;
}

int64_t PowerOfTwoAtLeast(int64_t v) {
  int64_t p = 1;
  while (p < v) p *= 2;
  return p;
}

}  // namespace

bool StartFontLibrary() {
  platform::FpDefaultScope fp;
  if (FT_Init_FreeType(&fontLibrary) == 0) return true;
  fontLibrary = nullptr;
  return false;
}

void StopFontLibrary() {
  if (!fontLibrary) return;
  platform::FpDefaultScope fp;
  FT_Done_FreeType(std::exchange(fontLibrary, nullptr));
}

void ReleaseFont(void* self) {
  auto* font = static_cast<Font*>(self);
  if (font->face) {
    platform::FpDefaultScope fp;
    FT_Done_Face(font->face);
    font->face = nullptr;
  }
  FreeHeldBlock(font->data);
}

}  // namespace quarlo

using namespace quarlo;

extern "C" {

Font* LoadFont(const TypeInfo* type, Str* name) {
  RequireStarted();
  MakingObject<Font> making(type, u"Draw@LoadFont", &ReleaseFont);
  Font* font = making.get();

  const char16_t* text = StrUnits(name);
  font->data = ReadResource(name);
  {
    platform::FpDefaultScope fp;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(fontLibrary, ArrayItems<FT_Byte>(font->data),
                           static_cast<FT_Long>(font->data->len), 0, &face) == 0) {
      face->generic.data = font;
      face->generic.finalizer = &ForgetFace;
      font->face = face;
    }
  }
  if (!font->face) ThrowErr(ErrCode::BadArg, text);

  return making.Done();
}

Tex* MakeFontTex(Font* font, const TypeInfo* type, int64_t pixelSize, Str* text, int64_t spacing) {
  RequireStarted();
  // Refused before anything changes: FreeType takes no size below 1, and a negative
  // spacing would write before the strip's first column.
  if (!font || !text || pixelSize < 1 || spacing < 0) ThrowErr(ErrCode::BadArg);
  FT_Face face = font->face;
  {
    platform::FpDefaultScope fp;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::min(pixelSize, kMaxPixelSize)));
  }

  MakingTex making(type, u"Draw@MakeTex");
  Tex* tex = making.get();

  // The baseline's row. A bitmap font has no font units (units_per_EM 0, which must not
  // divide): its strike's ascender in whole pixels stands in for the same measure.
  const FT_Size_Metrics& metrics = face->size->metrics;
  const int64_t unitsPerEm = face->units_per_EM;
  const int64_t base = (unitsPerEm ? metrics.y_ppem * int64_t{face->ascender} / unitsPerEm
                                   : int64_t{metrics.ascender} / 64) + 1;

  // Measure. A spacing past the largest side is as good as any larger one, and the sums
  // stop growing once a side passes it, so nothing can overflow.
  const int64_t pad = std::min(spacing, kMaxSide + 1);
  const char16_t* units = StrUnits(text);
  const int64_t n = text->len;
  for (int64_t i = 0; i < n; ++i) {
    // A character FreeType cannot load takes no room: the slot still holds the last one.
    if (!LoadGlyph(face, units[i])) continue;
    const FT_GlyphSlot g = face->glyph;
    tex->imgH = std::max(tex->imgH, base - g->bitmap_top + int64_t{g->bitmap.rows});
    tex->imgW += GlyphColumns(g) + 2 * pad;
    if (tex->imgW > kMaxSide || tex->imgH > kMaxSide) ThrowErr(ErrCode::BadArg);
  }
  tex->texW = PowerOfTwoAtLeast(tex->imgW);
  tex->texH = PowerOfTwoAtLeast(tex->imgH);

  gpu::Device& d = *Gfx().device;
  gpu::TextureDesc desc{static_cast<uint32_t>(tex->texW), static_cast<uint32_t>(tex->texH),
                        gpu::Format::Rgba8, 1, 0, gpu::kBindShaderResource, gpu::Usage::Dynamic};
  tex->texture = d.CreateTexture2D(desc, nullptr, 0);
  if (!tex->texture) ThrowErr(ErrCode::Limit);
  gpu::MappedTexture mapped;
  if (!d.Map(tex->texture, &mapped)) ThrowErr(ErrCode::Limit);

  // Every texel starts empty; then each glyph's covered texels, spacing columns on both
  // sides of it. A covered texel is white with the coverage as opacity.
  auto* start = static_cast<uint8_t*>(mapped.data);
  for (int64_t y = 0; y < tex->texH; ++y) {
    std::memset(start + y * mapped.rowPitch, 0, static_cast<size_t>(tex->texW) * 4);
  }
  int64_t x = 0;
  for (int64_t i = 0; i < n; ++i) {
    if (!LoadGlyph(face, units[i])) continue;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bitmap = g->bitmap;
    const int64_t top = base - g->bitmap_top;
    x += pad;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const int64_t y = top + row;
      if (y < 0 || y >= tex->texH) continue;  // above row 0: cut off
      uint8_t* line = start + y * mapped.rowPitch;
      for (unsigned col = 0; col < bitmap.width && x + col < tex->texW; ++col) {
        const uint8_t coverage = Coverage(bitmap, row, col);
        if (!coverage) continue;
        uint8_t* texel = line + (x + col) * 4;
        texel[0] = texel[1] = texel[2] = 255;
        texel[3] = coverage;
      }
    }
    x += GlyphColumns(g) + pad;
  }
  d.Unmap(tex->texture);

  tex->view = d.CreateShaderResourceView(tex->texture);
  if (!tex->view) ThrowErr(ErrCode::Limit);

  return making.Done();
}

}  // extern "C"
