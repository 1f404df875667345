#include "file/replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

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

}  // namespace

ReplaceResult ReplaceFile(const std::string& path, const uint8_t* data, uint64_t size,
                          unsigned newMode) {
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
