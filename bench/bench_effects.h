// The built-in effects as the build made them, for benchmarks that write their own packs.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pack_writer.h"

namespace quarlo::bench {

inline std::vector<pack::Resource> BuiltInEffects() {
  std::vector<pack::Resource> effects;
  for (int i = 0; i < 4; ++i) {
    const std::string file = "000" + std::to_string(i) + ".lmd";
    std::ifstream in(std::string(QUARLO_EFFECTS_DIR) + "/" + file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    effects.push_back({pack::FromUtf8("Tavu/" + file), bytes.str()});
  }
  return effects;
}

}  // namespace quarlo::bench
