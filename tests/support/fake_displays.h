// Displays under a test's control, for the tests that start the graphics.
#pragma once

#include <utility>
#include <vector>

#include "platform/displays.h"

namespace quarlo::test {

// Displays of the test's modes that nobody sees, as on a machine without a screen.
class FakeDisplays final : public platform::Displays {
 public:
  std::vector<platform::gpu::DisplayMode> modes;
  bool Modes(platform::WindowId window, std::vector<platform::gpu::DisplayMode>& out) override {
    out = modes;
    return window != 0;
  }
  bool Seen(platform::WindowId) override { return false; }
};

// Puts FakeDisplays of the given modes in place for the life of the object.
class ScopedFakeDisplays {
 public:
  explicit ScopedFakeDisplays(std::vector<platform::gpu::DisplayMode> modes) {
    displays.modes = std::move(modes);
    platform::SetDisplays(&displays);
  }
  ~ScopedFakeDisplays() { platform::SetDisplays(nullptr); }
  ScopedFakeDisplays(const ScopedFakeDisplays&) = delete;
  ScopedFakeDisplays& operator=(const ScopedFakeDisplays&) = delete;
  FakeDisplays displays;
};

}  // namespace quarlo::test
