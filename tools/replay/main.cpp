// Replays a script on the real game and writes the trace, one line per presented frame.
//   varno_replay SCRIPT [TRACE] [--shot FRAME]... [--shot-prefix PREFIX]
// TRACE defaults to standard output; each --shot saves that presented frame at 1600 by 900
// as PREFIX<FRAME>.png (PREFIX defaults to "shot-").
// Run from anywhere: the game's data is taken from the build's bin/ folder, the hi-score is
// kept in a fresh temporary folder.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "harness.h"
#include "quarlo/error.h"

int main(int argc, char** argv) {
  std::vector<std::string> files;
  varno::replay::Options options;
  options.shotPrefix = "shot-";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--shot" || arg == "--shot-prefix") && i + 1 < argc) {
      if (arg == "--shot") {
        options.shotFrames.push_back(std::strtoll(argv[++i], nullptr, 10));
      } else {
        options.shotPrefix = argv[++i];
      }
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty() || files.size() > 2) {
    std::fprintf(stderr, "usage: %s SCRIPT [TRACE] [--shot FRAME]... [--shot-prefix PREFIX]\n",
                 argv[0]);
    return 2;
  }
  std::ifstream in(files[0]);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], files[0].c_str());
    return 2;
  }
  varno::replay::Script script;
  try {
    script = varno::replay::ParseScript(in);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], files[0].c_str(), e.what());
    return 2;
  }
  std::ofstream file;
  if (files.size() == 2) file.open(files[1]);
  std::ostream& out = files.size() == 2 ? file : std::cout;

  char saveTemplate[] = "/tmp/varno-replay-XXXXXX";
  const char* saveDir = mkdtemp(saveTemplate);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  options.programDir = VARNO_BIN_DIR;
  // The runtime works in the program's folder: pictures go where the caller meant them.
  options.shotPrefix = std::filesystem::absolute(options.shotPrefix).string();
  options.saveDir = saveDir ? saveDir : "/tmp";
  options.onFrame = [&](const varno::replay::FrameTrace& f) {
    out << varno::replay::FormatFrame(f) << '\n';
  };
  int code = 0;
  try {
    varno::replay::Run(script, options);
  } catch (const quarlo::Error& e) {
    std::fprintf(stderr, "%s: error %lld\n", argv[0], static_cast<long long>(e.code));
    code = 1;
  }
  if (saveDir) std::filesystem::remove_all(saveDir);
  return code;
}
