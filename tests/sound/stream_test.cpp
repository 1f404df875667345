// Streamed sounds and their worker: PlaySnd leaves the decoding to the worker and the sound
// is heard from the asked point once the worker's refill is in; the worker's checks follow
// the playback rate; a released sound's worker is woken, not waited out. Told by the
// worker's events and by a mix the tests run themselves, never by the wall clock.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sound_fixture.h"

namespace quarlo::test {
namespace {


// clock.ogg (14 s, 44100 Hz stereo) plays 300 Hz in its first second and 100 Hz more in
// each second after.
double ClockSecond(const Mix& m, double factor = 1.0) {
  return (m.ToneHz(Stepped::kRate) / factor - 300.0) / 100.0;
}

// Decoding on whichever thread, counted.
std::atomic<int> decodesHere{0}, decodesElsewhere{0};
std::thread::id caller;
void CountingDecode(void* decoder, uint8_t* dst, int64_t bytes, int64_t loopPos) {
  ++(std::this_thread::get_id() == caller ? decodesHere : decodesElsewhere);
  DecodeOgg(decoder, dst, bytes, loopPos);
}

// The workers' events in the order they came.
class EventLog {
 public:
  struct Entry {
    const SndData* snd;
    SndWorkerEvent event;
    int64_t sleepMicros;
  };
  EventLog() {
    Log().clear();
    SetSndWorkerHook(&Record);
  }
  ~EventLog() { SetSndWorkerHook(nullptr); }
  size_t Size() const {
    std::lock_guard<std::mutex> hold(Lock());
    return Log().size();
  }
  // Waits for the first entry at or after from that matches; its index.
  template <typename F>
  size_t WaitFor(size_t from, F matches) const {
    size_t found = SIZE_MAX;
    EXPECT_TRUE(test::WaitFor([&] {
      std::lock_guard<std::mutex> hold(Lock());
      for (size_t i = from; i < Log().size(); ++i) {
        if (matches(Log()[i])) {
          found = i;
          return true;
        }
      }
      return false;
    })) << "the worker never reported it";
    return found;
  }
  std::vector<SndWorkerEvent> Of(const SndData* snd, size_t from) const {
    std::lock_guard<std::mutex> hold(Lock());
    std::vector<SndWorkerEvent> events;
    for (size_t i = from; i < Log().size(); ++i) {
      if (Log()[i].snd == snd) events.push_back(Log()[i].event);
    }
    return events;
  }

