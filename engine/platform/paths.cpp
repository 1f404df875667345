#include "platform/paths.h"

#include <pwd.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>

#include "quarlo/own_path.h"

extern char** environ;

namespace quarlo::platform {
namespace {
std::string programDirOverride;
void (*viewerHook)(const std::string&) = nullptr;
}  // namespace

std::string ProgramDir() {
  if (!programDirOverride.empty()) return programDirOverride;
  const std::string path = OwnProgramPath();
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

void SetProgramDir(const std::string& dir) { programDirOverride = dir; }

std::string UserDataDir() {
  const char* xdg = getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = getenv("HOME");
  std::string base;
  if (home && home[0] == '/') {
    base = home;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
    base = pw->pw_dir;
  } else {
    return "";  // a shared folder in its place would let any user meddle with the files
  }
  return base + "/.local/share";
}

void OpenWithViewer(const std::string& path) {
  if (viewerHook) {
    viewerHook(path);
    return;
  }
  const char* x = getenv("DISPLAY");
  const char* wl = getenv("WAYLAND_DISPLAY");
  if ((!x || !*x) && (!wl || !*wl)) return;
  std::string arg = path;
  char* argv[] = {const_cast<char*>("xdg-open"), arg.data(), nullptr};
  pid_t pid = 0;
  // The viewer outlives us; a failure to start it only means the log is not shown.
  posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
}

void SetViewerHook(void (*hook)(const std::string&)) { viewerHook = hook; }

}  // namespace quarlo::platform
