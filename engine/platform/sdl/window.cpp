#include <SDL.h>

#include <strings.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/fp.h"
#include "quarlo/utf8.h"
#include "platform/window.h"

namespace quarlo::platform {
namespace {

// The outer rectangle each window had when we last looked, so that a size change can be
// traced back to the edge the user dragged, and our own adjustments are not taken for one.
std::map<WindowId, Rect> knownRects;

// Beyond any window the platform makes: what a pixel rectangle is clamped to.
constexpr int64_t kMaxSide = 16384;

int ToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -kMaxSide, kMaxSide)); }

SDL_Window* Find(WindowId id) { return id ? SDL_GetWindowFromID(id) : nullptr; }

Rect OuterOf(SDL_Window* w);

// A window that moved keeps the size we know of it: a size SDL has already taken in while
// it waited for something else must still reach the window procedure as a resize.
void MoveKnown(WindowId id, SDL_Window* w) {
  Rect now = OuterOf(w);
  Rect& known = knownRects[id];
  known = {now.left, now.top, now.left + (known.right - known.left),
           now.top + (known.bottom - known.top)};
}

FrameMetrics MetricsOf(SDL_Window* w) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!w || SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0) return {0, 0};
  int64_t frame = std::max(left, 0);
  return {std::max<int64_t>(top - frame, 0), frame};
}

Rect OuterOf(SDL_Window* w) {
  int x = 0, y = 0, cw = 0, ch = 0;
  SDL_GetWindowPosition(w, &x, &y);
  SDL_GetWindowSize(w, &cw, &ch);
  FrameMetrics m = MetricsOf(w);
  return {x - m.frame, y - m.caption - m.frame, x + cw + m.frame, y + ch + m.frame};
}

void SetIcon(SDL_Window* w, const IconSet* icon) {
  if (!icon || icon->count <= 0 || !icon->images) return;
  const IconImage* best = &icon->images[0];
  for (int64_t i = 1; i < icon->count; ++i) {
    if (icon->images[i].width > best->width) best = &icon->images[i];
  }
  if (!best->rgba || best->width <= 0 || best->height <= 0) return;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(best->rgba), static_cast<int>(best->width),
      static_cast<int>(best->height), 32, static_cast<int>(best->width * 4),
      SDL_PIXELFORMAT_RGBA32);
  if (!s) return;
  SDL_SetWindowIcon(w, s);
  SDL_FreeSurface(s);
}

// The first size of the main window, before it is fitted to 16:9: three quarters of the
// usable desktop, kept within its height.
int64_t DefaultClientWidth() {
  SDL_Rect area{0, 0, 1280, 720};
  if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) {
    area = {0, 0, 1280, 720};
  }
  int64_t w = int64_t{area.w} * 3 / 4;
  int64_t hCap = int64_t{area.h} * 3 / 4;
  if (w * kWideH / kWideW > hCap) w = hCap * kWideW / kWideH;
  return std::max<int64_t>(w, 160);
}

WindowId Create(const std::u16string& title, int64_t w, int64_t h, Uint32 flags = 0) {
  std::string utf8 = ToUtf8(title);
  SDL_Window* win = SDL_CreateWindow(utf8.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                     SDL_WINDOWPOS_UNDEFINED, static_cast<int>(w),
                                     static_cast<int>(h),
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | flags);
  if (!win) return 0;
  WindowId id = SDL_GetWindowID(win);
  knownRects[id] = OuterOf(win);
  return id;
}

// A user's resize, seen after the fact: the sides that moved tell the edge or corner.
SizingEdge EdgeOf(const Rect& before, const Rect& after) {
  bool l = after.left != before.left, r = after.right != before.right;
  bool t = after.top != before.top, b = after.bottom != before.bottom;
  bool horizontal = l || r, vertical = t || b;
  if (horizontal && vertical) {
    if (t) return l ? SizingEdge::TopLeft : SizingEdge::TopRight;
    return l ? SizingEdge::BottomLeft : SizingEdge::BottomRight;
  }
  if (horizontal) return l ? SizingEdge::Left : SizingEdge::Right;
  return t ? SizingEdge::Top : SizingEdge::Bottom;
}

