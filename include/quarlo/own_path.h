// The running program's own file, which both the runtime and the program start from: the
// runtime to find its data, the program to find the runtime.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

namespace quarlo {

// The full path of the program's file; empty when the system will not tell it.
inline std::string OwnProgramPath() {
  std::vector<char> buf(4096);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    // A link as long as the buffer may have been cut: try again with more room.
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace quarlo
