// The debug window of a started debug-mode runtime: the list box reaches the window's
// surface, comes back after the window was uncovered, and follows a resize.
#include <SDL.h>
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/fp.h"
#include "platform/window.h"
#include "quarlo/exports_decl.h"
#include "support/support.h"
#include "system/state.h"
#include "lifecycle/window.h"

namespace quarlo::test {
namespace {

using quarlo::Canvas;

// The window's surface, as 0xAARRGGBB with full alpha.
std::vector<uint32_t> SurfacePixels(platform::WindowId id, int& w, int& h) {
  platform::FpDefaultScope fp;
  std::vector<uint32_t> out;
  SDL_Window* win = SDL_GetWindowFromID(id);
  SDL_Surface* s = win ? SDL_GetWindowSurface(win) : nullptr;
  if (!s) return out;
  w = s->w;
  h = s->h;
  SDL_LockSurface(s);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch +
                      x * s->format->BytesPerPixel;
      uint32_t raw = 0;
      std::memcpy(&raw, p, std::min<size_t>(s->format->BytesPerPixel, 4));
      uint8_t r, g, b;
      SDL_GetRGB(raw, s->format, &r, &g, &b);
      out.push_back(0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b);
    }
  }
  SDL_UnlockSurface(s);
  return out;
}

// The window shows exactly what the list box painted last, in its top-left corner.
void ExpectWindowShowsListBox(const DbgWnd& d) {
  int w = 0, h = 0;
  const std::vector<uint32_t> shown = SurfacePixels(d.window, w, h);
  const Canvas& painted = d.listBox->Painted();
  ASSERT_FALSE(shown.empty());
  ASSERT_GE(w, painted.width);
  ASSERT_GE(h, painted.height);
  int64_t differ = 0;
  for (int64_t y = 0; y < painted.height; ++y) {
    for (int64_t x = 0; x < painted.width; ++x) differ += shown[y * w + x] != painted.at(x, y);
  }
  EXPECT_EQ(differ, 0);
}

void Fill(platform::WindowId id, uint32_t rgb) {
  platform::FpDefaultScope fp;
  SDL_Surface* s = SDL_GetWindowSurface(SDL_GetWindowFromID(id));
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

TEST(DebugWindow, LogLinesReachTheWindowUnderTheGamesFloatingPointMode) {
  Runtime rt;
  DbgWnd* d = State().dbgWnd;
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->listBox, nullptr);
  EXPECT_EQ(d->listBox->Width(), platform::ClientWidth(d->window));
  EXPECT_EQ(d->listBox->Height(), platform::ClientHeight(d->window));

  const uint32_t saved = _mm_getcsr();
  _mm_setcsr(0x7F00);  // round toward zero, invalid operations trapped
  for (int i = 0; i < 60; ++i) {
    TestStr line(i % 2 ? u"ログの行" : u"a log line");
    DbgLog(line);
  }
  DbgLog(nullptr);
  _mm_setcsr(saved);

  EXPECT_EQ(d->listBox->Count(), 61);
  EXPECT_EQ(d->listBox->Lines().back(), u"null");
  EXPECT_EQ(d->listBox->TopIndex(), 61 - d->listBox->VisibleRows());
  // The lines are painted once, by the frame step, not by every log call.
  EXPECT_TRUE(d->listBox->NeedsPaint());
  _mm_setcsr(0x7F00);
  Act();
  _mm_setcsr(saved);
  EXPECT_FALSE(d->listBox->NeedsPaint());
  ExpectWindowShowsListBox(*d);
}

TEST(DebugWindow, UncoveredWindowShowsItsLinesAgain) {
  Runtime rt;
  DbgWnd* d = State().dbgWnd;
  ASSERT_NE(d, nullptr);
  TestStr line(u"still here");
  DbgLog(line);
  Act();

  // The platform's notice that the window was uncovered becomes a paint message for it.
  {
    platform::FpDefaultScope fp;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    e.window.windowID = d->window;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  std::deque<platform::Message> got;
  platform::PollMessages(got);
  bool paint = false;
  for (const auto& m : got) paint |= m.kind == platform::MsgKind::Paint && m.window == d->window;
  EXPECT_TRUE(paint);

  // Whatever covered it left the surface dark; the paint message brings the lines back.
  Fill(d->window, 0x000000);
  platform::Message m;
  m.kind = platform::MsgKind::Paint;
  m.window = d->window;
  QueueMessage(m);
  Act();
  ExpectWindowShowsListBox(*d);
}

TEST(DebugWindow, SizeMessageRepaintsAtTheNewClientSize) {
  Runtime rt;
  DbgWnd* d = State().dbgWnd;
  ASSERT_NE(d, nullptr);
  TestStr line(u"resized");
  for (int i = 0; i < 5; ++i) DbgLog(line);

  platform::Message m;
  m.kind = platform::MsgKind::Size;
  m.window = d->window;
  m.state = platform::SizeState::Restored;
  m.width = 300;
  m.height = 200;
  WndProc(m);
  Act();
  EXPECT_EQ(d->listBox->Painted().width, 300);
  EXPECT_EQ(d->listBox->Painted().height, 200);

  // A real resize of the window: the surface grows and the list box fills it again.
  {
    platform::FpDefaultScope fp;
    SDL_SetWindowSize(SDL_GetWindowFromID(d->window), 420, 360);
  }
  Act();
  EXPECT_EQ(d->listBox->Width(), platform::ClientWidth(d->window));
  EXPECT_EQ(d->listBox->Height(), platform::ClientHeight(d->window));
  ExpectWindowShowsListBox(*d);
}

}  // namespace
}  // namespace quarlo::test
