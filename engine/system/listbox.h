// A list box: lines of text in a child area of a window, newest at the bottom, with a
// vertical scroll bar that stays visible. It draws itself onto its parent window: changes
// only mark it for painting, and Update paints them once, so a burst of log lines costs
// one paint rather than several each.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "system/list_font.h"
#include "system/listbox_paint.h"
#include "platform/window.h"

namespace quarlo {

class ListBox {
 public:
  // Fills the given area of the parent's client area. Parent 0 paints into memory only.
  ListBox(platform::WindowId parent, int64_t x, int64_t y, int64_t w, int64_t h,
          const std::string& fontPath = kListFontPath);
  ~ListBox();
  ListBox(const ListBox&) = delete;
  ListBox& operator=(const ListBox&) = delete;

  void AddString(std::u16string_view line);
  int64_t Count() const { return static_cast<int64_t>(lines_.size()); }
  void DeleteString(int64_t index);
  void ScrollToBottom();
  void Move(int64_t x, int64_t y, int64_t w, int64_t h);
  // Paints the changes since the last paint, if any.
  void Update();
  // Paints the list box again now and puts it on the parent window (after the window was
  // uncovered, for one).
  void Redraw();
  bool NeedsPaint() const { return dirty_; }

  const std::deque<std::u16string>& Lines() const { return lines_; }
  int64_t TopIndex() const { return top_; }
  int64_t Width() const { return w_; }
  int64_t Height() const { return h_; }
  // The whole rows that fit.
  int64_t VisibleRows() const;
  // What the last paint made, at the list box's size then.
  const Canvas& Painted() const { return canvas_; }
  const ListFont& Font() const { return *font_; }

 private:
  void Present();
  void Invalidate() { dirty_ = true; }

  platform::WindowId parent_;
  int64_t x_, y_, w_, h_;
  std::deque<std::u16string> lines_;
  int64_t top_ = 0;
  std::unique_ptr<ListFont> font_;
  std::vector<uint32_t> pixels_;
  Canvas canvas_;
  bool dirty_ = false;
};

}  // namespace quarlo
