// The real program in a real window, on a private X server: its title, its 16:9 client
// area through a resize, the device's cleared frame in it, and a clean end when the window
// is closed.
// gtest first: the X headers define macros (None) that gtest uses as names.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Waits for a condition, polling; generous, since the machine may be busy.
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string s(*e);
    if (s.rfind("DISPLAY=", 0) != 0 && s.rfind("SDL_VIDEODRIVER=", 0) != 0) env.push_back(s);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> argv, envp;
  for (auto& a : const_cast<std::vector<std::string>&>(args)) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

class XServer {
 public:
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24",
                  "-nolisten", "tcp"},
                 {}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buf[32] = {};
    ssize_t n = pid_ > 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
    close(fds[0]);
    if (n > 0) display_ = ":" + std::string(buf, strcspn(buf, "\n"));
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

std::string TitleOf(Display* d, Window w) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(d, w, netName, 0, 256, False, utf8, &type, &format, &count, &after,
                         &data) == Success && data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return title;
}

Window FindWindow(Display* d, const std::string& title) {
  Window root = DefaultRootWindow(d), parent, *children = nullptr;
  unsigned int n = 0;
  Window found = 0;
  if (XQueryTree(d, root, &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n && !found; ++i) {
      if (TitleOf(d, children[i]) == title) found = children[i];
    }
    if (children) XFree(children);
  }
  return found;
}

void ClientSize(Display* d, Window w, int& width, int& height) {
  XWindowAttributes a{};
  XGetWindowAttributes(d, w, &a);
  width = a.width;
  height = a.height;
}

bool Is16To9(int w, int h) { return w > 0 && h == static_cast<int>(w * 900.0 / 1600.0); }

// Whether every pixel of a grid over the client area is black: what a frame cleared by the
// graphics device shows.
bool ShowsBlack(Display* d, Window w, int width, int height) {
  XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return false;
  bool black = true;
  for (int y = 0; y < height && black; y += 7) {
    for (int x = 0; x < width && black; x += 7) black = (XGetPixel(image, x, y) & 0xFFFFFF) == 0;
  }
  XDestroyImage(image);
  return black;
}

// A window that disappears under the test must fail the test, not end the process and
// leave the program and the server behind.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

TEST(Window, OpensAt16To9KeepsItThroughAResizeAndClosesCleanly) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
  XServer server;
  ASSERT_FALSE(server.display().empty());
  Display* d = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (d = XOpenDisplay(server.display().c_str())) != nullptr; }));

  XSetErrorHandler(IgnoreXErrors);

  pid_t game = Spawn({VARNO_PROGRAM}, {"DISPLAY=" + server.display(), "SDL_VIDEODRIVER=x11"});
  ASSERT_GT(game, 0);
  int status = 0;
  bool exited = false;
  auto reaped = [&] {
    if (!exited && waitpid(game, &status, WNOHANG) == game) exited = true;
    return exited;
  };
  struct EndGame {
    std::function<bool()> reaped;
    pid_t pid;
    ~EndGame() {
      if (!reaped()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } endGame{reaped, game};

  Window w = 0;
  ASSERT_TRUE(WaitFor([&] { return reaped() || (w = FindWindow(d, "Varno var 0.2")) != 0; }))
      << "no window titled \"Varno var 0.2\"";
  ASSERT_FALSE(exited) << "the program ended early with status " << status;
  int width = 0, height = 0;
  ASSERT_TRUE(WaitFor([&] {
    ClientSize(d, w, width, height);
    return Is16To9(width, height);
  })) << width << " by " << height;
  EXPECT_TRUE(WaitFor([&] { return ShowsBlack(d, w, width, height); }))
      << "the window does not show the cleared frame";

  // Drag the right edge: the program answers with a height that fits the new width.
  const int wider = width + 200;
  XResizeWindow(d, w, static_cast<unsigned>(wider), static_cast<unsigned>(height));
  XFlush(d);
  EXPECT_TRUE(WaitFor([&] {
    ClientSize(d, w, width, height);
    return width == wider && Is16To9(width, height);
  })) << width << " by " << height;
  EXPECT_FALSE(reaped());
  EXPECT_TRUE(WaitFor([&] { return ShowsBlack(d, w, width, height); }))
      << "the window does not show the cleared frame after the resize";

  Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = protocols;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(del);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
  ASSERT_TRUE(WaitFor(reaped)) << "the program did not end after its window was closed";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  XCloseDisplay(d);
}

}  // namespace
