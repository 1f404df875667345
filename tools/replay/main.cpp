// Replays a script on the real game and writes the trace, one line per presented frame.
//   varno_replay SCRIPT [TRACE]      (TRACE defaults to standard output)
// Run from anywhere: the game's data is taken from the build's bin/ folder, the hi-score is
// kept in a fresh temporary folder.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "harness.h"
#include "quarlo/error.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s SCRIPT [TRACE]\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 2;
  }
  varno::replay::Script script;
  try {
    script = varno::replay::ParseScript(in);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], e.what());
    return 2;
  }
  std::ofstream file;
  if (argc == 3) file.open(argv[2]);
  std::ostream& out = argc == 3 ? file : std::cout;

  char saveTemplate[] = "/tmp/varno-replay-XXXXXX";
  const char* saveDir = mkdtemp(saveTemplate);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  varno::replay::Options options;
  options.programDir = VARNO_BIN_DIR;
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
