// The resource pack "Data/Res.lmd", read in release mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarlo {

// One record of the in-memory index.
struct PackEntry {
  char16_t name[36];  // at most 32 units, NUL-terminated
  int64_t size;       // payload bytes
  int64_t offset;     // absolute position of the payload's first byte
};

void InitPack();  // opens and indexes the pack in release mode
void FreePack();  // closes the pack file and frees the index, whichever exist

// The index of the first entry named exactly name (no NUL inside), or -1.
int64_t FindPackEntry(std::u16string_view name);
const PackEntry& PackEntryAt(int64_t index);

// Reads up to n bytes at the absolute position pos of the pack and unscrambles them;
// returns how many were read. Each call names its own position, so readers on different
// threads never disturb each other.
size_t ReadPack(int64_t pos, void* buffer, size_t n);

// Raises the error of a pack whose contents do not hold together.
[[noreturn]] void PackDamaged();

}  // namespace quarlo
