/*
 * Checks a bitmap font that turns numbers into fixed-width strings, maps character codes to
 * glyph-sheet cells and draws strings as one texture draw per character. SetUp makes and
 * initialises the font, which loads the default sheet. TearDown drops the font before the base
 * teardown, so its references are gone by then.
 */
#include "support/fake_engine.h"
#include "quarlo/error.h"
#include "toolkit/bitmap_font.h"

namespace varno::test {
namespace {

class BitmapFontTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    font = new BitmapFont;
    font->Init();
  }
  void TearDown() override {
    font.reset();
    ToolkitTest::TearDown();
  }
  static std::u16string Text(const StrRef& s) {
    // Builds the text from the units and the stored length, so the terminator has to be checked on
    // its own.
    return std::u16string(quarlo::StrUnits(s.get()), static_cast<size_t>(s->len));
  }
  Ref<BitmapFont> font;
};

TEST_F(BitmapFontTest, NumToStr) {
  struct Case {
    int64_t n, width;
    bool zeroPad;
    std::u16string text;
  };
  // A longer number keeps its lowest digits (1234567 in 6 gives 234567). Zero and negative numbers
  // give only padding, and a width of 0 or below gives an empty string.
  const Case cases[] = {
      {1234, 6, true, u"001234"},  {1234, 6, false, u"  1234"}, {1234567, 6, true, u"234567"},
      {0, 3, true, u"000"},        {0, 3, false, u"   "},       {-5, 3, true, u"000"},
      {-5, 3, false, u"   "},      {42, 0, true, u""},          {42, -1, true, u""},
      {INT64_MAX, 19, false, u"9223372036854775807"},           {7, 1, false, u"7"},
  };
  for (const Case& c : cases) {
    StrRef s = font->NumToStr(c.n, c.width, c.zeroPad);
    EXPECT_EQ(Text(s), c.text) << c.n << " width " << c.width;
    EXPECT_EQ(quarlo::StrUnits(s.get())[s->len], 0);  // a valid string, NUL-terminated
  }
}

TEST_F(BitmapFontTest, EarlierResultsStayIntact) {
  StrRef first = font->NumToStr(12, 4, true);
  StrRef second = font->NumToStr(99, 4, true);
  EXPECT_EQ(Text(first), u"0012");
  EXPECT_EQ(Text(second), u"0099");
  // The font keeps only its latest result: second is held by both the test and the font, first by
  // the test alone.
  EXPECT_EQ(first->count, 1);  // the font let go of it
  EXPECT_EQ(second->count, 2);
}

TEST_F(BitmapFontTest, GlyphCells) {
  // Cells are 64 by 128 in rows of 16, counted from the blank. For 'A' (65), 65 - 32 = 33 gives
  // column 33 % 16 = 1 (x 64) and row 33 / 16 = 2 (y 256).
  EXPECT_EQ(font->GetSrcX(u'A'), 64);
  EXPECT_EQ(font->GetSrcY(u'A'), 256);
  EXPECT_EQ(font->GetSrcX(u' '), 0);
  EXPECT_EQ(font->GetSrcY(u' '), 0);
  // 127 - 32 = 95 gives column 15 (x 960) and row 5 (y 640).
  EXPECT_EQ(font->GetSrcX(127), 960);
  EXPECT_EQ(font->GetSrcY(127), 640);
  // Below the blank there is no cell: truncating division puts it at a negative column.
  EXPECT_EQ(font->GetSrcX(u'\n'), -64 * 6);
  EXPECT_EQ(font->GetSrcY(u'\n'), -128);
  EXPECT_EQ(font->GetDigitChar(0), u'0');
  EXPECT_EQ(font->GetDigitChar(9), u'9');
  EXPECT_EQ(font->GetDigitChar(10), u' ');
  EXPECT_EQ(font->GetDigitChar(-1), u' ');
  EXPECT_EQ(font->GetDigitCode(7), 55);
  EXPECT_EQ(font->GetCharCode(u'\xFFFF'), 0xFFFF);
}

TEST_F(BitmapFontTest, DrawStrCallForCall) {
  ASSERT_EQ(fake.loaded, std::vector<std::u16string>{u"font_128_64.lmtex"});
  EXPECT_EQ(fake.texTypes[0], TexType());
  // The blank is drawn one width to the right of 'A', at 10 + 25 = 35. Each call ends with three
  // 1s and the 0.5 passed in.
  font->DrawStr(MakeStr(u"A ").get(), 10, 20, 25, 50, 0.5);
  ASSERT_EQ(fake.draws.size(), 2u);
  const std::vector<double> a = {64, 256, 64, 128, 10, 20, 25, 50, 1, 1, 1, 0.5};
  const std::vector<double> blank = {0, 0, 64, 128, 35, 20, 25, 50, 1, 1, 1, 0.5};
  for (const DrawCall& d : fake.draws) {
    EXPECT_EQ(d.name, "DrawTex");
    EXPECT_EQ(d.tex, LoadedTex(0));
  }
  EXPECT_EQ(fake.draws[0].args, a);
  EXPECT_EQ(fake.draws[1].args, blank);

  fake.draws.clear();
  font->DrawStr(MakeStr(u"").get(), 10, 20, 25, 50, 1);
  font->DrawStr(nullptr, 10, 20, 25, 50, 1);
  EXPECT_TRUE(fake.draws.empty());
}

TEST_F(BitmapFontTest, OwnSheetAndCells) {
  // The last two arguments set the cell size, so '!' (one past the blank) starts at x 8 and takes
  // 8 by 16.
  font->LoadTex(MakeStr(u"small.lmtex").get(), 8, 16);
  EXPECT_EQ(fake.texReleased, 1);  // the default sheet went
  font->DrawStr(MakeStr(u"!").get(), 0, 0, 8, 16, 1);
  ASSERT_EQ(fake.draws.size(), 1u);
  EXPECT_EQ(TexName(fake.draws[0].tex), u"small.lmtex");
  EXPECT_EQ(fake.draws[0].args[0], 8);
  EXPECT_EQ(fake.draws[0].args[2], 8);
  EXPECT_EQ(fake.draws[0].args[3], 16);

  // A sheet that cannot be loaded leaves the one in use.
  fake.missing.insert(u"gone.lmtex");
  try {
    font->LoadTex(MakeStr(u"gone.lmtex").get(), 1, 1);
    ADD_FAILURE() << "no error";
  } catch (const quarlo::Error& e) {
    EXPECT_EQ(e.code, quarlo::ErrCode::NoFile);
  }
  fake.draws.clear();
  font->DrawStr(MakeStr(u"!").get(), 0, 0, 8, 16, 1);
  EXPECT_EQ(TexName(fake.draws[0].tex), u"small.lmtex");
}

}  // namespace
}  // namespace varno::test
