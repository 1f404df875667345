// A replay script: the seed of the runtime's generator and, frame by frame, the keys held.
//
//   # a comment
//   seed 42
//   60                 sixty frames with no key
//   30 right x         thirty frames holding Right and X
//   1 z                one frame with Z
//
// Keys: left right up down z x c v a s enter space backspace escape.
#pragma once

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace varno::replay {

struct Script {
  uint64_t seed = 1;
  // The set-1 key codes held in each frame, one entry per frame.
  std::vector<std::vector<uint8_t>> frames;
};

// Throws std::runtime_error naming the line of the first mistake.
Script ParseScript(std::istream& in);

// The script as text, runs of equal frames on one line; ParseScript reads it back.
std::string FormatScript(const Script& script);

// The set-1 code of a key name, 0 for a name that is not a key.
uint8_t KeyCode(const std::string& name);

}  // namespace varno::replay
