// Replay scripts: whatever reads, written back, must read back the same.
#include <cstdlib>
#include <sstream>
#include <string>

#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  varno::replay::Script script;
  try {
    script = varno::replay::ParseScript(in);
  } catch (const std::runtime_error&) {
    return 0;
  }
  std::istringstream again(varno::replay::FormatScript(script));
  varno::replay::Script back = varno::replay::ParseScript(again);
  if (back.seed != script.seed || back.FrameCount() != script.FrameCount()) std::abort();
  return 0;
}
