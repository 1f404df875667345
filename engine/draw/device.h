// The graphics device on the main window.
#pragma once

namespace quarlo {

void InitDraw();  // raises 3005 or 3006
void FreeDraw();  // releases whatever InitDraw made, in any state of completion

}  // namespace quarlo
