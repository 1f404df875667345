// Keys pressed on a real X display reach the pads of a runtime whose window has the focus.
#include <gtest/gtest.h>

#include "xserver.h"
// clang-format off
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

#include <cstdlib>

#include "quarlo/exports_decl.h"
#include "support/support.h"

namespace {

using namespace xtest;

TEST(Keys, KeysSentToTheWindowReachPadZero) {
  if (!HaveXvfb()) GTEST_SKIP() << "no Xvfb";
  XServer server;
  Display* d = server.Connect();
  ASSERT_NE(d, nullptr) << "the X server does not answer";
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);

  quarlo::test::Runtime::Options options;
  options.release = true;
  options.title = u"keys";
  quarlo::test::Runtime rt(options);
  Window w = 0;
  ASSERT_TRUE(WaitFor([&] {
    Act();
    return (w = FindWindow(d, "keys")) != 0;
  })) << "no window titled \"keys\"";
  ASSERT_TRUE(Focus(d, w, [] { Act(); })) << "the window did not take the focus";

  auto press = [&](KeySym key, bool down) {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), down ? True : False, CurrentTime);
    XFlush(d);
  };
  struct Case {
    KeySym key;
    int64_t button;
  };
  // Z, X and C are the buttons the game plays with; the arrows are the directions.
  for (const Case& c : {Case{XK_z, 0}, Case{XK_x, 1}, Case{XK_c, 2}, Case{XK_Left, 12},
                        Case{XK_Right, 13}, Case{XK_Up, 14}, Case{XK_Down, 15}}) {
    SCOPED_TRACE(c.button);
    // A key that never arrives ends the test: the next would wait as long again.
    press(c.key, true);
    ASSERT_TRUE(WaitFor([&] {
      Act();
      return Pad(0, c.button) > 0;
    })) << "the key did not reach the pad";
    press(c.key, false);
    ASSERT_TRUE(WaitFor([&] {
      Act();
      return Pad(0, c.button) == 0;
    })) << "letting go of the key did not reach the pad";
  }
  rt.Free();
  XCloseDisplay(d);
}

}  // namespace
