// Writing a whole file so that a failure leaves the old one: the bytes go to a temporary
// file beside it, which replaces it by a rename only once complete on disk.
#pragma once

#include <cstdint>
#include <string>

namespace quarlo {

enum class ReplaceResult { Done, CannotCreate, WriteFailed };

// The temporary file takes the old file's permission bits, or newMode less the umask when
// there was no file.
ReplaceResult ReplaceFile(const std::string& path, const uint8_t* data, uint64_t size,
                          unsigned newMode);

}  // namespace quarlo
