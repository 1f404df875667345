// What a streamed sound costs the program's thread: PlaySnd on a 12-second 44100 Hz stereo
// sound from the pack, from its start and near its end with loop sections down to one frame,
// against 1 ms; ReleaseSnd of a sound whose worker sleeps, against one refill (one second
// decoded into a half, timed on a stepped worker, which runs on this thread).
//   build/bench/bench_sound [plays]
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "pack_writer.h"
#include "sound/mixer.h"
#include "sound/sound.h"

namespace {

using Clock = std::chrono::steady_clock;
using quarlo::SndData;
using quarlo::SndWorkerEvent;

constexpr int64_t kKey = 0x1234;
constexpr double kLength = 12.0;
constexpr double kLastFrame = (kLength * 44100 - 1) / 44100;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The processor time this thread has used, in ms: work done, not waits.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The workers' events, waited for instead of slept through.
std::mutex eventLock;
std::condition_variable eventCame;
std::vector<std::pair<const SndData*, SndWorkerEvent>> events;

void Record(const SndData* snd, SndWorkerEvent e, int64_t) {
  std::lock_guard<std::mutex> hold(eventLock);
  events.emplace_back(snd, e);
  eventCame.notify_all();
}
size_t Mark() {
  std::lock_guard<std::mutex> hold(eventLock);
  return events.size();
}
void Await(const SndData* snd, SndWorkerEvent e, size_t from) {
  std::unique_lock<std::mutex> hold(eventLock);
  eventCame.wait(hold, [&] {
    for (size_t i = from; i < events.size(); ++i) {
      if (events[i].first == snd && events[i].second == e) return true;
    }
    return false;
  });
}

struct Times {
  std::vector<double> ms;
  double Median() {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
  }
  double P99() {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() * 99 / 100];
  }
  double Max() { return *std::max_element(ms.begin(), ms.end()); }
};

SndData* Load(quarlo::Str* name) { return LoadSnd(nullptr, name); }
void Release(SndData* s) {
  s->header.dtor(s);
  FreeMem(s);
}

// One refill on a stepped worker: the cursor put into the other half, then one step.
double RefillMs(quarlo::Str* name, int count) {
  quarlo::SetSndWorkersStepped(true);
  SndData* s = Load(name);
  quarlo::SetSndWorkersStepped(false);
  quarlo::StepSndWorker(s);  // the first fill
  PlaySnd(s, 3, true, 0);
  quarlo::StepSndWorker(s);
  const auto half = static_cast<uint32_t>(s->bytesPerSec);
  Times t;
  for (int i = 0; i < count; ++i) {
    quarlo::mixer::SetCurrentPosition(s->buffer, i % 2 == 0 ? half + 4 : 0);
    const auto t0 = Clock::now();
    quarlo::StepSndWorker(s);
    t.ms.push_back(Ms(Clock::now() - t0));
  }
  Release(s);
  return t.Median();
}

}  // namespace

int main(int argc, char** argv) {
  const int plays = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;

  const std::string dir = quarlo::bench::ProgramDirWithSound(kKey, QUARLO_BENCH_SOUND, u"long.ogg");
  setenv("SDL_VIDEODRIVER", "offscreen", 0);

  {
    quarlo::bench::StartedRuntime runtime(dir, kKey);
    quarlo::Str* name = quarlo::bench::MakeName(u"long.ogg");
    quarlo::SetSndWorkerHook(&Record);

    const double refill = RefillMs(name, 20);
    std::printf("one refill (a second of sound into a half): %.3f ms (median of 20)\n", refill);

    // PlaySnd, each call after the worker has carried out the one before.
    SndData* s = Load(name);
    Await(s, SndWorkerEvent::Sleeping, 0);
    const struct {
      const char* what;
      double start, loopStart;
    } cases[] = {
        {"from the start, looping from it", 0, 0},
        {"near the end, a 1-frame loop section at the end", 11.9, kLastFrame},
        {"mid-sound, a 10 ms loop section at the end", 6, kLength - 0.01},
        {"at the last frame, looping from it", kLastFrame, kLastFrame},
    };
    double worst = 0;
    for (const auto& c : cases) {
      Times t, cpu;
      for (int i = 0; i < plays; ++i) {
        const size_t mark = Mark();
        const double c0 = CpuMs();
        const auto t0 = Clock::now();
        PlaySnd(s, c.start, true, c.loopStart);
        t.ms.push_back(Ms(Clock::now() - t0));
        cpu.ms.push_back(CpuMs() - c0);
        Await(s, SndWorkerEvent::Restarted, mark);
        Await(s, SndWorkerEvent::Sleeping, mark);
      }
      worst = std::max(worst, t.P99());
      std::printf("PlaySnd %s: median %.4f ms, 99th percentile %.4f ms, max %.4f ms; "
                  "the caller's processor time at most %.4f ms\n",
                  c.what, t.Median(), t.P99(), t.Max(), cpu.Max());
    }
    // A maximum above the percentile is a wait for a thread the machine did not run (the
    // worker or the mixer holding a lock for a moment), not work: see the load.
    std::printf("PlaySnd: the worst 99th percentile %.4f ms: %.3f of the 1 ms allowed\n", worst,
                worst / 1.0);

    // With the 1-frame section playing: the worker's passes go on while the sound is
    // released at once.
    Times release;
    Release(s);
    for (int i = 0; i < plays; ++i) {
      SndData* r = Load(name);
      const size_t mark = Mark();
      PlaySnd(r, 11.9, true, kLastFrame);
      Await(r, SndWorkerEvent::Restarted, mark);
      Await(r, SndWorkerEvent::Sleeping, mark);
      const auto t0 = Clock::now();
      Release(r);
      release.ms.push_back(Ms(Clock::now() - t0));
    }
    std::printf("ReleaseSnd of a playing streamed sound: median %.4f ms, 99th percentile %.4f ms, "
                "max %.4f ms: %.3f of one refill (median), %.3f (99th percentile)\n",
                release.Median(), release.P99(), release.Max(), release.Median() / refill,
                release.P99() / refill);
    std::ifstream load("/proc/loadavg");
    std::string avg;
    std::getline(load, avg);
    std::printf("load average while measured: %s\n", avg.c_str());

    quarlo::SetSndWorkerHook(nullptr);
    FreeMem(name);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
