// What the walk over an Ogg file's pages adds to LoadSnd: the walk alone (a pack stream of
// the file read to its end through it), against LoadSnd with its release, and against
// LoadSnd with the first fill of a streamed sound's buffer (what is done before it can be
// heard). Over the largest sound the build packs, clock.ogg (14 s, streamed), and a short
// one, tone440.ogg (2 s, decoded whole at load), from a release-mode pack as a player's
// program reads them. Processor time of this thread, median of the rounds.
//   build/bench/bench_sound_load [rounds]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "sound/ogg_pages.h"
#include "sound/sound.h"

namespace {

constexpr int64_t kKey = 0x1234;

double CpuUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double Median(int rounds, const std::function<void()>& work) {
  std::vector<double> us;
  for (int i = 0; i < rounds; ++i) {
    const double from = CpuUs();
    work();
    us.push_back(CpuUs() - from);
  }
  std::sort(us.begin(), us.end());
  return us[us.size() / 2];
}

void Release(void* object) {
  auto* header = static_cast<quarlo::ObjectHeader*>(object);
  header->dtor(header);
  FreeMem(header);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  for (const char* file : {"clock.ogg", "tone440.ogg"}) {
    const std::string path = std::string(VARNO_RES_DIR) + "/" + file;
    const std::u16string name(file, file + std::char_traits<char>::length(file));
    const std::string dir = quarlo::bench::ProgramDirWithSound(kKey, path, name);
    {
      quarlo::bench::StartedRuntime rt(dir, kKey);
      quarlo::SetSndWorkersStepped(true);  // the fill is timed on this thread
      quarlo::Str* str = quarlo::bench::MakeName(name);
      const double walk = Median(rounds, [&] {
        quarlo::Stream* s = LoadPackStream(nullptr, str);
        if (!quarlo::OggPagesReadable(s)) std::abort();
        Release(s);
      });
      const double load = Median(rounds, [&] { Release(LoadSnd(nullptr, str)); });
      const double heard = Median(rounds, [&] {
        quarlo::SndData* snd = LoadSnd(nullptr, str);
        if (snd->streaming) quarlo::StepSndWorker(snd);
        Release(snd);
      });
      std::printf("%-12s %6lld bytes  walk %8.1f us  LoadSnd %8.1f us (walk %4.1f%%)  "
                  "LoadSnd and first fill %8.1f us (walk %4.1f%%)\n",
                  file, static_cast<long long>(std::filesystem::file_size(path)), walk, load,
                  100.0 * walk / load, heard, 100.0 * walk / heard);
      quarlo::SetSndWorkersStepped(false);
      FreeMem(str);
    }
    std::filesystem::remove_all(dir);
  }
  return 0;
}
