/*
 * Hands out byte streams through the C exports. LoadPackStream opens a resource either as a pack
 * entry, read through an absolute pack position, or outside release mode as a file of its own;
 * LoadFileStream opens a plain file to read, write or append. Reads, seeks, tells and end checks
 * branch on whether a FILE is held, and pack positions never leave the entry's byte range.
 * ReleaseStream is set as each object's destructor and closes the file and frees the owned text
 * blocks.
 */
#include "file/stream.h"

#include <algorithm>

#include "file/file_io.h"
#include "file/pack.h"
#include "quarlo/exports_decl.h"
#include "system/runtime.h"

namespace quarlo {
namespace {

// A pack stream in release mode reads the pack through its own position; every other
// stream is a file of its own.
bool InPack(const Stream* s) { return s->file == nullptr; }

// One past the entry's last byte, as an absolute pack position.
int64_t EntryEnd(const PackEntry& e) { return e.offset + e.size; }

// The pack entry a release-mode pack stream reads. The pack closes with the runtime: a
// stream kept past Free raises 9999 when it is used, and is only released.
const PackEntry& EntryOf(const Stream* s) {
  RequireStarted();
  return PackEntryAt(s->entry);
}

// Starts as a read stream with the single split character ','; callers set the mode, pack entry
// and path afterwards.
Stream* NewStream(const TypeInfo* type, const char16_t* tag, FileHandle& file) {
  auto* s = static_cast<Stream*>(AllocTagged(sizeof(Stream), tag));
  InitLibHeader(&s->header, type, ReleaseStream);
  s->isPack = 0;
  s->mode = StreamMode::Read;
  s->file = nullptr;
  s->entry = -1;
  s->pos = 0;
  s->splitNum = 1;
  s->path = nullptr;
  try {
    s->splitChars = static_cast<char16_t*>(AllocTagged(sizeof(char16_t), nullptr));
  } catch (...) {
    FreeBlock(s);
    throw;
  }
  s->splitChars[0] = u',';
  // The file passes to the stream only after both allocations, so if one throws, the caller's
  // handle still holds it.
  s->file = file.release();
  return s;
}

void RequireReadable(const Stream* s) {
  if (s->mode != StreamMode::Read) ThrowErr(ErrCode::Internal);
}

}  // namespace

void ReleaseStream(void* self) {
  auto* s = static_cast<Stream*>(self);
  if (s->file) std::fclose(s->file);
  s->file = nullptr;
  FreeHeldBlock(s->splitChars);
  FreeHeldBlock(s->path);
}

void WriteStreamBytes(Stream* s, const void* bytes, size_t n) {
  if (s->mode == StreamMode::Read) ThrowErr(ErrCode::Internal);
  if (std::fwrite(bytes, 1, n, s->file) != n || std::fflush(s->file) != 0) {
    // Resetting the error flag lets later writes be tried once this failure has been raised.
    clearerr(s->file);
    ThrowErr(ErrCode::NoFile, s->path);
  }
}

int64_t ReadStreamRaw(Stream* s, void* buffer, int64_t n) {
  RequireReadable(s);
  if (n <= 0) return 0;
  if (InPack(s)) {
    // Clamped to what is left of the entry: with offset 100, size 50, pos 140 and n 20, at most 10
    // bytes are read.
    int64_t left = EntryEnd(EntryOf(s)) - s->pos;
    size_t got = ReadPack(s->pos, buffer, static_cast<size_t>(n < left ? n : left));
    s->pos += static_cast<int64_t>(got);
    return static_cast<int64_t>(got);
  }
  return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(n), s->file));
}

}  // namespace quarlo

using namespace quarlo;

