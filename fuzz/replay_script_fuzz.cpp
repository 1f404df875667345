// Replay scripts: whatever reads, written back, must read back the same: the seed and every
// frame's keys.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "script.h"

namespace {

using varno::replay::Script;

// Walks both scripts' runs side by side, a stretch of frames at a time, so a million frames
// cost no more than their runs.
bool SameFrames(const Script& a, const Script& b) {
  size_t i = 0, j = 0;
  uint64_t leftA = 0, leftB = 0;
  while (true) {
    while (leftA == 0 && i < a.runs.size()) leftA = a.runs[i++].count;
    while (leftB == 0 && j < b.runs.size()) leftB = b.runs[j++].count;
    if (leftA == 0 || leftB == 0) return leftA == leftB;
    if (a.runs[i - 1].keys != b.runs[j - 1].keys) return false;
    const uint64_t step = std::min(leftA, leftB);
    leftA -= step;
    leftB -= step;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarlo::fuzz::Input([&] {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Script script;
    try {
      script = varno::replay::ParseScript(in);
    } catch (const std::runtime_error&) {
      return;
    }
    std::istringstream again(varno::replay::FormatScript(script));
    const Script back = varno::replay::ParseScript(again);
    if (back.seed != script.seed || !SameFrames(script, back)) {
      std::fprintf(stderr, "==fuzz== the script read back differs from the one written\n");
      std::abort();
    }
  });
  return 0;
}
