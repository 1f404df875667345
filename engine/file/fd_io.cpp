/*
 * Each function hands read, pread or write to Repeat, which advances by each call's byte count
 * until size is reached; an interrupted call is retried, while a zero count or any other failure
 * stops the loop with the bytes moved so far.
 */
#include "file/fd_io.h"

#include <unistd.h>

#include <cerrno>

namespace quarlo {
namespace {

// Calls step(done, left) until size bytes are moved, the file ends, or a call fails.
template <class Step>
uint64_t Repeat(uint64_t size, Step step) {
  uint64_t done = 0;
  while (done < size) {
    ssize_t n = step(done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero count, the end of a file, stops the loop too: without that check the loop would never
    // end.
    if (n <= 0) break;
    done += static_cast<uint64_t>(n);
  }
  return done;
}

}  // namespace

uint64_t ReadAll(int fd, uint8_t* data, uint64_t size) {
  return Repeat(size, [&](uint64_t done, uint64_t left) { return read(fd, data + done, left); });
}

uint64_t ReadAllAt(int fd, uint8_t* data, uint64_t size, int64_t pos) {
  return Repeat(size, [&](uint64_t done, uint64_t left) {
    return pread(fd, data + done, left, static_cast<off_t>(pos + static_cast<int64_t>(done)));
  });
}

bool WriteAll(int fd, const uint8_t* data, uint64_t size) {
  return Repeat(size, [&](uint64_t done, uint64_t left) {
           return write(fd, data + done, left);
         }) == size;
}

}  // namespace quarlo
