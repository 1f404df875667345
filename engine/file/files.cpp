// Whole resources and whole plain files.
#include <sys/stat.h>

#include "file/file_io.h"
#include "file/pack.h"
#include "quarlo/exports_decl.h"
#include "quarlo/utf8.h"
#include "system/runtime.h"

namespace quarlo {

std::u16string_view NameUnits(const Str* s) {
  std::u16string_view units(StrUnits(s), static_cast<size_t>(s->len));
  return units.substr(0, units.find(u'\0'));
}

std::string FilePath(const Str* path) { return ToUtf8(NameUnits(path)); }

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

}  // namespace quarlo

using namespace quarlo;

extern "C" {

Array* ReadPackAll(Str* name) {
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
  FileHandle f = OpenFile(FilePath(path), "rb");
  return f ? ReadWholeFile(f.get(), u"File@ReadFileAll") : nullptr;
}

void WriteFileAll(Str* path, Array* bytes) {
  FileHandle f = OpenFile(FilePath(path), "wb");
  if (!f) ThrowErr(ErrCode::BadArg);
  std::fwrite(ArrayItems<uint8_t>(bytes), 1, static_cast<size_t>(bytes->len), f.get());
}

}  // extern "C"
