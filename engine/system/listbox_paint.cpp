/*
 * Paints a list box in software. LayOutListBox works out the text area, the row count, the clamped
 * top index and the scroll bar's arrows and thumb. PaintListBox fills the border, field and bar,
 * then draws each visible line glyph by glyph, blending text only inside the text area.
 */
#include "system/listbox_paint.h"

#include <algorithm>

namespace quarlo {
namespace {

namespace col = listbox_colors;

struct Clip {
  int64_t left, top, right, bottom;  // right, bottom exclusive
};

// The rectangle is cut to the canvas, so callers may pass edges outside it.
void Fill(Canvas& c, int64_t left, int64_t top, int64_t right, int64_t bottom, uint32_t color) {
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min(right, c.width);
  bottom = std::min(bottom, c.height);
  for (int64_t y = top; y < bottom; ++y) {
    for (int64_t x = left; x < right; ++x) c.at(x, y) = color;
  }
}

// Ink of the given coverage (0 to 255) over the pixel there.
void Blend(Canvas& c, const Clip& clip, int64_t x, int64_t y, uint32_t ink, uint32_t cover) {
  if (cover == 0 || x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
  uint32_t& px = c.at(x, y);
  // The result is always opaque; each channel mixes with rounding: background 255, ink 0 and cover
  // 128 give (255*127 + 127) / 255 = 127.
  uint32_t out = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t bg = (px >> shift) & 0xFF, fg = (ink >> shift) & 0xFF;
    out |= ((bg * (255 - cover) + fg * cover + 127) / 255) << shift;
  }
  px = out;
}

// The next character of a UTF-16 line; an unpaired surrogate stands for U+FFFD.
char32_t NextChar(const std::u16string& s, size_t& i) {
  char32_t c = s[i++];
  // A high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10) +
  // 0x200 = 0x1F600. A lone surrogate consumes one unit.
  if (c >= 0xD800 && c <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
    return 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
  }
  return (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c;
}

void DrawBox(Canvas& c, const Clip& clip, int64_t pen, int64_t baseline, const ListFont& font) {
  // With cell width 8 and ascent 12, the box outline spans pen+1 to pen+6 and the 10 rows above
  // the baseline.
  const int64_t left = pen + 1, right = pen + std::max<int64_t>(font.CellWidth() - 1, 2);
  const int64_t top = baseline - std::max<int64_t>(font.Ascent() - 2, 2), bottom = baseline;
  for (int64_t x = left; x < right; ++x) {
    Blend(c, clip, x, top, col::kText, 255);
    Blend(c, clip, x, bottom - 1, col::kText, 255);
  }
  for (int64_t y = top; y < bottom; ++y) {
    Blend(c, clip, left, y, col::kText, 255);
    Blend(c, clip, right - 1, y, col::kText, 255);
  }
}

void DrawLine(Canvas& c, const Clip& clip, const std::u16string& line, int64_t pen,
              int64_t baseline, ListFont& font) {
  // Drawing stops once the pen reaches the text area's right edge; Blend drops glyph pixels
  // outside the clip.
  for (size_t i = 0; i < line.size() && pen < clip.right;) {
    const char32_t ch = NextChar(line, i);
    const Glyph* g = font.Find(ch);
    if (!g) {
      DrawBox(c, clip, pen, baseline, font);
      pen += font.CellWidth();
      continue;
    }
    for (int64_t gy = 0; gy < g->rows; ++gy) {
      for (int64_t gx = 0; gx < g->width; ++gx) {
        Blend(c, clip, pen + g->left + gx, baseline - g->top + gy, col::kText,
              g->coverage[static_cast<size_t>(gy * g->width + gx)]);
      }
    }
    pen += g->advance;
  }
}

// A small solid triangle pointing up or down, centred on (cx, cy).
void DrawArrow(Canvas& c, int64_t cx, int64_t cy, bool up, uint32_t color) {
  for (int64_t k = 0; k < 4; ++k) {
    // Row k is 2k+1 pixels wide, so the up arrow's tip is at cy-2, the down arrow's at cy+1, and
    // both bases are seven pixels.
    const int64_t y = up ? cy - 2 + k : cy + 1 - k;
    Fill(c, cx - k, y, cx + k + 1, y + 1, color);
  }
}

void DrawBar(Canvas& c, const ListLayout& l) {
  if (l.barLeft >= l.barRight || l.barTop >= l.barBottom) return;
  Fill(c, l.barLeft, l.barTop, l.barRight, l.barBottom, col::kTrack);
  const uint32_t arrow = l.barEnabled ? col::kArrow : col::kArrowDisabled;
  const int64_t cx = (l.barLeft + l.barRight) / 2;
  // Arrows are drawn only when a seven-pixel base fits across the bar and each button is at least
  // six rows tall.
  if (l.arrowHeight >= 6 && l.barRight - l.barLeft >= 7) {
    DrawArrow(c, cx, l.barTop + l.arrowHeight / 2, true, arrow);
    DrawArrow(c, cx, l.barBottom - l.arrowHeight + l.arrowHeight / 2, false, arrow);
  }
  if (l.hasThumb) {
    Fill(c, l.barLeft + 1, l.thumbTop, l.barRight - 1, l.thumbBottom, col::kThumb);
  }
}

}  // namespace

int64_t ClampTopIndex(int64_t wanted, int64_t count, int64_t rows) {
  // Rows below 1 count as 1: with 10 lines and 4 rows the top index stays within 0..6, and with no
  // lines it is 0.
  const int64_t last = std::max<int64_t>(count - std::max<int64_t>(rows, 1), 0);
  return std::clamp<int64_t>(wanted, 0, last);
}

ListLayout LayOutListBox(int64_t width, int64_t height, int64_t count, int64_t top,
                         int64_t rowHeight) {
  ListLayout l;
  width = std::max<int64_t>(width, 0);
  height = std::max<int64_t>(height, 0);
  rowHeight = std::max<int64_t>(rowHeight, 1);
  count = std::max<int64_t>(count, 0);
  const int64_t innerLeft = std::min(kListBorder, width), innerTop = std::min(kListBorder, height);
  const int64_t innerRight = std::max(width - kListBorder, innerLeft);
  const int64_t innerBottom = std::max(height - kListBorder, innerTop);

  l.barRight = innerRight;
  l.barLeft = std::max(innerRight - kScrollBarWidth, innerLeft);
  l.barTop = innerTop;
  l.barBottom = innerBottom;
  l.textLeft = innerLeft;
  l.textTop = innerTop;
  l.textRight = l.barLeft;
  l.textBottom = innerBottom;

  // For a 200 by 100 box with rows of 16, the text spans x 1..182 and y 1..99 and the bar x
  // 182..199, so 6 rows fit.
  l.rows = (l.textBottom - l.textTop) / rowHeight;
  l.first = ClampTopIndex(top, count, l.rows);
  l.barEnabled = count > l.rows;

  l.arrowHeight = std::min(kScrollBarWidth, (l.barBottom - l.barTop) / 2);
  const int64_t trackTop = l.barTop + l.arrowHeight, track = l.barBottom - l.arrowHeight - trackTop;
  l.hasThumb = l.barEnabled && track >= kMinThumb && l.barRight - l.barLeft >= 3;
  if (l.hasThumb) {
    // With 20 lines there, the arrows are 17 high and the track is 64 pixels from 18, so the thumb
    // is 64*6/20 = 19 tall. At first = 14 its top is 18 + 45*14/14 = 63. barEnabled means count >
    // rows, so range is never zero.
    const int64_t size = std::clamp<int64_t>(track * l.rows / count, kMinThumb, track);
    const int64_t range = count - l.rows;
    l.thumbTop = trackTop + (track - size) * l.first / range;
    l.thumbBottom = l.thumbTop + size;
  }
  return l;
}

void PaintListBox(Canvas& canvas, const std::deque<std::u16string>& lines, int64_t top,
                  ListFont& font) {
  if (canvas.width <= 0 || canvas.height <= 0 || !canvas.pixels) return;
  const int64_t count = static_cast<int64_t>(lines.size());
  const ListLayout l = LayOutListBox(canvas.width, canvas.height, count, top, font.RowHeight());

  Fill(canvas, 0, 0, canvas.width, canvas.height, col::kBorder);
  Fill(canvas, l.textLeft, l.textTop, l.textRight, l.textBottom, col::kField);
  DrawBar(canvas, l);

  // Lines are clipped to the text area so they never run into the scroll bar or border.
  const Clip clip{l.textLeft, l.textTop, l.textRight, l.textBottom};
  for (int64_t row = 0; row < l.rows && l.first + row < count; ++row) {
    const int64_t baseline = l.textTop + row * font.RowHeight() + font.Ascent();
    DrawLine(canvas, clip, lines[static_cast<size_t>(l.first + row)], l.textLeft + kTextMargin,
             baseline, font);
  }
}

}  // namespace quarlo
