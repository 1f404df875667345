/*
 * Reads and writes replay scripts. ParseScript checks each text line against the per-line and
 * total frame limits, turns key names into codes with KeyCode and appends the frames with
 * Script::Add. FormatScript goes the other way: it joins neighbouring runs with equal keys and
 * splits runs longer than a line may hold. Both directions use the one kKeys table.
 */
#include "script.h"

#include <charconv>
#include <sstream>

namespace varno::replay {

namespace {

struct Key {
  const char* name;
  uint8_t code;
};
// A code that is not in this table is left out of the text FormatScript writes.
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
  // No entry in the table has code 0, so ParseScript can take 0 to mean an unknown name.
  return 0;
}

uint64_t Script::FrameCount() const {
  uint64_t n = 0;
  for (const KeyRun& r : runs) n += r.count;
  return n;
}

void Script::Add(uint64_t count, std::vector<uint8_t> keys) {
  // A zero-frame line such as "0 z" parses but adds nothing, so FormatScript never writes it back.
  if (count == 0) return;
  if (!runs.empty() && runs.back().keys == keys) {
    runs.back().count += count;
  } else {
    runs.push_back({count, std::move(keys)});
  }
}

std::string FormatScript(const Script& script) {
  // Checked before any text is made, so a Script grown past the limit through Add never yields
  // text that ParseScript would reject.
  if (script.FrameCount() > kMaxScriptFrames) throw std::length_error("script too long");
  std::string out = "seed " + std::to_string(script.seed) + "\n";
  for (size_t i = 0; i < script.runs.size();) {
    // Neighbouring runs of the same keys are one run.
    uint64_t count = 0;
    size_t j = i;
    for (; j < script.runs.size() && script.runs[j].keys == script.runs[i].keys; ++j) {
      count += script.runs[j].count;
    }
    std::string keys;
    for (uint8_t code : script.runs[i].keys) {
      for (const Key& k : kKeys) {
        if (k.code == code) keys += std::string(" ") + k.name;
      }
    }
    // The line just written is subtracted on each pass: 250000 frames become lines of 100000,
    // 100000 and 50000.
    for (uint64_t line = 0; count > 0; count -= line) {
      line = count < kMaxLineFrames ? count : kMaxLineFrames;
      out += std::to_string(line) + keys + "\n";
    }
    i = j;
  }
  return out;
}

Script ParseScript(std::istream& in) {
  Script script;
  uint64_t total = 0;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // A '#' starts a comment anywhere on a line. A line left blank is skipped by the check below.
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    auto fail = [&](const std::string& what) {
      throw std::runtime_error("line " + std::to_string(number) + ": " + what);
    };
    auto number_of = [&](const std::string& word, uint64_t& out) {
      // A word with trailing text, such as "30x", fails the end check, and a value too big for
      // uint64_t fails through ec.
      auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
      return ec == std::errc() && end == word.data() + word.size();
    };
    if (first == "seed") {
      std::string value;
      // A later seed line replaces an earlier one.
      if (!(words >> value) || !number_of(value, script.seed)) fail("seed needs a number");
      continue;
    }
    uint64_t count = 0;
    if (!number_of(first, count)) fail("\"" + first + "\" is neither seed nor a frame count");
    if (count > kMaxLineFrames) fail("more than " + std::to_string(kMaxLineFrames) + " frames");
    // The check is written as a subtraction so that total + count cannot overflow, and total stays
    // within kMaxScriptFrames.
    if (count > kMaxScriptFrames - total) {
      fail("more than " + std::to_string(kMaxScriptFrames) + " frames in all");
    }
    std::vector<uint8_t> keys;
    for (std::string key; words >> key;) {
      const uint8_t code = KeyCode(key);
      if (!code) fail("\"" + key + "\" is not a key");
      keys.push_back(code);
    }
    total += count;
    script.Add(count, std::move(keys));
  }
  return script;
}

}  // namespace varno::replay
