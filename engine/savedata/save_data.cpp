// SaveSaveData and LoadSaveData: where save files live and how they reach the disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "file/fd_io.h"
#include "file/replace.h"
#include "platform/paths.h"
#include "quarlo/exports_decl.h"
#include "quarlo/utf8.h"
#include "savedata/envelope.h"
#include "savedata/hash.h"
#include "system/runtime.h"

namespace quarlo {
namespace {

// A save file's path for the system, and for error texts in debug mode (release mode
// shows no texts, so none is made there).
struct SavePath {
  std::string os;
  std::u16string text;
  const char16_t* Text() const { return text.empty() ? nullptr : text.c_str(); }
};

// The name ends at its first NUL, as a C path would. It must stay inside the save
// folder: an absolute name or a ".." step could reach any file of the user.
std::u16string_view SaveName(const Str* name) {
  if (!name || name->len < 0) ThrowErr(ErrCode::BadArg);
  std::u16string_view units(StrUnits(name), static_cast<size_t>(name->len));
  units = units.substr(0, units.find(u'\0'));
  bool escapes = !units.empty() && units[0] == u'/';
  for (size_t start = 0; start <= units.size() && !escapes;) {
    size_t end = units.find(u'/', start);
    if (end == std::u16string_view::npos) end = units.size();
    escapes = units.substr(start, end - start) == u"..";
    start = end + 1;
  }
  if (escapes) ThrowErr(ErrCode::BadArg, std::u16string(units).c_str());
  return units;
}

// Private to the user, as per-user data folders are. Failures show when the file is opened.
void MakeFolders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    mkdir(folder.substr(0, slash).c_str(), 0700);
  }
  mkdir(folder.c_str(), 0700);
}

// Release mode: a folder named by the hash of the pack key under the per-user data folder.
SavePath ReleaseSavePath(std::u16string_view name) {
  int64_t key = PackKey();  // its 8 bytes as they lie in memory, little-endian
  char16_t hash[33];
  HashToStr(hash, &key, sizeof key);
  std::string base = platform::UserDataDir();
  if (base.empty()) ThrowErr(ErrCode::NoFile);
  std::string folder = base + "/" + ToUtf8(hash);
  MakeFolders(folder);
  // A folder someone else made or may write to could hand us their files as saves, or
  // swap ours: it is not used.
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    ThrowErr(ErrCode::NoFile);
  }
  return SavePath{folder + "/" + ToUtf8(name), {}};
}

// Debug mode: beside the program, whose folder is the current one.
SavePath DebugSavePath(std::u16string_view name) {
  return SavePath{"Save/" + ToUtf8(name), u"Save/" + std::u16string(name)};
}

SavePath BuildSavePath(std::u16string_view name) {
  return ReleaseMode() ? ReleaseSavePath(name) : DebugSavePath(name);
}

// A working buffer of the library's allocator, freed however the operation ends.
struct WorkBuffer {
  explicit WorkBuffer(uint64_t size) : bytes(static_cast<uint8_t*>(AllocTagged(size, nullptr))) {}
  ~WorkBuffer() { FreeBlock(bytes); }
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;
  uint8_t* bytes;
};

// A failed save leaves the previous one as it was. Saves are the user's own: private.
void WriteReplacing(const SavePath& path, const uint8_t* data, uint64_t size) {
  if (ReplaceFile(path.os, data, size, 0600) != ReplaceResult::Done) {
    ThrowErr(ErrCode::NoFile, path.Text());
  }
}

class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

}  // namespace
}  // namespace quarlo

extern "C" {

void SaveSaveData(quarlo::Str* name, quarlo::Array* bytes) {
  quarlo::RequireStarted();
  using namespace quarlo;
  std::u16string_view units = SaveName(name);
  if (!bytes || bytes->len < 0) ThrowErr(ErrCode::BadArg);
  auto n = static_cast<uint64_t>(bytes->len);
  WorkBuffer buf(n + kEnvelopeExtra);
  SealEnvelope(buf.bytes, ArrayItems<uint8_t>(bytes), n, MakeSaveSeed(), PackKey());
  WriteReplacing(BuildSavePath(units), buf.bytes, n + kEnvelopeExtra);
}

quarlo::Array* LoadSaveData(quarlo::Str* name) {
  quarlo::RequireStarted();
  using namespace quarlo;
  SavePath path = BuildSavePath(SaveName(name));
  FileHandle file(open(path.os.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT) return nullptr;  // a first run has no save
    ThrowErr(ErrCode::NoFile, path.Text());
  }
  struct stat info;
  if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    ThrowErr(ErrCode::NoFile, path.Text());
  }
  auto size = static_cast<uint64_t>(info.st_size);
  WorkBuffer buf(size);
  uint64_t got = ReadAll(file.get(), buf.bytes, size);
  file.Close();
  if (got < size || size < kEnvelopeExtra) ThrowErr(ErrCode::BadArg, path.Text());
  uint64_t n = size - kEnvelopeExtra;
  if (!OpenEnvelope(buf.bytes, n, PackKey())) ThrowErr(ErrCode::BadArg, path.Text());
  Array* out = NewArray(static_cast<int64_t>(n), 1, u"SaveData@Load");
  uint8_t* items = ArrayItems<uint8_t>(out);
  for (uint64_t e = 0; e < n; ++e) items[e] = buf.bytes[n - 1 - e];
  return out;
}

}  // extern "C"
