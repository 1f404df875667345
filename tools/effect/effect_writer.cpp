// Assembles an effect container from its description: the description's lines are
// copied, comments (#) and blank lines dropped, and each "vertex FILE" or "fragment FILE"
// line becomes the source's length followed by the source itself. Every source gets the
// drawing space's half-size as kHalfSpace after its #version line, so the shaders share
// the runtime's one value.
//   effect_writer OUT DESCRIPTION
#include <charconv>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/window.h"

namespace {

// Written as GLSL floats, which must hold them exactly.
static_assert(static_cast<float>(quarlo::platform::kHalfSpaceW) == quarlo::platform::kHalfSpaceW);
static_assert(static_cast<float>(quarlo::platform::kHalfSpaceH) == quarlo::platform::kHalfSpaceH);

// The shortest digits that read back as the value, always with a point: a GLSL float.
std::string Float(double value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
  std::string out(text, end);
  return out.find('.') == std::string::npos ? out + ".0" : out;
}

// The constants after the #version line, which must stay first. The #line after them
// keeps the compiler's line numbers those of the source file.
bool AddConstants(std::string& source) {
  const size_t nl = source.find('\n');
  if (source.rfind("#version", 0) != 0 || nl == std::string::npos) return false;
  const std::string constants = "const vec2 kHalfSpace = vec2(" +
                                Float(quarlo::platform::kHalfSpaceW) + ", " +
                                Float(quarlo::platform::kHalfSpaceH) + ");\n#line 2\n";
  source.insert(nl + 1, constants);
  return true;
}

bool ReadAll(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: effect_writer OUT DESCRIPTION\n";
    return 2;
  }
  const std::string description = argv[2];
  const std::string dir = description.substr(0, description.find_last_of('/') + 1);
  std::ifstream in(description);
  if (!in) {
    std::cerr << "effect_writer: cannot read " << description << "\n";
    return 1;
  }
  std::string out = "quarlo effect 1\n";
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    for (const char* stage : {"vertex ", "fragment "}) {
      if (line.rfind(stage, 0) != 0) continue;
      std::string source;
      const std::string file = line.substr(std::string(stage).size());
      if (!ReadAll(dir + file, source)) {
        std::cerr << "effect_writer: cannot read " << dir + file << "\n";
        return 1;
      }
      if (!AddConstants(source)) {
        std::cerr << "effect_writer: " << dir + file << " does not start with its #version line\n";
        return 1;
      }
      line = stage + std::to_string(source.size()) + "\n" + source;
    }
    out += line + "\n";
  }
  out += "end\n";
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << out;
  return file ? 0 : 1;
}
