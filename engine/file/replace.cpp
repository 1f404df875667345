#include "file/replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string_view>

#include "file/fd_io.h"

namespace quarlo {

namespace {

// A name beside the path that no other writer uses: the process and a counter, retried
// while taken. Opening with the file's mode lets the umask apply as it would to the file.
int CreateTemp(const std::string& path, unsigned mode, std::string& temp) {
  static std::atomic<unsigned> counter = 0;
  for (int tries = 0; tries < 100; ++tries) {
    temp = path + "." + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The process a temporary name of the path's was made by ("<name>.<pid>-<n>.tmp"), or 0
// when the entry is no such name.
pid_t TempOwner(std::string_view entry, std::string_view name) {
  constexpr std::string_view kTail = ".tmp";
  if (entry.size() <= name.size() + 1 + kTail.size() || !entry.starts_with(name) ||
      entry[name.size()] != '.' || !entry.ends_with(kTail)) {
    return 0;
  }
  const std::string_view middle =
      entry.substr(name.size() + 1, entry.size() - name.size() - 1 - kTail.size());
  const size_t dash = middle.find('-');
  if (dash == std::string_view::npos) return 0;
  auto digits = [](std::string_view d) {
    return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
  };
  pid_t pid = 0;
  const std::string_view p = middle.substr(0, dash);
  if (!digits(p) || !digits(middle.substr(dash + 1)) ||
      std::from_chars(p.data(), p.data() + p.size(), pid).ec != std::errc() || pid <= 0) {
    return 0;
  }
  return pid;
}

// A write killed between making its temporary file and the rename leaves that file behind.
// Those of processes that no longer exist are removed, so they cannot pile up; a writer
// still running keeps its own.
void RemoveLeftovers(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string_view name =
      slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* e = readdir(dir)) {
    const pid_t owner = TempOwner(e->d_name, name);
    if (owner == 0) continue;
    if (kill(owner, 0) != 0 && errno == ESRCH) unlinkat(dirfd(dir), e->d_name, 0);
  }
  closedir(dir);
}

}  // namespace

ReplaceResult ReplaceFile(const std::string& path, const uint8_t* data, uint64_t size,
                          unsigned newMode) {
  RemoveLeftovers(path);
  std::string temp;
  int fd = CreateTemp(path, newMode, temp);
  if (fd < 0) return ReplaceResult::CannotCreate;
  struct stat old {};
  bool ok = stat(path.c_str(), &old) != 0 || fchmod(fd, old.st_mode & 07777) == 0;
  ok = ok && WriteAll(fd, data, size) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return ReplaceResult::WriteFailed;
  }
  // Make the rename itself durable; the file is already in place if this fails.
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return ReplaceResult::Done;
}

}  // namespace quarlo
