// The game's own cost per stage frame over a long replay: all the work of a frame but the
// pacing wait and the presenting, measured from the end of one frame step to the start of
// the next. Also the process's peak memory and what the loaded textures take on the device
// (decoded to plain texels on a software rasterizer, as blocks elsewhere).
//   build/bench/bench_game_frame [frames]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "draw/device.h"
#include "harness.h"
#include "support/fight_pilot.h"

int main(int argc, char** argv) {
  const int64_t frames = argc > 1 ? std::atoll(argv[1]) : 7200;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  char saveTemplate[] = "/tmp/varno-bench-XXXXXX";
  const std::string saves = mkdtemp(saveTemplate);

  using Clock = std::chrono::steady_clock;
  Clock::time_point frameStart{};
  std::vector<double> us;
  bool inStage = false;
  uint64_t textureBytes = 0;
  bool decoded = false;
  varno::test::KeyHands hands;
  varno::replay::Options options;
  options.programDir = VARNO_BIN_DIR;
  options.saveDir = saves;
  options.afterAct = [&] { frameStart = Clock::now(); };
  options.onFrame = [&](const varno::replay::FrameTrace& f) {
    inStage = f.scene == 1;
    textureBytes = std::max(textureBytes, quarlo::Gfx().device->TextureBytes());
    decoded = !quarlo::Gfx().device->Caps().nativeBlockTextures;
    if (inStage && frameStart != Clock::time_point{}) {
      us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - frameStart).count());
    }
  };
  options.pilot = [&](varno::Stage* stage) { return varno::test::Pilot(stage, hands); };
  varno::replay::Script script{11, {{static_cast<uint64_t>(frames), {}}}};
  varno::replay::Run(script, options);
  std::filesystem::remove_all(saves);

  std::sort(us.begin(), us.end());
  double sum = 0;
  for (double v : us) sum += v;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%zu stage frames: game work per frame mean %.1f us, median %.1f us, "
              "99th percentile %.1f us, max %.1f us (a frame is 16667 us); peak memory %ld MiB\n",
              us.size(), sum / static_cast<double>(us.size()), us[us.size() / 2],
              us[us.size() * 99 / 100], us.back(), usage.ru_maxrss / 1024);
  std::printf("textures on the device: %.1f MiB (%s)\n", static_cast<double>(textureBytes) / 1048576.0,
              decoded ? "software rasterizer: decoded to RGBA8" : "DXT5 blocks as loaded");
  return 0;
}
