#include "file/pack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "file/fd_io.h"
#include "file/pack_format.h"
#include "quarlo/bytes.h"
#include "system/runtime.h"

namespace quarlo {
namespace {

int packFile = -1;
PackEntry* packIndex = nullptr;
int64_t packCount = 0;  // the entries read so far, all of them once InitPack is done

// Reads up to n raw bytes at pos; fewer only where the file ends.
size_t ReadRaw(int64_t pos, void* buffer, size_t n) {
  return ReadAllAt(packFile, static_cast<uint8_t*>(buffer), n, pos);
}

// The index must lie wholly inside the file.
void ReadIndexBytes(int64_t pos, void* buffer, size_t n) {
  if (ReadRaw(pos, buffer, n) != n) PackDamaged();
}

}  // namespace

[[noreturn]] void PackDamaged() {
  ThrowExplained(ErrCode::InitFail, u"リソースデータが破損しています。",
                 "the resource pack Data/Res.lmd is damaged, or was written with another key");
}

void InitPack() {
  if (!ReleaseMode()) return;
  constexpr std::string_view kCannotOpen = "the resource pack Data/Res.lmd could not be opened";
  packFile = open("Data/Res.lmd", O_RDONLY | O_CLOEXEC);
  if (packFile < 0) ThrowExplained(ErrCode::NoFile, u"Data/Res.lmd", kCannotOpen, std::strerror(errno));
  struct stat st {};
  if (fstat(packFile, &st) != 0 || !S_ISREG(st.st_mode)) {
    ThrowExplained(ErrCode::NoFile, u"Data/Res.lmd", kCannotOpen, "not a file");
  }
  const int64_t fileSize = st.st_size;

  uint8_t head[16];
  ReadIndexBytes(pack::kHeaderPos, head, sizeof head);
  if (LoadLE64(head) != pack::KeyCheck(PackKey())) PackDamaged();
  const auto count = static_cast<int64_t>(pack::MaskCount(LoadLE64(head + 8)));
  // Every entry takes at least its length byte and its size: a count the file cannot
  // hold is refused before the index is allocated for it.
  if (count < 0 || count > (fileSize - pack::kFirstEntryPos) / pack::kMinEntryBytes) PackDamaged();
  if (count > 0)
    packIndex = static_cast<PackEntry*>(
        AllocTagged(static_cast<uint64_t>(count) * sizeof(PackEntry), nullptr));

  const pack::Keystream ks(PackKey());
  int64_t p = pack::kFirstEntryPos;
  for (int64_t i = 0; i < count; ++i) {
    uint8_t len = 0;
    ReadIndexBytes(p, &len, 1);
    len ^= ks.At(static_cast<uint64_t>(p));
    if (len > pack::kMaxNameUnits) PackDamaged();
    p += 1;

    uint8_t rest[2 * pack::kMaxNameUnits + 8];
    const size_t restLen = 2u * len + 8;
    ReadIndexBytes(p, rest, restLen);
    ks.Apply(rest, restLen, static_cast<uint64_t>(p));
    PackEntry& e = packIndex[i];
    for (size_t u = 0; u < len; ++u)
      e.name[u] = static_cast<char16_t>(rest[2 * u] | (rest[2 * u + 1] << 8));
    e.name[len] = 0;
    e.size = static_cast<int64_t>(LoadLE64(rest + 2 * len));
    p += static_cast<int64_t>(restLen);
    e.offset = p;
    if (e.size < 0 || e.size > fileSize - p) PackDamaged();
    p += e.size;
    packCount = i + 1;
  }
}

void FreePack() {
  if (packFile >= 0) close(packFile);
  packFile = -1;
  FreeHeldBlock(packIndex);
  packCount = 0;
}

int64_t FindPackEntry(std::u16string_view name) {
  for (int64_t i = 0; i < packCount; ++i) {
    const char16_t* entry = packIndex[i].name;
    size_t u = 0;
    while (u < name.size() && entry[u] != 0 && entry[u] == name[u]) ++u;
    if (u == name.size() && entry[u] == 0) return i;
  }
  return -1;
}

const PackEntry& PackEntryAt(int64_t index) { return packIndex[index]; }

// Reads and unscrambles a piece at a time, so each piece is unscrambled while it is still
// in the cache the read left it in.
size_t ReadPack(int64_t pos, void* buffer, size_t n) {
  constexpr size_t kPiece = size_t{256} << 10;
  const pack::Keystream ks(PackKey());
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < n) {
    const int64_t at = pos + static_cast<int64_t>(done);
    const size_t want = std::min(kPiece, n - done);
    const size_t got = ReadRaw(at, out + done, want);
    ks.Apply(out + done, got, static_cast<uint64_t>(at));
    done += got;
    if (got < want) break;  // the end of the file
  }
  return done;
}

}  // namespace quarlo
