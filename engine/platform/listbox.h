// A list box: lines of text in a child area of a window, newest at the bottom, with a
// vertical scroll bar that stays visible. It draws itself onto its parent window.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/window.h"

namespace quarlo::platform {

class ListBox {
 public:
  // Fills the given area of the parent's client area.
  ListBox(WindowId parent, int64_t x, int64_t y, int64_t w, int64_t h);
  ~ListBox();
  ListBox(const ListBox&) = delete;
  ListBox& operator=(const ListBox&) = delete;

  void AddString(std::u16string_view line);
  int64_t Count() const { return static_cast<int64_t>(lines_.size()); }
  void DeleteString(int64_t index);
  void ScrollToBottom();
  void Move(int64_t x, int64_t y, int64_t w, int64_t h);

  const std::deque<std::u16string>& Lines() const { return lines_; }
  int64_t TopIndex() const { return top_; }
  int64_t Width() const { return w_; }
  int64_t Height() const { return h_; }

 private:
  void Redraw();

  WindowId parent_;
  int64_t x_, y_, w_, h_;
  std::deque<std::u16string> lines_;
  int64_t top_ = 0;
};

}  // namespace quarlo::platform