void Translate(const SDL_Event& e, std::deque<Message>& out) {
  if (e.type == SDL_QUIT) {
    // An interrupt from the terminal closes the game like its window's close box.
    Message m;
    m.kind = MsgKind::Close;
    // The main window is the first one made, so it has the smallest id.
    m.window = knownRects.empty() ? 0 : knownRects.begin()->first;
    out.push_back(m);
    return;
  }
  // Input and the rest are read from SDL's own state; the window procedure would pass
  // them by anyway, so they are not queued (the frame step then allocates nothing).
  if (e.type != SDL_WINDOWEVENT) return;
  Message m;
  m.window = e.window.windowID;
  SDL_Window* w = Find(m.window);
  switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      m.kind = MsgKind::Close;
      out.push_back(m);
      return;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      if (!w) return;
      Rect now = OuterOf(w);
      Rect& known = knownRects[m.window];
      bool userSized = !(now == known) && !(SDL_GetWindowFlags(w) & SDL_WINDOW_MAXIMIZED) &&
                       (now.right - now.left != known.right - known.left ||
                        now.bottom - now.top != known.bottom - known.top);
      if (userSized) {
        Message s = m;
        s.kind = MsgKind::Sizing;
        s.edge = EdgeOf(known, now);
        s.rect = now;
        out.push_back(s);
      }
      known = now;
      m.kind = MsgKind::Size;
      m.state = (SDL_GetWindowFlags(w) & SDL_WINDOW_MAXIMIZED) ? SizeState::Maximized
                                                               : SizeState::Restored;
      m.width = e.window.data1;
      m.height = e.window.data2;
      out.push_back(m);
      return;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
      if (!w) return;
      m.kind = MsgKind::Size;
      m.state = e.window.event == SDL_WINDOWEVENT_MINIMIZED   ? SizeState::Minimized
                : e.window.event == SDL_WINDOWEVENT_MAXIMIZED ? SizeState::Maximized
                                                              : SizeState::Restored;
      int cw = 0, ch = 0;
      SDL_GetWindowSize(w, &cw, &ch);
      m.width = cw;
      m.height = ch;
      knownRects[m.window] = OuterOf(w);
      out.push_back(m);
      return;
    }
    case SDL_WINDOWEVENT_EXPOSED:
      m.kind = MsgKind::Paint;
      out.push_back(m);
      return;
    case SDL_WINDOWEVENT_MOVED:
      if (w) MoveKnown(m.window, w);
      return;
    default:
      return;
  }
}

// Whether SDL_VIDEODRIVER (a name or a comma-separated list of names) asks for the driver.
bool AskedFor(std::string_view driver) {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  std::string_view asked = hint ? hint : "";
  while (!asked.empty()) {
    const size_t comma = asked.find(',');
    const std::string name(asked.substr(0, comma));
    if (name.size() == driver.size() && strncasecmp(name.c_str(), driver.data(), name.size()) == 0)
      return true;
    asked = comma == std::string_view::npos ? std::string_view() : asked.substr(comma + 1);
  }
  return false;
}

}  // namespace

bool StartVideo() {
  FpDefaultScope fp;
  // The game is played with its window in front; the desktop's compositor stays on.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    NoteFailure(std::string(SDL_GetError()));
    return false;
  }
  // When no desktop answers (no DISPLAY or WAYLAND_DISPLAY, or the connection failed), SDL
  // falls back to a driver that draws into memory: the program would run with no window
  // anybody sees. Only a run that asks for such a driver gets it.
  const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && !AskedFor(driver)) {
    NoteFailure("no display was found (SDL fell back to its " + std::string(driver) +
                " video driver; a desktop must be reachable through DISPLAY or WAYLAND_DISPLAY)");
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  return true;
}

void StopVideo() {
  FpDefaultScope fp;
  for (auto& [id, rect] : knownRects) {
    if (SDL_Window* w = Find(id)) SDL_DestroyWindow(w);
  }
  knownRects.clear();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  SDL_Quit();
}

