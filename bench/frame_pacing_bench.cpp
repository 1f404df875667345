// Runs the frame step on the real clock and reports how well it keeps 60 frames per second:
// the mean frame time, its spread, and GetFPS at the end.
//   build/bench/bench_frame_pacing [frames]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "pack_writer.h"
#include "quarlo/exports_decl.h"

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  char dirTemplate[] = "/tmp/quarlo-bench-XXXXXX";
  const std::string dir = mkdtemp(dirTemplate);
  std::filesystem::create_directories(dir + "/Data");
  constexpr int64_t kKey = 0x1234;
  std::ofstream(dir + "/Data/Res.lmd", std::ios::binary) << quarlo::pack::WritePack(kKey, quarlo::bench::BuiltInEffects());

  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::vector<double> ms;
  double fps = 0;
  {
    quarlo::bench::StartedRuntime runtime(dir, kKey);
    auto last = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
      Act();
      const auto now = std::chrono::steady_clock::now();
      ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
    }
    fps = GetFPS() * 60.0;
  }
  std::filesystem::remove_all(dir);

  ms.erase(ms.begin());  // the first frame starts from Init, not from a frame
  double sum = 0, sq = 0;
  for (double v : ms) sum += v;
  const double mean = sum / static_cast<double>(ms.size());
  for (double v : ms) sq += (v - mean) * (v - mean);
  std::sort(ms.begin(), ms.end());
  std::printf("%zu frames: mean %.3f ms (60 fps is 16.667), sd %.3f ms, min %.3f, max %.3f, "
              "last counted second %.0f frames\n",
              ms.size(), mean, std::sqrt(sq / static_cast<double>(ms.size())), ms.front(),
              ms.back(), fps);
  return 0;
}
