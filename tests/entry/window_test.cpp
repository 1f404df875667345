// The real program in a real window, on a private X server: its title, its 16:9 client
// area through a resize, the title screen drawn in it, Space starting the stage, and a clean
// end when the window is closed.
#include <gtest/gtest.h>

#include <set>

#include "xserver.h"
// clang-format off
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

namespace {

using namespace xtest;

bool Is16To9(int w, int h) { return w > 0 && h == static_cast<int>(w * 900.0 / 1600.0); }

// The colour of one pixel of the window.
unsigned long PixelAt(Display* d, Window w, int x, int y) {
  XImage* image = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return p;
}

// How many different colours a grid over the client area shows: one for an empty window,
// many once the title screen is drawn.
size_t Colours(Display* d, Window w, int width, int height) {
  XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return 0;
  std::set<unsigned long> seen;
  for (int y = 0; y < height; y += 7) {
    for (int x = 0; x < width; x += 7) seen.insert(XGetPixel(image, x, y) & 0xFFFFFF);
  }
  XDestroyImage(image);
  return seen.size();
}

// Waits until the program has shown count frames since the server did all that this
// connection asked of it so far. A mark painted in the window's corner is gone once a frame
// covers it; the next mark is painted only then, so each frame counted is a later one.
bool FramesShown(Display* d, Window w, int count) {
  const unsigned long mark = 0x5A3C1E;
  auto covered = [&] {
    XImage* image = XGetImage(d, w, 0, 0, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;  // the window is gone
    const bool gone = (XGetPixel(image, 0, 0) & 0xFFFFFF) != mark;
    XDestroyImage(image);
    return gone;
  };
  GC gc = XCreateGC(d, w, 0, nullptr);
  XSetForeground(d, gc, mark);
  bool shown = true;
  for (int frame = 0; frame < count && shown; ++frame) {
    XFillRectangle(d, w, gc, 0, 0, 1, 1);
    XSync(d, False);
    shown = WaitFor(covered);
  }
  XFreeGC(d, gc);
  return shown;
}

TEST(Window, TitleAt16To9ThroughAResizeThenSpaceStartsTheStageAndClosingEnds) {
  if (!HaveXvfb()) GTEST_SKIP() << "no Xvfb";
  XServer server;
  Display* d = server.Connect();
  ASSERT_NE(d, nullptr) << "the X server does not answer";

  Child game(Spawn({VARNO_PROGRAM}, {"DISPLAY=" + server.display(), "SDL_VIDEODRIVER=x11",
                                     "SDL_AUDIODRIVER=dummy"}));
  ASSERT_GT(game.pid(), 0);
  auto reaped = [&] { return game.Exited(); };

  Window w = 0;
  ASSERT_TRUE(WaitFor([&] { return reaped() || (w = FindWindow(d, "Varno var 0.2")) != 0; }))
      << "no window titled \"Varno var 0.2\"";
  ASSERT_FALSE(game.Exited()) << "the program ended early with status " << game.status();
  int width = 0, height = 0;
  ASSERT_TRUE(WaitFor([&] {
    ClientSize(d, w, width, height);
    return Is16To9(width, height);
  })) << width << " by " << height;

  EXPECT_TRUE(WaitFor([&] { return Colours(d, w, width, height) > 16; }))
      << "the window shows no title screen";

  // Drag the right edge: the program answers with a height that fits the new width.
  // A resize that lands while the window is still being mapped is undone by the mapping,
  // so it is asked again until the window has taken the new width.
  const int wider = width + 200;
  const int taller = height;
  int asked = 0;
  EXPECT_TRUE(WaitFor([&] {
    ClientSize(d, w, width, height);
    if (width != wider && asked++ % 25 == 0) {
      XResizeWindow(d, w, static_cast<unsigned>(wider), static_cast<unsigned>(taller));
      XFlush(d);
    }
    return width == wider && Is16To9(width, height);
  })) << width << " by " << height;
  EXPECT_FALSE(reaped());

  // The title's corner is black; letting go of Space starts the stage, whose sky is not.
  EXPECT_EQ(PixelAt(d, w, 8, 8), 0u);
  ASSERT_TRUE(Focus(d, w)) << "the window did not take the focus";
  const KeyCode space = XKeysymToKeycode(d, XK_space);
  // Space is held until the game has read its keys with it down. A frame on its way when
  // Space went down may be shown after it, and the one after that may have read the keys
  // before; the third read them after, and the fourth is shown after that reading.
  XTestFakeKeyEvent(d, space, True, CurrentTime);
  ASSERT_TRUE(FramesShown(d, w, 4)) << "the game stopped showing frames";
  XTestFakeKeyEvent(d, space, False, CurrentTime);
  XFlush(d);
  EXPECT_TRUE(WaitFor([&] { return PixelAt(d, w, 8, 8) != 0; })) << "the stage did not start";

  AskToClose(d, w);
  ASSERT_TRUE(WaitFor(reaped)) << "the program did not end after its window was closed";
  EXPECT_TRUE(WIFEXITED(game.status()));
  EXPECT_EQ(WEXITSTATUS(game.status()), 0);
  XCloseDisplay(d);
}

}  // namespace
