#include "platform/listbox.h"

#include <SDL.h>

#include <algorithm>

#include "platform/fp.h"

namespace quarlo::platform {
namespace {

// Beyond any window the platform makes; keeps the pixel buffer's size sane.
constexpr int64_t kMaxSide = 16384;

int ToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -kMaxSide, kMaxSide)); }

}  // namespace

ListBox::ListBox(WindowId parent, int64_t x, int64_t y, int64_t w, int64_t h,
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
  if (!parent_ || canvas_.width <= 0 || canvas_.height <= 0) return;
  FpDefaultScope fp;
  SDL_Window* window = SDL_GetWindowFromID(parent_);
  if (!window) return;
  // A texture-backed window surface would bring a GL context of its own that steals the
  // current one from the game's device; this window is painted in software only.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (!target) return;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      canvas_.pixels, ToInt(canvas_.width), ToInt(canvas_.height), 32,
      static_cast<int>(canvas_.stride * 4), SDL_PIXELFORMAT_ARGB8888);
  if (!source) return;
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  SDL_Rect at{ToInt(x_), ToInt(y_), ToInt(canvas_.width), ToInt(canvas_.height)};
  SDL_BlitSurface(source, nullptr, target, &at);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurface(window);
}

}  // namespace quarlo::platform
