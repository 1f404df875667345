// Assembles an effect container from its description: the description's lines are
// copied, comments (#) and blank lines dropped, and each "vertex FILE" or "fragment FILE"
// line becomes the source's length followed by the source itself.
//   effect_writer OUT DESCRIPTION
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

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
      line = stage + std::to_string(source.size()) + "\n" + source;
    }
    out += line + "\n";
  }
  out += "end\n";
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << out;
  return file ? 0 : 1;
}
