// Windows and their messages. The runtime's window procedure sees the same few messages
// whatever the desktop: close, destroy, sizing (a proposed outer rectangle it may adjust
// in place), size, paint (the window was uncovered and shows nothing of its own until
// redrawn), and everything else. This layer turns SDL's events into them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "quarlo/abi.h"

namespace quarlo::platform {

using WindowId = uint32_t;  // 0: no window

// The picture is 16:9: the window's client area, the display mode chosen and the camera.
inline constexpr int64_t kWideW = 16, kWideH = 9;
// 16/9 as the nearest double, written out so no rounding mode can change it.
inline constexpr double kWide = 0x1.c71c71c71c71cp+0;
static_assert(kWide == static_cast<double>(kWideW) / static_cast<double>(kWideH));

// The drawing space programs draw in, whatever the window's size: 1600 by 900 logical
// units, y downward. The shaders take its half-size from here too (tools/effect).
inline constexpr int64_t kSpaceW = 1600, kSpaceH = 900;
inline constexpr double kHalfSpaceW = kSpaceW / 2.0, kHalfSpaceH = kSpaceH / 2.0;
static_assert(kSpaceW * kWideH == kSpaceH * kWideW);

struct Rect {
  int64_t left, top, right, bottom;
  bool operator==(const Rect&) const = default;
};

// The frame around a client area: C, the caption height, and F, the sizing-frame
// thickness on every side.
struct FrameMetrics {
  int64_t caption;
  int64_t frame;
};

// Which edge or corner the user drags.
enum class SizingEdge { Left = 1, Right, Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight };

enum class SizeState { Restored, Minimized, Maximized };

enum class MsgKind { Quit, Close, Destroy, Sizing, Size, Paint, Other };

struct Message {
  MsgKind kind = MsgKind::Other;
  WindowId window = 0;
  SizingEdge edge = SizingEdge::Right;  // Sizing
  Rect rect{};                          // Sizing: the proposed outer rectangle
  SizeState state = SizeState::Restored;  // Size
  int64_t width = 0, height = 0;        // Size: the new client size
};

// Starts and stops the video subsystem. Stopping destroys every window still open.
bool StartVideo();
void StopVideo();

// The main window: resizable, at a size the platform chooses, hidden until shown.
WindowId CreateMainWindow(const std::u16string& title, const IconSet* icon);
// A plain resizable window with the given outer size, hidden until shown.
WindowId CreateToolWindow(const std::u16string& title, int64_t outerW, int64_t outerH);
void ShowWindow(WindowId window);

int64_t ClientWidth(WindowId window);
int64_t ClientHeight(WindowId window);
FrameMetrics Metrics(WindowId window);
Rect OuterRect(WindowId window);
// Moves and resizes the window to the outer rectangle.
void SetOuterRect(WindowId window, const Rect& rect);

// Appends the messages of every window that arrived since the last call.
void PollMessages(std::deque<Message>& out);

// Puts pixels (0xAARRGGBB, rows top first, `stride` pixels apart) into a window's client
// area at (x, y) and shows them: for windows painted by the processor, not the device.
void PutPixels(WindowId window, int64_t x, int64_t y, const uint32_t* pixels, int64_t width,
               int64_t height, int64_t stride);

}  // namespace quarlo::platform

namespace quarlo::platform {
// Keeps the desktop's text composition (input methods) away from the game's keys.
void DisableTextInput();
}  // namespace quarlo::platform
