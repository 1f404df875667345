// The displays a window may show on: their modes, and whether anyone looks at them. The
// graphics device asks only this interface, so tests and tools can give the modes they want.
#pragma once

#include <vector>

#include "platform/gpu.h"
#include "platform/window.h"

namespace quarlo::platform {

class Displays {
 public:
  virtual ~Displays() = default;
  // The modes of the display that shows the window, in format Rgba8; false when the display
  // cannot be asked.
  virtual bool Modes(WindowId window, std::vector<gpu::DisplayMode>& modes) = 0;
  // Whether a person can see the window: what nobody sees need not be copied into it.
  virtual bool Seen(WindowId window) = 0;
};

Displays& GetDisplays();
// Tests put their own displays in place; null restores the system's.
void SetDisplays(Displays* displays);

}  // namespace quarlo::platform
