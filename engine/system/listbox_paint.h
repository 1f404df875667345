// How a list box looks: a white field with a one-pixel border, its lines in black from
// the top index down, and a vertical scroll bar on the right that is always there and
// greyed without a thumb while every line fits. Painted into 32-bit pixels, so the
// drawing needs no window.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "system/list_font.h"

namespace quarlo {

// Pixels are 0xAARRGGBB, always opaque; stride counts pixels.
struct Canvas {
  uint32_t* pixels = nullptr;
  int64_t width = 0, height = 0, stride = 0;
  uint32_t& at(int64_t x, int64_t y) { return pixels[y * stride + x]; }
  uint32_t at(int64_t x, int64_t y) const { return pixels[y * stride + x]; }
};

namespace listbox_colors {
inline constexpr uint32_t kField = 0xFFFFFFFF;
inline constexpr uint32_t kText = 0xFF000000;
inline constexpr uint32_t kBorder = 0xFF828790;
inline constexpr uint32_t kTrack = 0xFFF0F0F0;
inline constexpr uint32_t kThumb = 0xFFCDCDCD;
inline constexpr uint32_t kArrow = 0xFF606060;
inline constexpr uint32_t kArrowDisabled = 0xFFBFBFBF;
}  // namespace listbox_colors

inline constexpr int64_t kListBorder = 1;
inline constexpr int64_t kScrollBarWidth = 17;
inline constexpr int64_t kMinThumb = 8;
inline constexpr int64_t kTextMargin = 2;  // between the border and the first column of text

// Where everything of a list box of a given size and state goes. Rows are whole rows;
// `first` is the top index as it can be shown, so the last page is always full.
struct ListLayout {
  int64_t textLeft = 0, textTop = 0, textRight = 0, textBottom = 0;  // right, bottom exclusive
  int64_t rows = 0;
  int64_t first = 0;
  int64_t barLeft = 0, barRight = 0, barTop = 0, barBottom = 0;
  int64_t arrowHeight = 0;  // each of the two arrow buttons
  bool barEnabled = false;
  bool hasThumb = false;
  int64_t thumbTop = 0, thumbBottom = 0;  // bottom exclusive
};

ListLayout LayOutListBox(int64_t width, int64_t height, int64_t count, int64_t top,
                         int64_t rowHeight);

// The top index after asking for `wanted`: within the lines, and no later than the one
// that shows the last line at the bottom.
int64_t ClampTopIndex(int64_t wanted, int64_t count, int64_t rows);

// Paints the whole list box over the canvas.
void PaintListBox(Canvas& canvas, const std::deque<std::u16string>& lines, int64_t top,
                  ListFont& font);

}  // namespace quarlo
