// The list box's look, painted into memory: frame, lines, scroll bar, missing glyphs and
// a missing font, resizing.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "system/list_font.h"
#include "system/listbox.h"
#include "system/listbox_paint.h"

namespace quarlo {
namespace {

namespace col = listbox_colors;

// A font path that the missing-font test expects to fail to load (it checks Loaded() is false), so
// painting must go on without glyphs.
constexpr const char* kNoFont = "/nonexistent/NoSuchFont.ttf";

// Keeps the pixel buffer and the Canvas that points into it together, so the canvas stays valid
// for as long as the caller holds the result.
struct Painted {
  std::vector<uint32_t> pixels;
  Canvas canvas;
};

Painted Paint(const std::deque<std::u16string>& lines, int64_t top, int64_t w, int64_t h,
              ListFont& font) {
  Painted p;
  // Every pixel starts as one fill value so that the tiny-size test can tell a pixel PaintListBox
  // never wrote from one it did.
  p.pixels.assign(static_cast<size_t>(w * h), 0x12345678);
  // The last argument is the row stride, equal to the width here, so rows lie back to back in the
  // vector.
  p.canvas = Canvas{p.pixels.data(), w, h, w};
  PaintListBox(p.canvas, lines, top, font);
  return p;
}

std::deque<std::u16string> Numbered(int n) {
  std::deque<std::u16string> lines;
  for (int i = 0; i < n; ++i) {
    // Each line gets a different text so that rows can be told apart; the ASCII bytes widen one by
    // one into UTF-16 units.
    std::string s = "line " + std::to_string(i);
    lines.emplace_back(s.begin(), s.end());
  }
  return lines;
}

// Only bits 16 to 23 of the pixel are read, and a value below 0x80 counts as ink, so any colour
// whose byte there is high is never taken for text.
bool Dark(uint32_t px) { return ((px >> 16) & 0xFF) < 0x80; }

// The rightmost inked column in a band of rows of the text area, or -1.
int64_t InkRight(const Canvas& c, const ListLayout& l, int64_t top, int64_t bottom) {
  int64_t right = -1;
  for (int64_t y = top; y < bottom; ++y) {
    // Only the text area from textLeft up to but not including textRight is scanned, so the frame
    // and the scroll bar never count as ink.
    for (int64_t x = l.textLeft; x < l.textRight; ++x) {
      if (Dark(c.at(x, y))) right = std::max(right, x);
    }
  }
  return right;
}

int64_t RowTop(const ListLayout& l, const ListFont& f, int64_t row) {
  // For example, with a row height of 16, row 2 begins 32 pixels below textTop and ends where row
  // 3 begins.
  return l.textTop + row * f.RowHeight();
}

int64_t CountColor(const Canvas& c, int64_t left, int64_t top, int64_t right, int64_t bottom,
                   uint32_t color) {
  int64_t n = 0;
  for (int64_t y = top; y < bottom; ++y) {
    // The comparison adds 1 for each pixel that exactly matches the colour; near shades are not
    // counted.
    for (int64_t x = left; x < right; ++x) n += c.at(x, y) == color;
  }
  return n;
}

void ExpectFrame(const Canvas& c) {
  for (int64_t x = 0; x < c.width; ++x) {
    // ASSERT inside a void helper returns only from the helper, so the calling test keeps running
    // after a frame failure.
    ASSERT_EQ(c.at(x, 0), col::kBorder) << x;
    ASSERT_EQ(c.at(x, c.height - 1), col::kBorder) << x;
  }
  for (int64_t y = 0; y < c.height; ++y) {
    ASSERT_EQ(c.at(0, y), col::kBorder) << y;
    ASSERT_EQ(c.at(c.width - 1, y), col::kBorder) << y;
  }
  // The bar's track lies just inside the right border, the field left of it.
  EXPECT_EQ(c.at(c.width - 2, c.height / 2), col::kTrack);
  EXPECT_EQ(c.at(c.width - 2 - kScrollBarWidth, c.height / 2), col::kField);
}

TEST(ListBoxPaint, FontLoadsAndMeasures) {
  ListFont font;
  ASSERT_TRUE(font.Loaded()) << "fonts-dejavu-core is needed: " << kListFontPath;
  // The bounds allow some spread in font metrics while still catching a face that failed to scale.
  EXPECT_GE(font.RowHeight(), 13);
  EXPECT_LE(font.RowHeight(), 20);
  EXPECT_GT(font.Ascent(), 0);
  EXPECT_LT(font.Ascent(), font.RowHeight());
  EXPECT_NE(font.Find(U'A'), nullptr);
  EXPECT_NE(font.Find(U'é'), nullptr);
  EXPECT_EQ(font.Find(U'あ'), nullptr);  // not in the face: drawn as a box
}

TEST(ListBoxPaint, BarDisabledWithoutThumbWhileLinesFit) {
  ListFont font;
  const auto lines = Numbered(3);
  Painted p = Paint(lines, 0, 200, 150, font);
  // The layout is computed again with the same arguments the painter gets, so its rectangles
  // describe where the paint landed.
  const ListLayout l = LayOutListBox(200, 150, 3, 0, font.RowHeight());
  ExpectFrame(p.canvas);
  EXPECT_FALSE(l.barEnabled);
  EXPECT_FALSE(l.hasThumb);
  const Canvas& c = p.canvas;
  EXPECT_EQ(CountColor(c, l.barLeft, l.barTop, l.barRight, l.barBottom, col::kThumb), 0);
  EXPECT_EQ(CountColor(c, l.barLeft, l.barTop, l.barRight, l.barBottom, col::kArrow), 0);
  // With every line fitting, the arrows are drawn in their disabled colour: some of that colour
  // must appear and none of the enabled one.
  EXPECT_GT(CountColor(c, l.barLeft, l.barTop, l.barRight, l.barBottom, col::kArrowDisabled), 0);
  // The three lines in the first three rows, nothing below.
  for (int64_t row = 0; row < 3; ++row) {
    EXPECT_GE(InkRight(c, l, RowTop(l, font, row), RowTop(l, font, row + 1)), 0) << row;
  }
  // From the fourth row down to the bottom of the text area nothing may be inked, so no empty rows
  // show stray drawing.
  EXPECT_EQ(InkRight(c, l, RowTop(l, font, 3), l.textBottom), -1);
}

TEST(ListBoxPaint, ThumbFollowsTopIndexWhenLinesOverflow) {
  ListFont font;
  const auto lines = Numbered(100);
  const int64_t w = 200, h = 300;
  for (int64_t top : {int64_t{0}, int64_t{40}, int64_t{100}}) {
    SCOPED_TRACE(top);
    Painted p = Paint(lines, top, w, h, font);
    const ListLayout l = LayOutListBox(w, h, 100, top, font.RowHeight());
    ExpectFrame(p.canvas);
    ASSERT_TRUE(l.barEnabled);
    ASSERT_TRUE(l.hasThumb);
    // The first shown line is clamped so that the last page stays full: with top 100 and, for
    // example, 16 rows, first becomes 84.
    EXPECT_EQ(l.first, std::min<int64_t>(top, 100 - l.rows));
    EXPECT_EQ(p.canvas.at((l.barLeft + l.barRight) / 2, (l.thumbTop + l.thumbBottom) / 2),
              col::kThumb);
    EXPECT_GT(CountColor(p.canvas, l.barLeft, l.barTop, l.barRight, l.barBottom, col::kArrow), 0);
    EXPECT_EQ(CountColor(p.canvas, l.barLeft, l.barTop, l.barRight, l.barBottom,
                         col::kArrowDisabled), 0);
    // The thumb's length is the track between the two arrows scaled by rows over the 100 lines,
    // floored at kMinThumb; for example, a 260-pixel track with 16 rows gives 260 * 16 / 100 = 41.
    EXPECT_EQ(l.thumbBottom - l.thumbTop,
              std::max<int64_t>((l.barBottom - l.barTop - 2 * l.arrowHeight) * l.rows / 100,
                                kMinThumb));
  }
  const ListLayout atTop = LayOutListBox(w, h, 100, 0, font.RowHeight());
  const ListLayout atEnd = LayOutListBox(w, h, 100, 99, font.RowHeight());
  EXPECT_EQ(atTop.thumbTop, atTop.barTop + atTop.arrowHeight);
  // A top of 99 is clamped to the last page, so the thumb rests against the lower arrow.
  EXPECT_EQ(atEnd.thumbBottom, atEnd.barBottom - atEnd.arrowHeight);
}

TEST(ListBoxPaint, LongLinesStayOutOfTheBar) {
  ListFont font;
  std::deque<std::u16string> lines{std::u16string(300, u'W'), std::u16string(300, u'あ')};
  Painted p = Paint(lines, 0, 150, 100, font);
  const ListLayout l = LayOutListBox(150, 100, 2, 0, font.RowHeight());
  ExpectFrame(p.canvas);
  // Ink reaching the column just left of textRight shows that the long lines run to the edge and
  // are clipped there.
  EXPECT_EQ(InkRight(p.canvas, l, l.textTop, l.textBottom), l.textRight - 1);
  for (int64_t y = l.barTop; y < l.barBottom; ++y) {
    for (int64_t x = l.barLeft; x < l.barRight; ++x) {
      const uint32_t px = p.canvas.at(x, y);
      // Each bar pixel must be track or disabled arrow; any glyph colour inside would mean text
      // spilled into the bar.
      ASSERT_TRUE(px == col::kTrack || px == col::kArrowDisabled) << x << "," << y;
    }
  }
}

TEST(ListBoxPaint, MissingCharactersAndBrokenTextDrawBoxes) {
  ListFont font;
  // A character outside the face, one beyond the 16-bit plane, and unpaired surrogates.
  std::deque<std::u16string> lines{u"あ", u"\U0001F600", std::u16string{u'\xD800'},
                                   std::u16string{u'\xDC00', u'x'}};
  Painted p = Paint(lines, 0, 200, 120, font);
  const ListLayout l = LayOutListBox(200, 120, 4, 0, font.RowHeight());
  for (int64_t row = 0; row < 4; ++row) {
    // Every row must show some ink, since each of these cases is expected to draw a box where a
    // glyph would go.
    EXPECT_GE(InkRight(p.canvas, l, RowTop(l, font, row), RowTop(l, font, row + 1)), 0) << row;
  }
}

TEST(ListBoxPaint, MissingFontStillPaintsFrameAndBar) {
  ListFont font(kNoFont);
  EXPECT_FALSE(font.Loaded());
  // Even without a face the row height stays positive, so the layout still divides the area into
  // rows.
  EXPECT_GT(font.RowHeight(), 0);
  EXPECT_EQ(font.Find(U'A'), nullptr);
  for (int n : {2, 100}) {
    SCOPED_TRACE(n);
    const auto lines = Numbered(n);
    // The top index equals the line count, one past the last line; the painter must still draw the
    // frame and, for 100 lines, a thumb.
    Painted p = Paint(lines, n, 200, 150, font);
    const ListLayout l = LayOutListBox(200, 150, n, n, font.RowHeight());
    ExpectFrame(p.canvas);
    EXPECT_EQ(l.hasThumb, n == 100);
    EXPECT_EQ(CountColor(p.canvas, l.barLeft, l.barTop, l.barRight, l.barBottom, col::kThumb) > 0,
              n == 100);
  }
  // A ListBox made with the missing font path must still paint its frame after Update.
  ListBox box(0, 0, 0, 120, 90, kNoFont);
  box.AddString(u"no font");
  box.Update();
  ExpectFrame(box.Painted());
}

TEST(ListBoxPaint, TinySizesPaintWithoutHarm) {
  ListFont font;
  const auto lines = Numbered(50);
  for (int64_t w : {0, 1, 2, 3, 5, 18, 19, 25, 60}) {
    for (int64_t h : {0, 1, 2, 3, 7, 20, 36, 60}) {
      Painted p = Paint(lines, 49, w, h, font);
      // With a width or height of 0 the buffer is empty and nothing is checked; otherwise every
      // pixel must have been painted over.
      for (uint32_t px : p.pixels) ASSERT_NE(px, 0x12345678u) << w << "x" << h;
    }
  }
}

TEST(ListBoxPaint, GlyphCacheStaysSmall) {
  ListFont font;
  // 2000 code points in a row are looked up to push the cache past its limit.
  for (char32_t c = 0x20; c < 0x20 + 2000; ++c) font.Find(c);
  EXPECT_LE(font.CachedGlyphs(), ListFont::kMaxCachedGlyphs);
  // A glyph can still be found after the others pushed the cache to its limit.
  EXPECT_NE(font.Find(U'Q'), nullptr);
}

// The list box without a window: what it painted last.
TEST(ListBox, ScrollToBottomShowsTheLastLineInTheBottomRow) {
  ListBox box(0, 0, 0, 250, 200);
  for (int i = 0; i < 60; ++i) box.AddString(u"ab");
  // Only the newest line reaches past textLeft + 100, so ink that far right marks the bottom row
  // as holding it.
  box.AddString(std::u16string(40, u'M'));  // the newest line is the only wide one
  box.ScrollToBottom();
  box.Update();
  const int64_t rows = box.VisibleRows();
  ASSERT_GT(rows, 2);
  // For example, 61 lines and 12 visible rows give a top index of 49.
  EXPECT_EQ(box.TopIndex(), box.Count() - rows);

  const Canvas& c = box.Painted();
  const ListLayout l = LayOutListBox(c.width, c.height, box.Count(), box.TopIndex(),
                                     box.Font().RowHeight());
  const int64_t last = InkRight(c, l, RowTop(l, box.Font(), rows - 1), RowTop(l, box.Font(), rows));
  const int64_t above = InkRight(c, l, RowTop(l, box.Font(), rows - 2), RowTop(l, box.Font(), rows - 1));
  EXPECT_GT(last, l.textLeft + 100);
  EXPECT_GE(above, 0);
  EXPECT_LT(above, l.textLeft + 40);
  ASSERT_TRUE(l.hasThumb);
  EXPECT_EQ(l.thumbBottom, l.barBottom - l.arrowHeight);
}

TEST(ListBox, FewLinesScrolledToBottomStayAtTheTop) {
  ListBox box(0, 0, 0, 250, 200);
  box.AddString(u"one");
  box.AddString(u"two");
  box.ScrollToBottom();
  // With fewer lines than rows, scrolling to the bottom keeps the top index at 0; with no lines at
  // all it stays 0 too.
  EXPECT_EQ(box.TopIndex(), 0);
  box.DeleteString(0);
  box.DeleteString(0);
  box.ScrollToBottom();
  EXPECT_EQ(box.TopIndex(), 0);
  box.Update();
  ExpectFrame(box.Painted());
}

TEST(ListBox, MoveRepaintsAtTheNewSize) {
  ListBox box(0, 0, 0, 200, 100);
  for (int i = 0; i < 40; ++i) box.AddString(u"x");
  box.AddString(std::u16string(30, u'M'));
  box.ScrollToBottom();
  box.Update();
  const int64_t smallRows = box.VisibleRows();
  EXPECT_EQ(box.Painted().width, 200);
  EXPECT_EQ(box.Painted().height, 100);

  box.Move(0, 0, 320, 400);
  // Move alone only marks the box for painting; the canvas keeps its old size until Update.
  EXPECT_TRUE(box.NeedsPaint());
  box.Update();
  EXPECT_FALSE(box.NeedsPaint());
  EXPECT_EQ(box.Painted().width, 320);
  EXPECT_EQ(box.Painted().height, 400);
  ExpectFrame(box.Painted());
  const int64_t rows = box.VisibleRows();
  EXPECT_GT(rows, smallRows);
  // Growing shows more of the earlier lines; the newest stays in the bottom row.
  EXPECT_EQ(box.TopIndex(), box.Count() - rows);
  const Canvas& c = box.Painted();
  const ListLayout l = LayOutListBox(c.width, c.height, box.Count(), box.TopIndex(),
                                     box.Font().RowHeight());
  EXPECT_GT(InkRight(c, l, RowTop(l, box.Font(), rows - 1), RowTop(l, box.Font(), rows)),
            l.textLeft + 100);

  // Large enough for every line: the bar turns off, the lines start at the top.
  box.Move(0, 0, 320, 1000);
  box.Update();
  // At 1000 pixels high all 41 lines fit, so the top goes back to 0 and no thumb is drawn.
  EXPECT_EQ(box.TopIndex(), 0);
  EXPECT_EQ(CountColor(box.Painted(), 0, 0, 320, 1000, col::kThumb), 0);

  box.Move(0, 0, 0, 0);
  box.Update();
  EXPECT_EQ(box.Painted().width, 0);
}

}  // namespace
}  // namespace quarlo
