// Replays the real game on the real runtime, headless: the pad follows a script frame by
// frame, the runtime's generator starts from the script's seed, the clock never sleeps, and
// every presented frame's state is handed to the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "script.h"

namespace varno {
class Stage;
}

namespace varno::replay {

struct EnemyTrace {
  int64_t slot;
  double x, y;
  int64_t state, line, hp;
};

struct FrameTrace {
  int64_t frame = 0;  // presented frames since the run began, from 0
  int64_t scene = 0;  // 0 title, 1 stage
  // The stage's state; meaningful when scene is 1.
  int64_t stageFrame = 0;
  double playerX = 0, playerY = 0;
  int64_t playerState = 0, playerLine = 0, playerDir = 0;
  int64_t comboStep = 0;  // the step of the three-step combo the fighter is in
  bool visible = true;    // false while it blinks after a knock-back
  int64_t score = 0, hiscore = 0, combo = 0, turnsLeft = 0;
  std::vector<EnemyTrace> enemies;  // live slots only
  int64_t rndCalls = 0;             // draws from the runtime's generator so far
};

// One line of text per frame, for trace files and diffs.
std::string FormatFrame(const FrameTrace& frame);

struct Options {
  std::string programDir;  // the folder with Data/Res.lmd (the build's bin/)
  std::string saveDir;     // the per-user data folder the hi-score is kept under
  std::function<void(const FrameTrace&)> onFrame;
  // Called right after each frame is presented and paced (benchmarks time the game's work
  // from here to the next onFrame).
  std::function<void()> afterAct;
  // When set, decides the keys of each frame in place of the script (which still sets the
  // number of frames); the stage is null on the title. The keys it chose are written back
  // into *played, when given, so the run can be replayed from a script.
  std::function<std::vector<uint8_t>(Stage* stage)> pilot;
  Script* played = nullptr;
  // The display mode of the headless device: smaller draws faster, the game's units stay.
  uint32_t modeWidth = 1600, modeHeight = 900;
  // Presented frames to save as pictures, as "<shotPrefix><frame>.png".
  std::vector<int64_t> shotFrames;
  std::string shotPrefix;
};

// Runs the game from its title for as many frames as the script has, then closes its window
// as a player would. Returns the number of frames presented. An error other than the close
// is passed on after the runtime has been shut down.
int64_t Run(const Script& script, const Options& options);

}  // namespace varno::replay