WindowId CreateMainWindow(const std::u16string& title, const IconSet* icon) {
  FpDefaultScope fp;
  int64_t w = DefaultClientWidth();
  // The graphics device draws through OpenGL 3.3 core into targets of its own, so the
  // window's surface needs no depth and no multisampling.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  WindowId id = Create(title, w, w * 9 / 16, SDL_WINDOW_OPENGL);
  // Without OpenGL the window still opens; the graphics start-up then reports it, with
  // SDL's reason noted here.
  if (!id) {
    NoteFailure(std::string("no OpenGL window: ") + SDL_GetError());
    id = Create(title, w, w * 9 / 16);
    if (!id) NoteFailure(std::string(SDL_GetError()));
  }
  if (SDL_Window* win = Find(id)) SetIcon(win, icon);
  return id;
}

WindowId CreateToolWindow(const std::u16string& title, int64_t outerW, int64_t outerH) {
  FpDefaultScope fp;
  WindowId id = Create(title, outerW, outerH);
  if (SDL_Window* w = Find(id)) {
    // The size asked for is the outer one; the frame is known only once the window exists.
    FrameMetrics m = MetricsOf(w);
    SDL_SetWindowSize(w, static_cast<int>(std::max<int64_t>(outerW - 2 * m.frame, 1)),
                      static_cast<int>(std::max<int64_t>(outerH - m.caption - 2 * m.frame, 1)));
    knownRects[id] = OuterOf(w);
  }
  return id;
}

void ShowWindow(WindowId window) {
  FpDefaultScope fp;
  if (SDL_Window* w = Find(window)) {
    SDL_ShowWindow(w);
    MoveKnown(window, w);
  }
}

int64_t ClientWidth(WindowId window) {
  FpDefaultScope fp;
  int w = 0;
  if (SDL_Window* win = Find(window)) SDL_GetWindowSize(win, &w, nullptr);
  return w;
}

int64_t ClientHeight(WindowId window) {
  FpDefaultScope fp;
  int h = 0;
  if (SDL_Window* win = Find(window)) SDL_GetWindowSize(win, nullptr, &h);
  return h;
}

FrameMetrics Metrics(WindowId window) {
  FpDefaultScope fp;
  return MetricsOf(Find(window));
}

Rect OuterRect(WindowId window) {
  FpDefaultScope fp;
  SDL_Window* w = Find(window);
  return w ? OuterOf(w) : Rect{};
}

void SetOuterRect(WindowId window, const Rect& rect) {
  FpDefaultScope fp;
  SDL_Window* w = Find(window);
  if (!w) return;
  FrameMetrics m = MetricsOf(w);
  int64_t cw = std::max<int64_t>(rect.right - rect.left - 2 * m.frame, 1);
  int64_t ch = std::max<int64_t>(rect.bottom - rect.top - m.caption - 2 * m.frame, 1);
  Rect before = OuterOf(w);
  if (rect.left != before.left || rect.top != before.top) {
    SDL_SetWindowPosition(w, static_cast<int>(rect.left + m.frame),
                          static_cast<int>(rect.top + m.caption + m.frame));
  }
  SDL_SetWindowSize(w, static_cast<int>(cw), static_cast<int>(ch));
  // What we asked for is what the next size event will report: not a user's resize.
  knownRects[window] = rect;
}

void PollMessages(std::deque<Message>& out) {
  FpDefaultScope fp;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Translate(e, out);
}

}  // namespace quarlo::platform

namespace quarlo::platform {
void PutPixels(WindowId window, int64_t x, int64_t y, const uint32_t* pixels, int64_t width,
               int64_t height, int64_t stride) {
  if (width <= 0 || height <= 0) return;
  FpDefaultScope fp;
  SDL_Window* w = Find(window);
  if (!w) return;
  // A texture-backed window surface would bring a GL context of its own that steals the
  // current one from the game's device; such a window is painted in software only.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* target = SDL_GetWindowSurface(w);
  if (!target) return;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(pixels), ToInt(width), ToInt(height), 32,
      static_cast<int>(stride * 4), SDL_PIXELFORMAT_ARGB8888);
  if (!source) return;
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  SDL_Rect at{ToInt(x), ToInt(y), ToInt(width), ToInt(height)};
  SDL_BlitSurface(source, nullptr, target, &at);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurface(w);
}

void DisableTextInput() {
  FpDefaultScope fp;
  SDL_StopTextInput();
}
}  // namespace quarlo::platform
