// Fonts and glyph strips on the build's own font: the strips checked texel by texel
// against FreeType's own rendered glyphs, the size limits, the refusals, and that nothing
// is left behind.
#include <filesystem>

#include "draw/font.h"
#include "draw_fixture.h"
#include "misc/fp_mode.h"
#include "platform/fp.h"
#include "quarlo_build/settings.h"

namespace quarlo::test {
namespace {

const std::string kFontName = "DejaVuSans.ttf";
const std::string kBuiltFont = VARNO_BIN_DIR "/Res/" + kFontName;
using FontRef = std::unique_ptr<Font, DropObject>;

// The same font opened by a FreeType of the test's own: what each glyph renders to.
class Reference {
 public:
  explicit Reference(const std::string& bytes) : bytes_(bytes) {
    platform::FpDefaultScope fp;
    EXPECT_EQ(FT_Init_FreeType(&library_), 0);
    EXPECT_EQ(FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(bytes_.data()),
                                 static_cast<FT_Long>(bytes_.size()), 0, &face_), 0);
  }
  ~Reference() {
    platform::FpDefaultScope fp;
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }

  struct Glyph {
    int64_t width = 0, rows = 0, top = 0;
    std::vector<uint8_t> coverage;  // rows of width bytes
    int64_t advance = 0;            // 26.6 fixed point
    // The columns between its spacings: a blank (nothing drawn) takes its advance, rounded.
    int64_t Columns() const { return width > 0 && rows > 0 ? width : (advance + 32) / 64; }
  };
  Glyph Render(char16_t c, int64_t size) {
    platform::FpDefaultScope fp;
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size));
    EXPECT_EQ(FT_Load_Char(face_, c, FT_LOAD_RENDER), 0);
    const FT_Bitmap& b = face_->glyph->bitmap;
    Glyph g{b.width, b.rows, face_->glyph->bitmap_top, {}, face_->glyph->advance.x};
    for (unsigned r = 0; r < b.rows; ++r) {
      g.coverage.insert(g.coverage.end(), b.buffer + r * b.pitch, b.buffer + r * b.pitch + b.width);
    }
    return g;
  }
  int64_t Base(int64_t size) {
    platform::FpDefaultScope fp;
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size));
    return face_->size->metrics.y_ppem * face_->ascender / face_->units_per_EM + 1;
  }

 private:
  std::string bytes_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// What a strip should hold: the opacity of every texel of its used part.
struct Strip {
  int64_t w = 0, h = 0;
  std::vector<uint8_t> alpha;
  uint8_t At(int64_t x, int64_t y) const {
    return x < w && y < h ? alpha[static_cast<size_t>(y * w + x)] : 0;
  }
};

Strip Expected(Reference& ref, int64_t size, std::u16string_view text, int64_t spacing) {
  const int64_t base = ref.Base(size);
  std::vector<Reference::Glyph> glyphs;
  Strip s;
  for (char16_t c : text) {
    glyphs.push_back(ref.Render(c, size));
    s.w += glyphs.back().Columns() + 2 * spacing;
    s.h = std::max(s.h, base - glyphs.back().top + glyphs.back().rows);
  }
  s.alpha.assign(static_cast<size_t>(s.w * s.h), 0);
  int64_t x = spacing;
  for (const auto& g : glyphs) {
    for (int64_t r = 0; r < g.rows; ++r) {
      const int64_t y = base - g.top + r;
      if (y < 0) continue;
      for (int64_t c = 0; c < g.width; ++c) {
        s.alpha[static_cast<size_t>(y * s.w + x + c)] = g.coverage[static_cast<size_t>(r * g.width + c)];
      }
    }
    x += g.Columns() + 2 * spacing;
  }
  return s;
}

int64_t PowerOfTwo(int64_t v) {
  int64_t p = 1;
  while (p < v) p *= 2;
  return p;
}

// Everything runs under the program's floating-point mode, as a program calls it.
class Fonts : public ::testing::Test {
 protected:
  Fonts() {
    std::filesystem::create_directories(rt / "Res");
    WriteFile(rt / ("Res/" + kFontName), ReadFile(kBuiltFont));
  }

