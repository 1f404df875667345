// The main window, the debug window and their window procedure: the 16:9 rules, the
// close path and the thread's message queue.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace quarlo {

// Init's window steps: the window class, the main window (3006 when it cannot be made),
// its 16:9 fit, and in debug mode the debug window with its list box.
void CreateWindows();
// Releases what CreateWindows made; the platform closes the windows themselves.
void DestroyWindows();

// The window procedure of both windows.
void WndProc(platform::Message& msg);

// Posts the quit message at the end of the queue.
void PostQuit();
// Act's message pump: dispatches every waiting message; the quit message raises 500 and
// leaves the messages behind it queued.
void PumpMessages();
// Queues a message as if the platform had delivered it (tests drive the pump this way).
void QueueMessage(const platform::Message& msg);
// Drops every queued message.
void ClearMessages();

// The client height that keeps a client width at 16:9: trunc(w * 900 / 1600), the drawing
// space's shape.
int64_t FitHeight(int64_t clientWidth);
// Adjusts a proposed outer rectangle in place so that its client area stays 16:9.
void ApplySizingRule(platform::SizingEdge edge, platform::Rect& rect,
                     const platform::FrameMetrics& metrics);

}  // namespace quarlo
