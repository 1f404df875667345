#include "lifecycle/window.h"

#include <cmath>
#include <deque>
#include <new>

#include "platform/failure.h"
#include "system/debug_window.h"
#include "system/runtime.h"
#include "system/state.h"

namespace quarlo {
namespace {

using platform::Message;
using platform::MsgKind;

// The drawing space, whose shape the client area keeps.
constexpr double kW = static_cast<double>(platform::kSpaceW);
constexpr double kH = static_cast<double>(platform::kSpaceH);
using platform::Rect;
using platform::SizingEdge;

std::deque<Message> queue;

void SendToMain(MsgKind kind) {
  Message m;
  m.kind = kind;
  m.window = State().mainWnd;
  WndProc(m);
}

}  // namespace

int64_t FitHeight(int64_t clientWidth) {
  return static_cast<int64_t>(static_cast<double>(clientWidth) * kH / kW);
}

void ApplySizingRule(SizingEdge edge, Rect& r, const platform::FrameMetrics& m) {
  const double c = static_cast<double>(m.caption), f2 = 2.0 * static_cast<double>(m.frame);
  const double wc = static_cast<double>(r.right - r.left) - f2;
  const double hc = static_cast<double>(r.bottom - r.top) - c - f2;
  auto fromWidthBottom = [&] {
    r.bottom = static_cast<int64_t>(wc * kH / kW + static_cast<double>(r.top) + c + f2);
  };
  auto fromHeightRight = [&] {
    r.right = static_cast<int64_t>(hc * kW / kH + static_cast<double>(r.left) + f2);
  };
  auto fromHeightLeft = [&] {
    r.left = static_cast<int64_t>(static_cast<double>(r.right) - hc * kW / kH - f2);
  };
  auto fromWidthTop = [&] {
    r.top = static_cast<int64_t>(static_cast<double>(r.bottom) - wc * kH / kW - c - f2);
  };
  // A client of 0 by 0 has no shape; it counts as not narrow, without computing 0/0.
  const bool narrow = !(wc == 0.0 && hc == 0.0) && std::isgreater(platform::kWide, wc / hc);
  switch (edge) {
    case SizingEdge::Left:
    case SizingEdge::Right: fromWidthBottom(); break;
    case SizingEdge::Top:
    case SizingEdge::Bottom: fromHeightRight(); break;
    case SizingEdge::TopLeft: narrow ? fromHeightLeft() : fromWidthTop(); break;
    case SizingEdge::TopRight: narrow ? fromHeightRight() : fromWidthTop(); break;
    case SizingEdge::BottomLeft: narrow ? fromHeightLeft() : fromWidthBottom(); break;
    case SizingEdge::BottomRight: narrow ? fromHeightRight() : fromWidthBottom(); break;
  }
}

void CreateWindows() {
  Runtime& rt = State();
  // The window class: the platform's video and event services.
  rt.videoStarted = platform::StartVideo();
  rt.mainWnd = rt.videoStarted
                   ? platform::CreateMainWindow(rt.title,
                                                static_cast<const IconSet*>(rt.icon))
                   : 0;
  if (!rt.mainWnd) {
    ThrowExplained(ErrCode::InitFail, u"リソース不足です。", "the main window could not be made",
                   platform::TakeFailure());
  }

  // Fit the client area to 16:9 at the width the platform gave it, keeping the position.
  platform::FrameMetrics m = platform::Metrics(rt.mainWnd);
  Rect r = platform::OuterRect(rt.mainWnd);
  int64_t w = platform::ClientWidth(rt.mainWnd);
  r.right = r.left + w + 2 * m.frame;
  r.bottom = r.top + FitHeight(w) + m.caption + 2 * m.frame;
  platform::SetOuterRect(rt.mainWnd, r);
  platform::ShowWindow(rt.mainWnd);

  if (!ReleaseMode()) OpenDbgWindow();
}

void DestroyWindows() {
  Runtime& rt = State();
  if (rt.videoStarted) platform::StopVideo();
  rt.videoStarted = false;
  rt.mainWnd = 0;
  ClearMessages();
}

void WndProc(Message& msg) {
  Runtime& rt = State();
  const bool isMain = msg.window != 0 && msg.window == rt.mainWnd;
  if (isMain) {
    switch (msg.kind) {
      case MsgKind::Destroy: PostQuit(); return;
      // The window itself stays; only the quit message is queued.
      case MsgKind::Close: SendToMain(MsgKind::Destroy); return;
      case MsgKind::Sizing: ApplySizingRule(msg.edge, msg.rect, platform::Metrics(msg.window)); return;
      default: return;
    }
  }
  if (IsDbgWindow(msg.window)) {
    // Closing the debug window closes the program, as closing the main one does.
    if (msg.kind == MsgKind::Close) {
      SendToMain(MsgKind::Destroy);
    } else {
      DbgWindowMessage(msg);
    }
  }
}

void PostQuit() {
  Message m;
  m.kind = MsgKind::Quit;
  queue.push_back(m);
}

void QueueMessage(const Message& msg) { queue.push_back(msg); }

void ClearMessages() { queue.clear(); }

void PumpMessages() {
  if (State().videoStarted) platform::PollMessages(queue);
  while (!queue.empty()) {
    Message m = queue.front();
    queue.pop_front();
    if (m.kind == MsgKind::Quit) ThrowErr(ErrCode::Quit);
    const Rect proposed = m.rect;
    WndProc(m);
    // The window takes the rectangle its procedure settled on.
    if (m.kind == MsgKind::Sizing && !(m.rect == proposed)) platform::SetOuterRect(m.window, m.rect);
  }
  // As a desktop paints once its queue is empty: the log lines of a whole frame in one go.
  PaintDbgWindow();
}

}  // namespace quarlo
