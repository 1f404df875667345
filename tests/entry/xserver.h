// A private X server for the tests that need a real display, and the few X queries they
// share. Include after gtest: the X headers define macros (None) that gtest uses as names.
#pragma once

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace xtest {

using namespace std::chrono_literals;

// How long a test waits for what it needs before it gives up. A busy machine can be slow by
// tens of seconds; only a hang takes this long, and a test that meets one still ends well
// within the time ctest allows it.
constexpr std::chrono::seconds kHang = 90s;

// Waits for a condition, polling, until it holds or only a hang could explain the wait.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit = kHang) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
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
    Start();
    IgnoreErrors();
  }
  ~XServer() { Stop(); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // A connection to the server, or null when the server did not start.
  Display* Connect() { return display_.empty() ? nullptr : XOpenDisplay(display_.c_str()); }
  const std::string& display() const { return display_; }

  // A window that went away while the test looked at it is an answer, not a reason for
  // Xlib to end the test process.
  static void IgnoreErrors() {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }

 private:
  // Starts the server and waits until it takes connections, which it says by writing its
  // display number to a pipe: the number, then a newline, in two writes. The pipe is read
  // until the newline has come. A server whose newline finds the pipe closed gives up and
  // ends, and another test's server may then take its number: a connection made by that
  // number would reach the wrong server and break when that one ends.
  void Start() {
    display_.clear();
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Nothing of ctest's is handed on: a server left behind must not hold its output open.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24",
                  "-nolisten", "tcp"},
                 {}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string said;
    const auto end = std::chrono::steady_clock::now() + kHang;
    while (pid_ > 0 && said.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fds[0], POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char buf[32];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      // The end of the pipe without a newline: the server ended before it took connections.
      if (n <= 0) break;
      said.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    const size_t newline = said.find('\n');
    if (newline != std::string::npos && newline > 0) display_ = ":" + said.substr(0, newline);
  }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

  pid_t pid_ = -1;
  std::string display_;
};

inline std::string TitleOf(Display* d, Window w) {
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

inline Window FindWindow(Display* d, const std::string& title) {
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

inline void ClientSize(Display* d, Window w, int& width, int& height) {
  XWindowAttributes a{};
  XGetWindowAttributes(d, w, &a);
  width = a.width;
  height = a.height;
}

// A spawned program that is ended, if it still runs, when the test leaves its scope: a test
// that fails half-way must not leave it behind holding ctest's output.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t pid() const { return pid_; }
  // True once the program has ended; its wait status is then in status().
  bool Exited() {
    if (!exited_ && pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return exited_;
  }
  int status() const { return status_; }

 private:
  pid_t pid_;
  bool exited_ = false;
  int status_ = 0;
};

// Gives a window the keyboard focus, as a click would where no window manager hands it out.
// A window takes the focus only once it is shown, so this waits for that, doing meanwhile
// what the window's program needs to get there; true once the server says the window has it.
inline bool Focus(Display* d, Window w, const std::function<void()>& meanwhile = {}) {
  return WaitFor([&] {
    if (meanwhile) meanwhile();
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return false;
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return focus == w;
  });
}

// Asks a window to close as its close button does.
inline void AskToClose(Display* d, Window w) {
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
}

inline bool HaveXvfb() { return system("command -v Xvfb >/dev/null 2>&1") == 0; }

}  // namespace xtest
