// What the sound tests share: the build's test sounds in a started runtime's resource
// folder, owners for loaded sounds, and the mix as SDL's disk driver writes it, measured.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "quarlo/exports_decl.h"
#include "platform/audio.h"
#include "sound/sound.h"
#include "support/support.h"

namespace quarlo::test {

inline std::string TestSoundBytes(const std::string& name) {
  return ReadFile(std::string(VARNO_RES_DIR) + "/" + name);
}

// Puts a test sound into the runtime's resource folder, under another name if asked.
inline void PutSound(Runtime& rt, const std::string& name, const std::string& as = "") {
  std::filesystem::create_directories(rt / "Res");
  WriteFile(rt / ("Res/" + (as.empty() ? name : as)), TestSoundBytes(name));
}

struct SndRelease {
  void operator()(SndData* s) const {
    s->header.dtor(s);
    FreeMem(s);
  }
};
using SndRef = std::unique_ptr<SndData, SndRelease>;

inline SndRef LoadTestSnd(Runtime& rt, const std::string& name) {
  PutSound(rt, name);
  TestStr s(std::u16string(name.begin(), name.end()));
  return SndRef(LoadSnd(nullptr, s));
}

// Loading name raises code with the name as its text.
inline void ExpectLoadRefused(const char16_t* name, int64_t code) {
  SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
  TestStr s(name);
  auto raised = Catch([&] { LoadSnd(nullptr, s); });
  ASSERT_TRUE(raised.has_value());
  EXPECT_EQ(raised->code, code);
  EXPECT_EQ(raised->text, std::u16string(name));
}

// Polls cond every 10 ms for up to a minute; true once it holds.
template <typename F>
bool WaitFor(F cond) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Stereo 16-bit frames of the mix, one channel at a time.
struct Mix {
  std::vector<int16_t> frames;  // interleaved left, right
  size_t Count() const { return frames.size() / 2; }
  // Root mean square level of a channel in decibels below full scale (-inf for silence).
  double LevelDb(int channel) const {
    double sum = 0.0;
    for (size_t i = 0; i < Count(); ++i) {
      const double v = frames[2 * i + static_cast<size_t>(channel)] / 32768.0;
      sum += v * v;
    }
    return 10.0 * std::log10(sum / static_cast<double>(Count()));
  }
  // The frequency of a steady tone on the left channel, from its sign changes.
  double ToneHz(uint32_t rate) const {
    int64_t changes = 0;
    for (size_t i = 1; i < Count(); ++i) {
      changes += (frames[2 * i] >= 0) != (frames[2 * (i - 1)] >= 0);
    }
    return static_cast<double>(changes) / 2.0 * rate / static_cast<double>(Count());
  }
  bool Silent() const {
    for (int16_t v : frames) {
      if (v != 0) return false;
    }
    return true;
  }
};

// The runtime with SDL's disk driver: every frame the device mixes is written to a file,
// so a test reads back what was played. Times are counted in frames of that file, never
// on the wall clock: a slow machine writes the same frames, later.
class DiskAudio {
 public:
  static constexpr uint32_t kRate = 44100;
  // Frames between a call and the first frame that can show it: the device's buffer in
  // flight, with room to spare.
  static constexpr int64_t kLatency = kRate / 5;

  DiskAudio() : rt_(Runtime::Options{.init = false}) {
    path_ = rt_ / "mix.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    rt_.Init();
  }
  ~DiskAudio() {
    SetMasterVolume(1.0);
    unsetenv("SDL_DISKAUDIOFILE");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  Runtime& rt() { return rt_; }

  // Frames written so far: a call made now shows from here on, after the latency.
  int64_t Now() const {
    struct stat st {};
    if (stat(path_.c_str(), &st) != 0) return 0;
    return static_cast<int64_t>(st.st_size) / 4;
  }
  // Waits until frame at is written.
  void WaitUntil(int64_t at) const {
    ASSERT_TRUE(WaitFor([&] { return Now() >= at; })) << "the device stopped writing";
  }
  // The frames [from, from + count), once written.
  Mix Read(int64_t from, int64_t count) const {
    WaitUntil(from + count);
    const std::string bytes = ReadFile(path_);
    Mix m;
    m.frames.resize(static_cast<size_t>(count) * 2);
    std::memcpy(m.frames.data(), bytes.data() + from * 4, static_cast<size_t>(count) * 4);
    return m;
  }
  // A fifth of a second of what is played from a call made at mark on, after the latency.
  Mix After(int64_t mark, int64_t offset = 0, int64_t count = kRate / 5) const {
    return Read(mark + kLatency + offset, count);
  }
  static int64_t Seconds(double s) { return static_cast<int64_t>(s * kRate); }

 private:
  Runtime rt_;
  std::string path_;
};

// A started runtime whose device does not call the mix and whose streaming workers run only
// when stepped: a test mixes and refills itself, in the order it chooses, never waiting.
class Stepped {
 public:
  static constexpr uint32_t kRate = 44100;
  Stepped() {
    platform::audio::PauseDevice(true);
    SetSndWorkersStepped(true);
  }
  ~Stepped() { SetSndWorkersStepped(false); }
  Runtime& rt() { return rt_; }
  // The next frames of the mix.
  static Mix Next(int64_t frames) {
    Mix m;
    m.frames.resize(static_cast<size_t>(frames) * 2);
    mixer::MixInto(m.frames.data(), static_cast<uint32_t>(frames), kRate);
    return m;
  }
  static int64_t Frames(double seconds) { return static_cast<int64_t>(seconds * kRate); }

 private:
  Runtime rt_;
};

}  // namespace quarlo::test
