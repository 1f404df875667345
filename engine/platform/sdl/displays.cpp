// The system's displays, as SDL lists them.
#include <SDL.h>

#include <algorithm>

#include "platform/displays.h"
#include "platform/fp.h"

namespace quarlo::platform {
namespace {

// A display without modes of its own (the offscreen video driver reports a single mode of
// 0 by 0) is nobody's: it offers the game's own size.
constexpr gpu::DisplayMode kNobodysMode{kSpaceW, kSpaceH, 60, 1, gpu::Format::Rgba8, 0, 0};

class SdlDisplays final : public Displays {
 public:
  bool Modes(WindowId window, std::vector<gpu::DisplayMode>& modes) override {
    FpDefaultScope fp;
    modes.clear();
    bool sized = false;
    if (!List(window, &modes, sized)) return false;
    if (!sized) modes = {kNobodysMode};
    return true;
  }

  bool Seen(WindowId window) override {
    FpDefaultScope fp;
    bool sized = false;
    return List(window, nullptr, sized) && sized;
  }

 private:
  // The display's modes of 24 bits or more into modes (when given); sized: whether any
  // mode of any depth has a size.
  static bool List(WindowId window, std::vector<gpu::DisplayMode>* modes, bool& sized) {
    SDL_Window* w = window ? SDL_GetWindowFromID(window) : nullptr;
    if (!w) return false;
    const int display = SDL_GetWindowDisplayIndex(w);
    if (display < 0) return false;
    const int total = SDL_GetNumDisplayModes(display);
    if (total < 0) return false;
    for (int i = 0; i < total; ++i) {
      SDL_DisplayMode m{};
      if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
      if (m.w > 0 && m.h > 0) sized = true;
      if (!modes || SDL_BITSPERPIXEL(m.format) < 24) continue;
      modes->push_back({static_cast<uint32_t>(std::max(m.w, 0)), static_cast<uint32_t>(std::max(m.h, 0)),
                        static_cast<uint32_t>(std::max(m.refresh_rate, 0)), 1, gpu::Format::Rgba8, 0, 0});
    }
    return true;
  }
};

Displays* current = nullptr;  // null: the system's

}  // namespace

Displays& GetDisplays() {
  static SdlDisplays system;
  return current ? *current : system;
}

void SetDisplays(Displays* displays) { current = displays; }

}  // namespace quarlo::platform
