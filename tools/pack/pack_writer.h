// Writes resource packs in the layout the runtime reads: the build uses it for
// Data/Res.lmd, the tests for their own small packs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarlo::pack {

struct Resource {
  std::u16string name;  // at most 32 units
  std::string bytes;    // the payload
};

// The whole pack file for this key, the resources in the given order. A name over 32
// units or a name given twice (only its first entry could ever be read) throws
// std::invalid_argument.
std::string WritePack(int64_t key, const std::vector<Resource>& resources);

// UTF-8 to UTF-16; malformed text throws std::invalid_argument.
std::u16string FromUtf8(std::string_view text);

}  // namespace quarlo::pack