extern "C" {

Stream* LoadPackStream(const TypeInfo* type, Str* name) {
  RequireStarted();
  RequireArg(name);
  FileHandle file;
  int64_t index = -1;
  if (ReleaseMode()) {
    // A name not in the pack gives null, as a file that cannot be opened does outside release
    // mode.
    index = FindPackEntry(NameUnits(name));
    if (index < 0) return nullptr;
  } else {
    file = OpenFile(ResourcePath(name), "rb");
    if (!file) return nullptr;
  }
  Stream* s = NewStream(type, u"File@LoadPack", file);
  s->isPack = 1;
  if (index >= 0) {
    s->entry = index;
    // Positions are absolute in the pack, so the stream starts at the entry's first byte.
    s->pos = PackEntryAt(index).offset;
  }
  return s;
}

Stream* LoadFileStream(const TypeInfo* type, Str* path, int64_t mode) {
  RequireArg(path);
  // Any mode other than Read or Write opens for append, and the mode is stored as passed.
  const char* how = mode == StreamMode::Read ? "rb" : mode == StreamMode::Write ? "wb" : "ab";
  FileHandle file = OpenFile(FilePath(path), how);
  if (!file) return nullptr;
  Stream* s = NewStream(type, u"File@LoadFile", file);
  s->mode = mode;
  std::u16string text = PathText(path);
  try {
    s->path = static_cast<char16_t*>(AllocTagged((text.size() + 1) * sizeof(char16_t), nullptr));
  } catch (...) {
    // Closes the file and frees the split characters before the stream block itself is freed.
    ReleaseStream(s);
    FreeBlock(s);
    throw;
  }
  std::copy(text.c_str(), text.c_str() + text.size() + 1, s->path);
  return s;
}

Array* ReadStream(Stream* s, int64_t n) {
  RequireReadable(s);
  if (n < 0) ThrowErr(ErrCode::BadArg);
  // Asking for more than the entry has left reads nothing and gives null, leaving the position
  // unchanged.
  if (InPack(s) && n > EntryEnd(EntryOf(s)) - s->pos) return nullptr;
  Array* bytes = NewArray(n, 1, u"File@Read");
  if (ReadStreamRaw(s, ArrayItems<uint8_t>(bytes), n) != n) {
    FreeBlock(bytes);
    // Checked against the entry above, so a short pack read means the file was damaged.
    if (InPack(s)) PackDamaged();
    return nullptr;
  }
  return bytes;
}

void WriteStream(Stream* s, Array* bytes) {
  if (s->mode == StreamMode::Read) ThrowErr(ErrCode::Internal);
  RequireArg(bytes);
  WriteStreamBytes(s, ArrayItems<uint8_t>(bytes), static_cast<size_t>(bytes->len));
}

void SeekStream(Stream* s, int64_t offset, int64_t origin) {
  if (origin != SeekOrigin::Begin && origin != SeekOrigin::Cur && origin != SeekOrigin::End) {
    ThrowErr(ErrCode::BadArg);
  }
  if (InPack(s)) {
    const PackEntry& e = EntryOf(s);
    int64_t base = origin == SeekOrigin::Begin ? e.offset
                   : origin == SeekOrigin::Cur ? s->pos
                                               : EntryEnd(e);
    // The entry end itself is allowed: with offset 100 and size 50, End with -10 gives 140 and End
    // with 0 gives 150, while 151 raises.
    int64_t target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < e.offset ||
        target > EntryEnd(e)) {
      ThrowErr(ErrCode::BadArg);
    }
    s->pos = target;
    return;
  }
  const int whence = origin == SeekOrigin::Begin ? SEEK_SET
                     : origin == SeekOrigin::Cur ? SEEK_CUR
                                                 : SEEK_END;
  if (fseeko(s->file, static_cast<off_t>(offset), whence) != 0) ThrowErr(ErrCode::BadArg);
}

int64_t TellStream(Stream* s) {
  // Relative to the entry: pos 140 in an entry at offset 100 tells 40.
  if (InPack(s)) return s->pos - EntryOf(s).offset;
  return static_cast<int64_t>(ftello(s->file));
}

bool ChkEndStream(Stream* s) {
  if (InPack(s)) return s->pos == EntryEnd(EntryOf(s));
  // A stream opened for writing has nothing to read: it is always at its end.
  if (s->mode != StreamMode::Read) return true;
  // A one-byte peek; clearerr drops the flags fgetc set, so later reads see the stream as before
  // the check.
  int c = std::fgetc(s->file);
  if (c == EOF) {
    clearerr(s->file);
    return true;
  }
  std::ungetc(c, s->file);
  return false;
}

}  // extern "C"
