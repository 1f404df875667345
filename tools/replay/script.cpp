#include "script.h"

#include <charconv>
#include <sstream>

namespace varno::replay {

namespace {

struct Key {
  const char* name;
  uint8_t code;
};
constexpr Key kKeys[] = {
    {"left", 0xCB}, {"right", 0xCD}, {"up", 0xC8},        {"down", 0xD0},
    {"z", 0x2C},    {"x", 0x2D},     {"c", 0x2E},         {"v", 0x2F},
    {"a", 0x1E},    {"s", 0x1F},     {"enter", 0x1C},     {"space", 0x39},
    {"backspace", 0x0E}, {"escape", 0x01},
};

}  // namespace

uint8_t KeyCode(const std::string& name) {
  for (const Key& k : kKeys) {
    if (name == k.name) return k.code;
  }
  return 0;
}

std::string FormatScript(const Script& script) {
  std::string out = "seed " + std::to_string(script.seed) + "\n";
  for (size_t i = 0; i < script.frames.size();) {
    size_t j = i;
    while (j < script.frames.size() && script.frames[j] == script.frames[i]) ++j;
    out += std::to_string(j - i);
    for (uint8_t code : script.frames[i]) {
      for (const Key& k : kKeys) {
        if (k.code == code) out += std::string(" ") + k.name;
      }
    }
    out += "\n";
    i = j;
  }
  return out;
}

Script ParseScript(std::istream& in) {
  Script script;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    auto fail = [&](const std::string& what) {
      throw std::runtime_error("line " + std::to_string(number) + ": " + what);
    };
    auto number_of = [&](const std::string& word, uint64_t& out) {
      auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
      return ec == std::errc() && end == word.data() + word.size();
    };
    if (first == "seed") {
      std::string value;
      if (!(words >> value) || !number_of(value, script.seed)) fail("seed needs a number");
      continue;
    }
    uint64_t count = 0;
    if (!number_of(first, count)) fail("\"" + first + "\" is neither seed nor a frame count");
    if (count > 10'000'000) fail("too many frames in one line");
    std::vector<uint8_t> keys;
    for (std::string key; words >> key;) {
      const uint8_t code = KeyCode(key);
      if (!code) fail("\"" + key + "\" is not a key");
      keys.push_back(code);
    }
    script.frames.insert(script.frames.end(), count, keys);
  }
  return script;
}

}  // namespace varno::replay
