// Whole resources and whole plain files.
#include <sys/stat.h>

#include "file/fd_io.h"
#include "file/file_io.h"
#include "file/pack.h"
#include "file/replace.h"
#include "quarlo/exports_decl.h"
#include "quarlo/utf8.h"
#include "system/runtime.h"

namespace quarlo {

std::u16string_view NameUnits(const Str* s) {
  std::u16string_view units(StrUnits(s), static_cast<size_t>(s->len));
  return units.substr(0, units.find(u'\0'));
}

std::string FilePath(const Str* path) { return ToUtf8(NameUnits(path)); }

void RequireArg(const void* arg) {
  if (!arg) ThrowErr(ErrCode::BadArg);
}

std::u16string PathText(const Str* path) { return std::u16string(NameUnits(path)); }

std::string ResourcePath(const Str* name) {
  std::u16string_view units = NameUnits(name);
  return (units.starts_with(u"Tavu/") ? "Data/" : "Res/") + ToUtf8(units);
}

FileHandle OpenFile(const std::string& path, const char* mode) {
  FileHandle f(std::fopen(path.c_str(), mode));
  struct stat st {};
  if (f && (fstat(fileno(f.get()), &st) != 0 || S_ISDIR(st.st_mode))) f.reset();
  return f;
}

Array* ReadWholeFile(FILE* file, const char16_t* tag) {
  struct stat st {};
  if (fstat(fileno(file), &st) != 0) return nullptr;
  Array* bytes = NewArray(st.st_size, 1, tag);
  const auto size = static_cast<size_t>(st.st_size);
  if (std::fread(ArrayItems<uint8_t>(bytes), 1, size, file) != size) {
    FreeBlock(bytes);
    return nullptr;
  }
  return bytes;
}

Array* ReadResource(Str* name) {
  Array* bytes = ReadPackAll(name);
  if (!bytes) ThrowErr(ErrCode::NoFile, StrUnits(name));
  return bytes;
}

}  // namespace quarlo

using namespace quarlo;

extern "C" {

Array* ReadPackAll(Str* name) {
  RequireStarted();
  RequireArg(name);
  if (!ReleaseMode()) {
    FileHandle f = OpenFile(ResourcePath(name), "rb");
    return f ? ReadWholeFile(f.get(), u"File@ReadPackAll") : nullptr;
  }
  int64_t index = FindPackEntry(NameUnits(name));
  if (index < 0) return nullptr;
  const PackEntry& e = PackEntryAt(index);
  Array* bytes = NewArray(e.size, 1, u"File@ReadPackAll");
  if (ReadPack(e.offset, ArrayItems<uint8_t>(bytes), static_cast<size_t>(e.size)) !=
      static_cast<size_t>(e.size)) {
    // The pack was checked at start-up; a payload that is gone since is damage.
    FreeBlock(bytes);
    PackDamaged();
  }
  return bytes;
}

Array* ReadFileAll(Str* path) {
  RequireArg(path);
  FileHandle f = OpenFile(FilePath(path), "rb");
  return f ? ReadWholeFile(f.get(), u"File@ReadFileAll") : nullptr;
}

// A regular file, or a path with nothing there yet, is replaced whole so that a failed write
// leaves the old file. Anything else (a device, a pipe, a link) is written in place: a rename
// would put a plain file where it was.
void WriteFileAll(Str* path, Array* bytes) {
  RequireArg(path);
  RequireArg(bytes);
  const std::string os = FilePath(path);
  const auto* data = ArrayItems<uint8_t>(bytes);
  const auto size = static_cast<uint64_t>(bytes->len);
  struct stat st {};
  const bool exists = lstat(os.c_str(), &st) == 0;
  if (os.empty() || (exists && S_ISDIR(st.st_mode))) ThrowErr(ErrCode::BadArg);
  if (!exists || S_ISREG(st.st_mode)) {
    ReplaceResult r = ReplaceFile(os, data, size, 0666);
    if (r == ReplaceResult::Done) return;
    if (r == ReplaceResult::WriteFailed) ThrowErr(ErrCode::NoFile, PathText(path).c_str());
    // A folder that takes no new file may still hold a writable one: that is written in place.
    if (!exists) ThrowErr(ErrCode::BadArg);
  }
  FileHandle f = OpenFile(os, "wb");
  if (!f) ThrowErr(ErrCode::BadArg);
  bool ok = WriteAll(fileno(f.get()), data, size);
  ok = std::fclose(f.release()) == 0 && ok;
  if (!ok) ThrowErr(ErrCode::NoFile, PathText(path).c_str());
}

}  // extern "C"
