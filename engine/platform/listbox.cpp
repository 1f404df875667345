#include "platform/listbox.h"

namespace quarlo::platform {

ListBox::ListBox(WindowId parent, int64_t x, int64_t y, int64_t w, int64_t h)
    : parent_(parent), x_(x), y_(y), w_(w), h_(h) {
  Redraw();
}

ListBox::~ListBox() = default;

void ListBox::AddString(std::u16string_view line) {
  lines_.emplace_back(line);
  Redraw();
}

void ListBox::DeleteString(int64_t index) {
  if (index < 0 || index >= Count()) return;
  lines_.erase(lines_.begin() + index);
  if (top_ > 0 && top_ >= Count()) top_ = Count() - 1;
  Redraw();
}

void ListBox::ScrollToBottom() {
  top_ = Count() > 0 ? Count() - 1 : 0;
  Redraw();
}

void ListBox::Move(int64_t x, int64_t y, int64_t w, int64_t h) {
  x_ = x;
  y_ = y;
  w_ = w;
  h_ = h;
  Redraw();
}

void ListBox::Redraw() {}

}  // namespace quarlo::platform
