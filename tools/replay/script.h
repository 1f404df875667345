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

// A script plays at most this many frames in all (a stage takes under 3000), and one line
// holds at most kMaxLineFrames of them.
inline constexpr uint64_t kMaxScriptFrames = 1'000'000;
inline constexpr uint64_t kMaxLineFrames = 100'000;

struct Script {
  // Frames in a row holding the same set-1 key codes.
  struct KeyRun {
    uint64_t count = 0;
    std::vector<uint8_t> keys;
    bool operator==(const KeyRun&) const = default;
  };
  uint64_t seed = 1;
  std::vector<KeyRun> runs;

  uint64_t FrameCount() const;
  // Appends frames, joined to the last run when that holds the same keys.
  void Add(uint64_t count, std::vector<uint8_t> keys);
};

// Throws std::runtime_error naming the line of the first mistake.
Script ParseScript(std::istream& in);

// The script as text, runs of equal frames on one line (split where longer than a line
// may hold); ParseScript reads it back. Throws std::length_error for a script longer than
// a script may be.
std::string FormatScript(const Script& script);

// The set-1 code of a key name, 0 for a name that is not a key.
uint8_t KeyCode(const std::string& name);

}  // namespace varno::replay
