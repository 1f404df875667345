// Whole reads and writes on a file descriptor: a signal that interrupts a call, or a call
// that moves fewer bytes than asked, is not an end.
#pragma once

#include <cstdint>

namespace quarlo {

// Reads up to size bytes; fewer only where the file ends or reading fails.
uint64_t ReadAll(int fd, uint8_t* data, uint64_t size);
// The same from the position pos on, leaving the descriptor's own position where it was.
uint64_t ReadAllAt(int fd, uint8_t* data, uint64_t size, int64_t pos);
// Writes all of size bytes; false when the system takes no more.
bool WriteAll(int fd, const uint8_t* data, uint64_t size);

}  // namespace quarlo
