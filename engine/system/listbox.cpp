#include "system/listbox.h"

#include <algorithm>

namespace quarlo {
namespace {

// Beyond any window the platform makes; keeps the pixel buffer's size sane.
constexpr int64_t kMaxSide = 16384;

}  // namespace

ListBox::ListBox(platform::WindowId parent, int64_t x, int64_t y, int64_t w, int64_t h,
                 const std::string& fontPath)
    : parent_(parent), x_(x), y_(y), w_(w), h_(h), font_(std::make_unique<ListFont>(fontPath)) {
  Redraw();
}

ListBox::~ListBox() = default;

int64_t ListBox::VisibleRows() const {
  return LayOutListBox(w_, h_, Count(), top_, font_->RowHeight()).rows;
}

void ListBox::AddString(std::u16string_view line) {
  lines_.emplace_back(line);
  Invalidate();
}

void ListBox::DeleteString(int64_t index) {
  if (index < 0 || index >= Count()) return;
  lines_.erase(lines_.begin() + index);
  top_ = ClampTopIndex(top_, Count(), VisibleRows());
  Invalidate();
}

void ListBox::ScrollToBottom() {
  // Asking for the last line as the top shows the last page, the last line at the bottom.
  top_ = ClampTopIndex(Count() - 1, Count(), VisibleRows());
  Invalidate();
}

void ListBox::Move(int64_t x, int64_t y, int64_t w, int64_t h) {
  x_ = x;
  y_ = y;
  w_ = w;
  h_ = h;
  // A taller box shows more of the lines above rather than empty rows below.
  top_ = ClampTopIndex(top_, Count(), VisibleRows());
  Invalidate();
}

void ListBox::Update() {
  if (dirty_) Redraw();
}

void ListBox::Redraw() {
  dirty_ = false;
  const int64_t w = std::clamp<int64_t>(w_, 0, kMaxSide), h = std::clamp<int64_t>(h_, 0, kMaxSide);
  pixels_.resize(static_cast<size_t>(w * h));
  canvas_ = Canvas{pixels_.data(), w, h, w};
  PaintListBox(canvas_, lines_, top_, *font_);
  Present();
}

void ListBox::Present() {
  if (!parent_) return;
  platform::PutPixels(parent_, x_, y_, canvas_.pixels, canvas_.width, canvas_.height,
                      canvas_.stride);
}

}  // namespace quarlo