  FontRef Load(const std::string& name = kFontName) {
    TestStr s(std::u16string(name.begin(), name.end()));
    return FontRef(LoadFont(nullptr, s));
  }
  TexRef Make(Font* font, int64_t size, std::u16string_view text, int64_t spacing) {
    TestStr s(text);
    return TexRef(MakeFontTex(font, nullptr, size, s, spacing));
  }

  GameFpScope fp;
  Runtime rt;
  Reference ref{ReadFile(kBuiltFont)};
};

// Draws the strip three ways at one texel a pixel and checks every texel of it: over black
// blended by its opacity (shows the coverage), opaque (shows the colour: white or black),
// and blended over white (an empty texel must be fully transparent).
void ExpectTexels(Tex* t, const Strip& want) {
  ASSERT_LE(t->texW, 1600);
  ASSERT_LE(t->texH, 300);
  const auto w = static_cast<double>(t->texW), h = static_cast<double>(t->texH);
  DrawTex(t, 0, 0, w, h, 0, 0, w, h, 1, 1, 1, 1);
  SetBlend(BlendKind::Opaque);
  DrawTex(t, 0, 0, w, h, 0, 300, w, h, 1, 1, 1, 1);
  SetBlend(BlendKind::Alpha);
  DrawRect(0, 600, w, h, 1, 1, 1, 1);
  DrawTex(t, 0, 0, w, h, 0, 600, w, h, 1, 1, 1, 1);
  Frame f = Present();
  int wrong = 0;
  for (int64_t y = 0; y < t->texH; ++y) {
    for (int64_t x = 0; x < t->texW; ++x) {
      const int a = want.At(x, y);
      const auto px = static_cast<uint32_t>(x), py = static_cast<uint32_t>(y);
      const bool ok = f.At(px, py) == (Rgb{a, a, a}) &&
                      f.At(px, py + 300) == (a ? White() : Black()) &&
                      f.At(px, py + 600) == White();
      if (!ok && ++wrong <= 5) {
        ADD_FAILURE() << "texel " << x << ", " << y << ": coverage " << a << ", seen "
                      << f.At(px, py) << f.At(px, py + 300) << f.At(px, py + 600);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Fonts, AnEmptyTextGivesOneTransparentTexel) {
  FontRef font = Load();
  TexRef t = Make(font.get(), 24, u"", 3);
  EXPECT_EQ(GetTexW(t.get()), 0);
  EXPECT_EQ(GetTexH(t.get()), 0);
  EXPECT_EQ(t->texW, 1);
  EXPECT_EQ(t->texH, 1);
  ExpectTexels(t.get(), Strip{});
}

TEST_F(Fonts, TheStripIsFreeTypesGlyphsSideBySide) {
  FontRef font = Load();
  const struct {
    int64_t size;
    std::u16string text;
    int64_t spacing;
  } cases[] = {
      {32, u"AgW", 2}, {32, u"AgW", 0}, {13, u"Hi, there!", 1}, {48, u"Qj", 5},
      {20, u"ÄÉ×ж", 3}, {1, u"abc", 1}, {40, u"\u3042", 0},
      {24, u"a\U0001D11Eb", 1},  // each half of a surrogate pair is a character of its own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << ", spacing " << c.spacing);
    const Strip want = Expected(ref, c.size, c.text, c.spacing);
    TexRef t = Make(font.get(), c.size, c.text, c.spacing);
    EXPECT_EQ(GetTexW(t.get()), want.w);
    EXPECT_EQ(GetTexH(t.get()), want.h);
    EXPECT_EQ(t->texW, PowerOfTwo(want.w));
    EXPECT_EQ(t->texH, PowerOfTwo(want.h));
    ExpectTexels(t.get(), want);
  }
}

TEST_F(Fonts, WidthIsTheGlyphWidthsPlusTwiceTheSpacingEach) {
  FontRef font = Load();
  int64_t widths = 0;
  for (char16_t c : std::u16string_view(u"AgW")) widths += ref.Render(c, 32).width;
  TexRef t = Make(font.get(), 32, u"AgW", 2);
  EXPECT_EQ(GetTexW(t.get()), widths + 3 * 2 * 2);
  // The spacing columns around each glyph are empty over the whole height.
  const Strip want = Expected(ref, 32, u"AgW", 2);
  int64_t x = 0;
  for (char16_t c : std::u16string_view(u"AgW")) {
    const int64_t w = ref.Render(c, 32).width;
    for (int64_t col : {x, x + 1, x + 2 + w, x + 3 + w}) {
      for (int64_t y = 0; y < want.h; ++y) ASSERT_EQ(want.At(col, y), 0) << col << ", " << y;
    }
    x += w + 4;
  }
  ExpectTexels(t.get(), want);
}

TEST_F(Fonts, ABlankTakesItsAdvanceSoWordsKeepTheirGaps) {
  FontRef font = Load();
  // Blanks render nothing and take the advance FreeType gives them, rounded to whole
  // texels; everything else takes its bitmap's width.
  auto columns = [&](char16_t c, int64_t size) {
    const Reference::Glyph g = ref.Render(c, size);
    const bool blank = c == u' ' || c == u'\u00A0';
    EXPECT_EQ(blank, g.width * g.rows == 0) << static_cast<int>(c);
    return blank ? (g.advance + 32) / 64 : g.width;
  };
  const struct {
    int64_t size;
    std::u16string text;
    int64_t spacing;
  } cases[] = {
      {24, u"Hello, runtime!", 0}, {24, u"Hello, runtime!", 2}, {13, u"a b  c", 1},
      {32, u" lead", 0},           {32, u"trail ", 3},          {20, u"   ", 2},
      {20, u"no\u00A0break", 0},   {48, u"NoBlanks", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << ", spacing " << c.spacing);
    int64_t want = 0;
    for (char16_t ch : c.text) want += columns(ch, c.size) + 2 * c.spacing;
    TexRef t = Make(font.get(), c.size, c.text, c.spacing);
    EXPECT_EQ(GetTexW(t.get()), want);
    ExpectTexels(t.get(), Expected(ref, c.size, c.text, c.spacing));
  }
  // A space is several texels wide at a readable size: the gap a word needs.
  EXPECT_GE(columns(u' ', 24), 5);
}

TEST_F(Fonts, GlyphsShareOneBaseline) {
  FontRef font = Load();
  TexRef t = Make(font.get(), 40, u"A_", 0);
  const Strip s = Expected(ref, 40, u"A_", 0);
  const int64_t aWidth = ref.Render(u'A', 40).width;
  int64_t aBottom = -1, lineTop = s.h;
  for (int64_t y = 0; y < s.h; ++y) {
    for (int64_t x = 0; x < s.w; ++x) {
      if (!s.At(x, y)) continue;
      if (x < aWidth) aBottom = std::max(aBottom, y);
      if (x >= aWidth) lineTop = std::min(lineTop, y);
    }
  }
  ASSERT_GE(aBottom, 0);
  EXPECT_LT(aBottom, lineTop);
  ExpectTexels(t.get(), s);
}

TEST_F(Fonts, GlyphRowsAboveTheFirstRowAreCutOff) {
  FontRef font = Load();
  const std::u16string tall = u"\u1EAA";  // A with circumflex and tilde, stacked above the ascent
  const Reference::Glyph g = ref.Render(tall[0], 30);
  ASSERT_LT(ref.Base(30) - g.top, 0);
  TexRef t = Make(font.get(), 30, tall, 1);
  EXPECT_EQ(GetTexH(t.get()), ref.Base(30) - g.top + g.rows);
  ExpectTexels(t.get(), Expected(ref, 30, tall, 1));
}

TEST_F(Fonts, TwoSizesGiveTwoHeightsAndTheLastSizeStays) {
  FontRef font = Load();
  TexRef small = Make(font.get(), 16, u"Ag", 0);
  TexRef large = Make(font.get(), 48, u"Ag", 0);
  EXPECT_EQ(GetTexH(small.get()), Expected(ref, 16, u"Ag", 0).h);
  EXPECT_EQ(GetTexH(large.get()), Expected(ref, 48, u"Ag", 0).h);
  EXPECT_GT(GetTexH(large.get()), 2 * GetTexH(small.get()));
  EXPECT_EQ(font->face->size->metrics.y_ppem, 48);
  // A size past FreeType's range is taken as its largest, never wrapped to a small one.
  TestStr a(u"A");
  Catch([&] { TexRef(MakeFontTex(font.get(), nullptr, (int64_t{1} << 32) + 20, a, 0)); });
  EXPECT_EQ(font->face->size->metrics.y_ppem, 0xFFFF);
}

TEST_F(Fonts, ExactlyTheLargestWidthIsMadeAndOneMoreIsRefused) {
  FontRef font = Load();
  // One glyph with spacing on both sides: an even width reaches 4096 exactly, an odd one 4097.
  for (const int64_t total : {4096, 4097}) {
    SCOPED_TRACE(total);
    char16_t c = u'A';
    while (ref.Render(c, 16).width % 2 != total % 2) ++c;
    const int64_t spacing = (total - ref.Render(c, 16).width) / 2;
    const std::u16string text(1, c);
    if (total == 4096) {
      TexRef t = Make(font.get(), 16, text, spacing);
      EXPECT_EQ(GetTexW(t.get()), 4096);
      EXPECT_EQ(t->texW, 4096);
    } else {
      TestStr s(text);
      auto raised = Catch([&] { MakeFontTex(font.get(), nullptr, 16, s, spacing); });
      ASSERT_TRUE(raised.has_value());
      EXPECT_EQ(raised->code, ErrCode::BadArg);
      EXPECT_FALSE(raised->text.has_value());
    }
  }
  // Too tall, too long for any sum to stay small, and a spacing far past any side.
  TestStr tall(u"A"), longText(std::u16string(100000, u'W')), one(u"i");
  EXPECT_RAISES(ErrCode::BadArg, MakeFontTex(font.get(), nullptr, 6000, tall, 0));
  EXPECT_RAISES(ErrCode::BadArg, MakeFontTex(font.get(), nullptr, 12, longText, 0));
  EXPECT_RAISES(ErrCode::BadArg, MakeFontTex(font.get(), nullptr, 12, one, INT64_MAX));
  // An empty text takes no room whatever the spacing.
  EXPECT_EQ(GetTexW(Make(font.get(), 12, u"", INT64_MAX).get()), 0);
}

TEST_F(Fonts, RefusalsOfLoadFont) {
  auto raised = Catch([&] { Load("missing.ttf"); });
  ASSERT_TRUE(raised.has_value());
  EXPECT_EQ(raised->code, ErrCode::NoFile);
  EXPECT_EQ(raised->text, u"missing.ttf");

  WriteFile(rt / "Res/notafont.ttf", SolidDds(16, 16));
  raised = Catch([&] { Load("notafont.ttf"); });
  ASSERT_TRUE(raised.has_value());
  EXPECT_EQ(raised->code, ErrCode::BadArg);
  EXPECT_EQ(raised->text, u"notafont.ttf");
}

TEST_F(Fonts, BadArgumentsAreRefusedBeforeAnythingChanges) {
  FontRef font = Load();
  Make(font.get(), 20, u"A", 0);
  TestStr text(u"A");
  const struct {
    const char* what;
    Font* font;
    Str* text;
    int64_t size, spacing;
  } cases[] = {
      {"null font", nullptr, text, 20, 0},   {"null text", font.get(), nullptr, 20, 0},
      {"pixel size 0", font.get(), text, 0, 0}, {"pixel size -5", font.get(), text, -5, 0},
      {"spacing -1", font.get(), text, 20, -1}, {"spacing lowest", font.get(), text, 20, INT64_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto raised = Catch([&] { MakeFontTex(c.font, nullptr, c.size, c.text, c.spacing); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->code, ErrCode::BadArg);
    EXPECT_FALSE(raised->text.has_value());
    EXPECT_EQ(font->face->size->metrics.y_ppem, 20);
  }
}

// The font with one glyph's outline made unreadable: FreeType cannot load that glyph.
std::string WithBrokenGlyph(std::string ttf, char16_t c, FT_Face face) {
  auto u16 = [&](size_t at) { return uint32_t{uint8_t(ttf[at])} << 8 | uint8_t(ttf[at + 1]); };
  auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
  size_t head = 0, loca = 0, glyf = 0;
  for (uint32_t i = 0; i < u16(4); ++i) {
    const size_t rec = 12 + 16 * size_t{i};
    const std::string tag = ttf.substr(rec, 4);
    if (tag == "head") head = u32(rec + 8);
    if (tag == "loca") loca = u32(rec + 8);
    if (tag == "glyf") glyf = u32(rec + 8);
  }
  const uint32_t gid = FT_Get_Char_Index(face, c);
  const size_t at = glyf + (u16(head + 50) ? u32(loca + 4 * gid) : 2 * u16(loca + 2 * gid));
  ttf[at] = '\x7F';  // more contours than any glyph has room for
  ttf[at + 1] = '\xFF';
  return ttf;
}

TEST_F(Fonts, AGlyphFreeTypeCannotLoadTakesNoRoom) {
  FontRef font = Load();
  {
    platform::FpDefaultScope fpDefault;
    WriteFile(rt / "Res/broken.ttf", WithBrokenGlyph(ReadFile(kBuiltFont), u'B', font->face));
  }
  FontRef broken = Load("broken.ttf");
  const Strip want = Expected(ref, 30, u"AC", 2);
  TexRef t = Make(broken.get(), 30, u"ABC", 2);
  EXPECT_EQ(GetTexW(t.get()), want.w);
  EXPECT_EQ(GetTexH(t.get()), want.h);
  ExpectTexels(t.get(), want);
  EXPECT_EQ(GetTexW(Make(broken.get(), 30, u"B", 2).get()), 0);
}

// A bitmap font: one glyph "A" of 1 bit a texel, 8 wide and 3 rows tall, 7 pixels of ascent.
// It has no font units, so the baseline comes from the strike's ascent.
const char kBitmapFont[] = R"(STARTFONT 2.1
FONT -test-tiny-medium-r-normal--8-80-75-75-c-80-iso10646-1
SIZE 8 75 75
FONTBOUNDINGBOX 8 8 0 -1
STARTPROPERTIES 2
FONT_ASCENT 7
FONT_DESCENT 1
ENDPROPERTIES
CHARS 1
STARTCHAR A
ENCODING 65
SWIDTH 500 0
DWIDTH 8 0
BBX 8 3 0 2
BITMAP
FF
81
C3
ENDCHAR
ENDFONT
)";

TEST_F(Fonts, ABitmapFontsOneBitGlyphsAreFullyCovered) {
  WriteFile(rt / "Res/tiny.bdf", kBitmapFont);
  FontRef font = Load("tiny.bdf");
  TexRef t = Make(font.get(), 8, u"A", 1);
  // Baseline row 8; the glyph's top 5 rows above it: rows 3 to 5, columns 1 to 8.
  Strip want{10, 6, std::vector<uint8_t>(60, 0)};
  const char* rows[] = {"11111111", "10000001", "11000011"};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 8; ++c) want.alpha[static_cast<size_t>((3 + r) * 10 + 1 + c)] = rows[r][c] == '1' ? 255 : 0;
  }
  EXPECT_EQ(GetTexW(t.get()), 10);
  EXPECT_EQ(GetTexH(t.get()), 6);
  ExpectTexels(t.get(), want);
}

TEST_F(Fonts, TheObjectsCarryTheCallersTypeAndTheirReleases) {
  const TypeInfo type{0};
  TestStr name(u"DejaVuSans.ttf"), text(u"Hi");
  Font* font = LoadFont(&type, name);
  EXPECT_EQ(font->header.count, 0);
  EXPECT_EQ(font->header.type, &type);
  EXPECT_EQ(font->header.dtor, &ReleaseFont);
  EXPECT_RAISES(ErrCode::Unsupported, font->header.cmp(font, font));
  ASSERT_NE(font->data, nullptr);
  EXPECT_EQ(font->data->len, static_cast<int64_t>(ReadFile(kBuiltFont).size()));
  EXPECT_NE(font->face, nullptr);

  Tex* t = MakeFontTex(font, &type, 20, text, 1);
  EXPECT_EQ(t->header.count, 0);
  EXPECT_EQ(t->header.type, &type);
  EXPECT_EQ(t->header.dtor, &ReleaseTex);
  t->header.dtor(t);
  EXPECT_EQ(t->texture, nullptr);
  FreeMem(t);

  font->header.dtor(font);
  EXPECT_EQ(font->face, nullptr);
  EXPECT_EQ(font->data, nullptr);
  font->header.dtor(font);  // twice is harmless
  FreeMem(font);
}

TEST_F(Fonts, FailuresLeaveNothingBehind) {
  FontRef font = Load();
  WriteFile(rt / "Res/notafont.ttf", "not a font at all");
  TestStr a(u"A");
  EXPECT_TRUE(Catch([&] { Load("missing.ttf"); }).has_value());
  EXPECT_TRUE(Catch([&] { Load("notafont.ttf"); }).has_value());
  EXPECT_TRUE(Catch([&] { MakeFontTex(font.get(), nullptr, 6000, a, 0); }).has_value());
  EXPECT_TRUE(Catch([&] { MakeFontTex(font.get(), nullptr, 0, a, 0); }).has_value());
  Make(font.get(), 20, u"Released", 1).reset();
  font.reset();
  ExpectNoLeaksAtFree(rt);
}

TEST(FontLeaks, UnreleasedFontsAndStripsAreListedWithTheirTags) {
  Runtime rt;
  std::filesystem::create_directories(rt / "Res");
  WriteFile(rt / ("Res/" + kFontName), ReadFile(kBuiltFont));
  TestStr name(u"DejaVuSans.ttf"), text(u"kept");
  Font* font = LoadFont(nullptr, name);
  Tex* strip = MakeFontTex(font, nullptr, 20, text, 0);
  ReleaseFont(font);  // the face goes with FreeType; the block stays to be reported
  rt.leaks = true;
  rt.Free();
  const std::string log = ReadFile(rt / "Dbg.txt");
  EXPECT_NE(log.find("Draw@LoadFont]"), std::string::npos) << log;
  EXPECT_NE(log.find("Draw@MakeTex]"), std::string::npos) << log;
  FreeMem(strip);  // its device objects stay, as a leaked texture's do
  FreeMem(font);
}

TEST(FontPack, TheBuildsPackCarriesTheFont) {
  GameFpScope fp;
  Runtime rt(Runtime::Options{.release = true, .packKey = build::kPackKey, .init = false});
  std::filesystem::create_directories(rt / "Data");
  WriteFile(rt / "Data/Res.lmd", ReadFile(VARNO_BIN_DIR "/Data/Res.lmd"));
  rt.Init();
  TestStr name(u"DejaVuSans.ttf"), text(u"Varno");
  FontRef font(LoadFont(nullptr, name));
  TexRef t(MakeFontTex(font.get(), nullptr, 24, text, 1));
  EXPECT_GT(GetTexW(t.get()), 5 * 10);
  EXPECT_GT(GetTexH(t.get()), 10);
}

// The device piece the strips are written through.
TEST(DynamicTexture, MapsOnlyDynamicTexturesOnceAtATime) {
  Runtime rt;
  namespace gpu = platform::gpu;
  gpu::Device& d = *Gfx().device;
  gpu::TextureDesc desc{3, 2, gpu::Format::Rgba8, 1, 0, gpu::kBindShaderResource, gpu::Usage::Dynamic};
  gpu::Texture* t = d.CreateTexture2D(desc, nullptr, 0);
  ASSERT_NE(t, nullptr);
  gpu::MappedTexture m;
  ASSERT_TRUE(d.Map(t, &m));
  EXPECT_GE(m.rowPitch, 3u * 4);
  EXPECT_EQ(m.rowPitch % 4, 0u);
  EXPECT_FALSE(d.Map(t, &m));
  d.Unmap(t);
  EXPECT_TRUE(d.Map(t, &m));
  d.Unmap(t);
  t->Release();

  desc.usage = gpu::Usage::Default;
  t = d.CreateTexture2D(desc, nullptr, 0);
  EXPECT_FALSE(d.Map(t, &m));
  t->Release();
  // Dynamic textures are plain RGBA, sampled only.
  desc.usage = gpu::Usage::Dynamic;
  desc.bind |= gpu::kBindRenderTarget;
  EXPECT_EQ(d.CreateTexture2D(desc, nullptr, 0), nullptr);
}

}  // namespace
}  // namespace quarlo::test
