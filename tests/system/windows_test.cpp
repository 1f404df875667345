// The windows: the 16:9 fit and sizing rules, the close path and the quit message.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include "quarlo/exports_decl.h"
#include "support/support.h"
#include "system/runtime.h"
#include "system/state.h"
#include "lifecycle/window.h"

namespace quarlo::test {
namespace {

using platform::Rect;
using platform::SizingEdge;

const platform::FrameMetrics kFrame{23, 4};  // C, F

// A proposed outer rectangle with the given client size at (100, 50).
Rect Proposed(int64_t cw, int64_t ch) {
  // The outer rectangle adds two frame borders across and a caption plus two borders down; ClientW
  // and ClientH below subtract the same amounts.
  return {100, 50, 100 + cw + 2 * kFrame.frame, 50 + ch + kFrame.caption + 2 * kFrame.frame};
}
int64_t ClientW(const Rect& r) { return r.right - r.left - 2 * kFrame.frame; }
int64_t ClientH(const Rect& r) { return r.bottom - r.top - kFrame.caption - 2 * kFrame.frame; }

TEST(Windows, FitToWidth) {
  EXPECT_EQ(FitHeight(1000), 562);  // 562.5 truncated
  EXPECT_EQ(FitHeight(1600), 900);
  // 1 × 9 / 16 is below one, so the fitted height is 0.
  EXPECT_EQ(FitHeight(1), 0);
}

TEST(Windows, SizingRule) {
  struct Case {
    const char* name;
    SizingEdge edge;
    int64_t cw, ch;            // proposed client size
    int64_t wantW, wantH;      // client size after the rule
    bool leftMoves, topMoves;  // which sides the rule moved
  };
  // Edges derive the other side at 16:9: width 1600 gives height 900, and height 450 gives width
  // 800. A corner widens when the proposed client is narrower than 16:9, so 1000 high gives 1000 ×
  // 16 / 9 = 1777 wide after truncation; otherwise it heightens, so 2000 wide gives 1125 high.
  // Left corners grow by moving the left edge, and top corners by moving the top edge.
  const Case cases[] = {
      {"left edge sets the height", SizingEdge::Left, 1600, 300, 1600, 900, false, false},
      {"right edge sets the height", SizingEdge::Right, 1000, 10, 1000, 562, false, false},
      {"top edge sets the width", SizingEdge::Top, 10, 900, 1600, 900, false, false},
      {"bottom edge sets the width", SizingEdge::Bottom, 10, 450, 800, 450, false, false},
      {"bottom-right, narrow: widen", SizingEdge::BottomRight, 1000, 1000, 1777, 1000, false, false},
      {"bottom-right, wide: heighten", SizingEdge::BottomRight, 2000, 900, 2000, 1125, false, false},
      {"top-left, narrow: left edge moves", SizingEdge::TopLeft, 1000, 1000, 1777, 1000, true, false},
      {"top-left, wide: top edge moves", SizingEdge::TopLeft, 2000, 900, 2000, 1125, false, true},
      {"top-right, narrow: widen", SizingEdge::TopRight, 1000, 1000, 1777, 1000, false, false},
      {"top-right, wide: top edge moves", SizingEdge::TopRight, 2000, 900, 2000, 1125, false, true},
      {"bottom-left, narrow: left edge moves", SizingEdge::BottomLeft, 1000, 1000, 1777, 1000, true, false},
      {"bottom-left, wide: heighten", SizingEdge::BottomLeft, 2000, 900, 2000, 1125, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect before = Proposed(c.cw, c.ch);
    Rect r = before;
    ApplySizingRule(c.edge, r, kFrame);
    EXPECT_EQ(ClientW(r), c.wantW);
    EXPECT_EQ(ClientH(r), c.wantH);
    EXPECT_EQ(r.left != before.left, c.leftMoves);
    EXPECT_EQ(r.top != before.top, c.topMoves);
    // When the rule moves a left or top side, the opposite side must stay where it was.
    if (c.leftMoves) {
      EXPECT_EQ(r.right, before.right);
    }
    if (c.topMoves) {
      EXPECT_EQ(r.bottom, before.bottom);
    }
  }
}

TEST(Windows, CornerOfAnEmptyClientDoesNotTrap) {
  // The window procedure runs under the program's mode, where 0/0 would end the run.
  const unsigned saved = _mm_getcsr();
  _mm_setcsr(0x7F00);
  Rect r = Proposed(0, 0);
  // A 0 by 0 client must come back unchanged under that mode and not fault.
  ApplySizingRule(SizingEdge::BottomRight, r, kFrame);
  _mm_setcsr(saved);
  EXPECT_EQ(ClientW(r), 0);
  EXPECT_EQ(ClientH(r), 0);
}

TEST(Windows, MainWindowStartsAt16To9) {
  Runtime rt;
  const auto w = platform::ClientWidth(MainWindow());
  EXPECT_GT(w, 0);
  // At start the main window's client height is FitHeight of its client width.
  EXPECT_EQ(platform::ClientHeight(MainWindow()), FitHeight(w));
}

// Builds a Size message for the given window, size state and client size, as the platform would
// deliver it.
platform::Message SizeOf(platform::WindowId window, platform::SizeState state, int64_t w,
                         int64_t h) {
  platform::Message m;
  m.kind = platform::MsgKind::Size;
  m.window = window;
  m.state = state;
  m.width = w;
  m.height = h;
  return m;
}

TEST(Windows, ExitMakesTheNextActRaiseQuit) {
  Runtime rt;
  Act();
  Exit();
  // Exit does not raise by itself; the quit surfaces at the next Act.
  EXPECT_RAISES(ErrCode::Quit, Act());
}

TEST(Windows, ClosingEitherWindowQueuesQuit) {
  for (bool debugWindow : {false, true}) {
    SCOPED_TRACE(debugWindow ? "debug window" : "main window");
    Runtime rt;
    platform::Message close;
    close.kind = platform::MsgKind::Close;
    // Closing the debug window quits the run just as closing the main window does.
    close.window = debugWindow ? State().dbgWnd->window : MainWindow();
    ASSERT_NE(close.window, 0u);
    QueueMessage(close);
    EXPECT_RAISES(ErrCode::Quit, Act());
  }
}

TEST(Windows, QuitBehindOtherMessagesRaisesAfterThemAndBeforeTheFrame) {
  ScopedFakeClock fake;
  Runtime rt;
  const auto dbg = State().dbgWnd->window;
  ListBox& box = *State().dbgWnd->listBox;
  // The messages queued in order are a resize, the quit, and a second resize.
  QueueMessage(SizeOf(dbg, platform::SizeState::Restored, 300, 200));
  Exit();
  QueueMessage(SizeOf(dbg, platform::SizeState::Restored, 320, 240));
  EXPECT_RAISES(ErrCode::Quit, Act());
  EXPECT_EQ(box.Width(), 300);  // the message before the quit was dispatched
  // No pacing sleep was recorded, so the frame stopped at the quit.
  EXPECT_TRUE(fake.clock.sleeps.empty());  // nothing else of the frame ran
  Act();                        // the one behind it stayed queued
  EXPECT_EQ(box.Width(), 320);
}

TEST(Windows, DebugListBoxFollowsRestoredAndMaximisedSizesOnly) {
  Runtime rt;
  const auto dbg = State().dbgWnd->window;
  ListBox& box = *State().dbgWnd->listBox;
  QueueMessage(SizeOf(dbg, platform::SizeState::Maximized, 640, 480));
  Act();
  EXPECT_EQ(box.Width(), 640);
  EXPECT_EQ(box.Height(), 480);
  // A minimised size of 0 by 0 is ignored, and the list box keeps its last restored or maximised
  // size.
  QueueMessage(SizeOf(dbg, platform::SizeState::Minimized, 0, 0));
  Act();
  EXPECT_EQ(box.Width(), 640);
  EXPECT_EQ(box.Height(), 480);
}

TEST(Windows, ReleaseModeHasNoDebugWindow) {
  Runtime::Options o;
  o.release = true;
  Runtime rt(o);
  // Release mode opens only the main window.
  EXPECT_EQ(State().dbgWnd, nullptr);
  EXPECT_NE(MainWindow(), 0u);
}

}  // namespace
}  // namespace quarlo::test
