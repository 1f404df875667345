// Reading a resource whole from the pack against reading the same bytes from a plain file.
// Prints the best time of each over several rounds and their ratio.
//   build/bench/bench_pack_read [megabytes]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "pack_writer.h"
#include "quarlo/exports_decl.h"

namespace {

// The same key goes to WritePack here and to StartedRuntime below.
constexpr int64_t kKey = 0x1234;
constexpr int kRounds = 15;

// Runs read kRounds times and keeps the fastest; the returned array is freed after the second
// clock reading, so FreeMem is not timed.
template <typename F>
double BestMs(F&& read) {
  double best = 1e300;
  for (int i = 0; i < kRounds; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    quarlo::Array* a = read();
    const auto t1 = std::chrono::steady_clock::now();
    FreeMem(a);
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 16;
  // The size is in MiB, so the default 16 shifts to 16777216 bytes.
  std::string bytes(megabytes << 20, '\0');
  uint32_t x = 12345;
  // A fixed-seed linear congruential sequence, taking the top byte of each step, so every run
  // writes the same bytes to both places.
  for (char& c : bytes) c = static_cast<char>((x = x * 1664525 + 1013904223) >> 24);

  char dirTemplate[] = "/tmp/quarlo-bench-XXXXXX";
  const std::string dir = mkdtemp(dirTemplate);
  std::filesystem::create_directories(dir + "/Data");
  std::ofstream(dir + "/Data/Res.lmd", std::ios::binary)
      << quarlo::pack::WritePack(kKey, [&] {
           auto resources = quarlo::bench::BuiltInEffects();
           resources.push_back({u"big.bin", bytes});
           return resources;
         }());
  // The identical bytes as a plain file in the program folder, for the comparison read.
  std::ofstream(dir + "/big.bin", std::ios::binary) << bytes;

  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  {
    // The block closes, shutting the runtime down, before the folder is removed.
    quarlo::bench::StartedRuntime runtime(dir, kKey);
    quarlo::Str* name = quarlo::bench::MakeName(u"big.bin");
    const double pack = BestMs([&] { return ReadPackAll(name); });
    const double file = BestMs([&] { return ReadFileAll(name); });
    std::printf("%zu MiB: pack %.3f ms, plain file %.3f ms, pack / file = %.2f\n", megabytes,
                pack, file, pack / file);
    FreeMem(name);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
