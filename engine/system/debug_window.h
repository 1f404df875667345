// The debug window (debug mode): a tool window beside the main one whose list box shows
// the debug log's last lines as they are written.
#pragma once

#include "platform/window.h"

namespace quarlo {

// The window's record, made before the log's first line so that lines written before the
// window exists find it (and no list box yet).
void StartDbgWindow();
// Makes the window and its list box, and shows it; without a window the log keeps its file.
void OpenDbgWindow();
// Whether a message is the debug window's.
bool IsDbgWindow(platform::WindowId window);
// A size or paint message of the debug window: the list box follows the client area, or
// paints itself again.
void DbgWindowMessage(const platform::Message& msg);
// Paints the lines added since the last paint, once the message queue is empty.
void PaintDbgWindow();
// Drops the list box and the record; the platform closes the window with the others.
void StopDbgWindow();

}  // namespace quarlo