 private:
  static std::mutex& Lock() {
    static std::mutex m;
    return m;
  }
  static std::vector<Entry>& Log() {
    static std::vector<Entry> log;
    return log;
  }
  static void Record(const SndData* snd, SndWorkerEvent e, int64_t sleepMicros) {
    std::lock_guard<std::mutex> hold(Lock());
    Log().push_back({snd, e, sleepMicros});
  }
};

TEST(StreamedPlay, PlaySndLeavesTheDecodingToTheWorkerAndIsSilentUntilItsRefillIsIn) {
  Stepped st;
  SndRef s = LoadTestSnd(st.rt(), "clock.ogg");
  StepSndWorker(s.get());  // the first fill: seconds 0 and 1
  caller = std::this_thread::get_id();
  s->decode = CountingDecode;
  decodesHere = 0;

  PlaySnd(s.get(), 12, true, 10);
  EXPECT_EQ(decodesHere, 0);
  EXPECT_TRUE(ChkPlayingSnd(s.get()));
  EXPECT_EQ(PosSnd(s.get()), 0.0);
  // Not what the buffer held before: nothing, until the worker has been.
  EXPECT_TRUE(Stepped::Next(Stepped::Frames(0.3)).Silent());
  EXPECT_EQ(PosSnd(s.get()), 0.0);
  StepSndWorker(s.get());
  EXPECT_EQ(decodesHere, 2);  // both halves, by the (stepped) worker
  EXPECT_NEAR(ClockSecond(Stepped::Next(Stepped::Frames(0.3))), 12, 0.25);
  EXPECT_TRUE(ChkPlayingSnd(s.get()));

  // Asked twice before the worker's turn: the last one is heard.
  PlaySnd(s.get(), 3, true, 0);
  PlaySnd(s.get(), 7, true, 0);
  StepSndWorker(s.get());
  EXPECT_NEAR(ClockSecond(Stepped::Next(Stepped::Frames(0.3))), 7, 0.25);

  // Stopped before the worker's turn: it stays stopped.
  PlaySnd(s.get(), 5, true, 0);
  StopSnd(s.get());
  EXPECT_FALSE(ChkPlayingSnd(s.get()));
  StepSndWorker(s.get());
  EXPECT_FALSE(ChkPlayingSnd(s.get()));
  EXPECT_TRUE(Stepped::Next(Stepped::Frames(0.3)).Silent());
}

TEST(StreamedPlay, TheWorkerDecodesOnItsOwnThreadNeverOnTheCallers) {
  Runtime rt;
  EventLog log;
  SndRef s = LoadTestSnd(rt, "clock.ogg");
  log.WaitFor(0, [&](const EventLog::Entry& e) {
    return e.snd == s.get() && e.event == SndWorkerEvent::Sleeping;  // the first fill is in
  });
  caller = std::this_thread::get_id();
  decodesHere = decodesElsewhere = 0;
  s->decode = CountingDecode;  // read by the worker only after it is woken below
  const size_t mark = log.Size();
  PlaySnd(s.get(), 12, true, 10);
  log.WaitFor(mark, [&](const EventLog::Entry& e) {
    return e.snd == s.get() && e.event == SndWorkerEvent::Restarted;
  });
  EXPECT_EQ(decodesHere, 0);
  EXPECT_GE(decodesElsewhere, 2);
  EXPECT_TRUE(ChkPlayingSnd(s.get()));
}

TEST(StreamedPlay, ALoopSectionShorterThanASecondIsDecodedOnceAndRepeatedFromMemory) {
  Stepped st;
  SndRef s = LoadTestSnd(st.rt(), "clock.ogg");
  const struct {
    const char* what;
    double loopStart;
    int64_t seeksIn10Seconds;  // after the restart's
  } cases[] = {
      {"the last frame", (14 * 44100 - 1) / 44100.0, 0},
      {"half a second", 13.5, 0},
      {"three seconds: once a pass", 11.0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlaySnd(s.get(), 13.9, true, c.loopStart);
    StepSndWorker(s.get());
    // The restart's seek, and the section's once it is reached.
    const int64_t seeks = OggSeeks(s->decoder);
    for (int i = 0; i < 40; ++i) {
      Stepped::Next(Stepped::Frames(0.25));
      StepSndWorker(s.get());
    }
    EXPECT_LE(OggSeeks(s->decoder) - seeks, c.seeksIn10Seconds);
  }
  // What is repeated is the section itself: the last second's tone.
  PlaySnd(s.get(), 13.9, true, 13.5);
  StepSndWorker(s.get());
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(ClockSecond(Stepped::Next(Stepped::Frames(0.25))), 13, 0.25);
    StepSndWorker(s.get());
  }
}

TEST(StreamedPlay, ARestartBringsBackAStreamWhoseDataHadEnded) {
  Stepped st;
  SndRef s = LoadTestSnd(st.rt(), "clock.ogg");
  PlaySnd(s.get(), 13.8, true, 13);
  s->loopPos = 1'000'000'000;  // as damaged data: nothing comes even from the loop point
  StepSndWorker(s.get());
  EXPECT_NEAR(ClockSecond(Stepped::Next(Stepped::Frames(0.15))), 13, 0.25);
  Stepped::Next(Stepped::Frames(0.1));
  EXPECT_TRUE(Stepped::Next(Stepped::Frames(0.5)).Silent());
  PlaySnd(s.get(), 2, true, 0);
  StepSndWorker(s.get());
  EXPECT_NEAR(ClockSecond(Stepped::Next(Stepped::Frames(0.3))), 2, 0.25);
}

TEST(StreamedPlay, TheWorkerChecksFiveTimesWhileAHalfPlaysAtAnyFrequency) {
  Stepped st;
  SndRef s = LoadTestSnd(st.rt(), "clock.ogg");
  StepSndWorker(s.get());
  for (double factor : {0.01, 0.5, 1.0, 2.0, mixer::kFreqMax / 44100.0}) {
    SCOPED_TRACE(factor);
    FreqSnd(s.get(), factor);
    // A half is one second of the sound: 44100 frames at the buffer's frequency.
    const double halfPlays = 44100.0 / mixer::GetFrequency(s->buffer);
    const double sleep = static_cast<double>(StepSndWorker(s.get())) / 1e6;
    EXPECT_LE(sleep, halfPlays / 5);
    EXPECT_GE(sleep, halfPlays / 5 * 0.99);  // and not needlessly more often
  }
}

TEST(StreamedPlay, AtTheHighestFrequencyALateWorkerStillRefillsInTime) {
  Stepped st;
  SndRef s = LoadTestSnd(st.rt(), "clock.ogg");
  const double factor = mixer::kFreqMax / 44100.0;  // a half plays in 0.22 s
  FreqSnd(s.get(), factor);
  PlaySnd(s.get(), 0, true, 0);
  int64_t sleep = StepSndWorker(s.get());
  // Each second of the sound plays for 1 / factor seconds; the worker comes a whole sleep
  // late every time, as on a loaded machine.
  Mix heard;
  const int64_t total = Stepped::Frames(12.0 / factor);
  while (static_cast<int64_t>(heard.Count()) < total) {
    const Mix m = Stepped::Next(std::max<int64_t>(1, 2 * sleep * Stepped::kRate / 1'000'000));
    heard.frames.insert(heard.frames.end(), m.frames.begin(), m.frames.end());
    sleep = StepSndWorker(s.get());
  }
  for (int second = 0; second < 12; ++second) {
    SCOPED_TRACE(second);
    // The middle half of the second's time.
    const auto from = static_cast<size_t>(Stepped::Frames((second + 0.25) / factor));
    const auto count = static_cast<size_t>(Stepped::Frames(0.5 / factor));
    Mix part;
    part.frames.assign(heard.frames.begin() + 2 * from, heard.frames.begin() + 2 * (from + count));
    EXPECT_NEAR(ClockSecond(part, factor), second, 0.25);
  }
}

TEST(ReleaseSnd, AStreamingWorkerIsWokenNotWaitedOut) {
  Runtime rt;
  EventLog log;
  SndRef s = LoadTestSnd(rt, "clock.ogg");
  PlaySnd(s.get(), 0, true, 0);
  // At 132 Hz a half of this 44100 Hz sound plays for over five minutes: the worker sleeps
  // more than a minute between checks, which a release must not wait out.
  FreqSnd(s.get(), 0.003);
  log.WaitFor(0, [&](const EventLog::Entry& e) {
    return e.snd == s.get() && e.event == SndWorkerEvent::Sleeping && e.sleepMicros > 60'000'000;
  });
  const size_t mark = log.Size();
  const SndData* released = s.get();
  s.reset();
  const std::vector<SndWorkerEvent> events = log.Of(released, mark);
  EXPECT_EQ(events, (std::vector<SndWorkerEvent>{SndWorkerEvent::Woken, SndWorkerEvent::Ended}));
}

}  // namespace
}  // namespace quarlo::test
