// Frame pacing: 16, 17, 17 ms in turn, the carry of a late frame, and the frame rate.
#include <gtest/gtest.h>

#include "quarlo/exports_decl.h"
#include "support/support.h"
#include "lifecycle/frame_clock.h"

namespace quarlo::test {
namespace {

TEST(Pacing, FramesThatFinishEarlyPaceAt16And17And17) {
  FakeClock clock;
  FrameClock fc;
  StartFrameClock(fc, clock);
  std::vector<int64_t> steps;
  for (int i = 0; i < 6; ++i) {
    const int64_t before = fc.refTime;
    PaceFrame(fc, clock);
    steps.push_back(fc.refTime - before);
  }
  EXPECT_EQ(steps, (std::vector<int64_t>{16, 17, 17, 16, 17, 17}));
  // Sleep all but the last millisecond, then watch the clock up to the target.
  EXPECT_EQ(clock.sleeps, (std::vector<int64_t>{15, 16, 16, 15, 16, 16}));
  EXPECT_EQ(clock.spins.back(), fc.refTime);
}

struct LateCase {
  const char* name;
  int64_t lateness;      // how far past the frame's target its work ended
  int64_t sleep;         // what the step sleeps
  int64_t refFromT;      // refTime minus the clock reading after the sleep
};

TEST(Pacing, LateAndNearlyDueFrames) {
  const LateCase cases[] = {
      {"30 ms late: the next target moves 30 ms later", 30, 1, 30},
      {"150 ms late: the lateness is dropped", 150, 1, 0},
      {"2 ms still to go: sleep 1 ms, target 2 ms earlier", -2, 1, -2},
      {"exactly on time", 0, 1, 0},
      {"99 ms late still carries", 99, 1, 99},
      {"100 ms late is dropped", 100, 1, 0},
  };
  for (const LateCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    FrameClock fc;
    StartFrameClock(fc, clock);
    clock.now = fc.refTime + 16 + c.lateness;
    PaceFrame(fc, clock);
    ASSERT_EQ(clock.sleeps, std::vector<int64_t>{c.sleep});
    EXPECT_TRUE(clock.spins.empty());
    EXPECT_EQ(fc.refTime - clock.now, c.refFromT);
  }
}

TEST(Pacing, ThreeMillisecondsToGoSleepsTwoThenWatchesTheClock) {
  FakeClock clock;
  FrameClock fc;
  StartFrameClock(fc, clock);
  clock.now = fc.refTime + 13;  // budget 16: 3 ms remain
  const int64_t target = fc.refTime + 16;
  PaceFrame(fc, clock);
  EXPECT_EQ(clock.sleeps, std::vector<int64_t>{2});
  EXPECT_EQ(clock.spins, std::vector<int64_t>{target});
  EXPECT_EQ(fc.refTime, target);
}

TEST(Pacing, LateFrameDelaysTheNextTarget) {
  FakeClock clock;
  FrameClock fc;
  StartFrameClock(fc, clock);
  clock.now = fc.refTime + 16 + 30;
  PaceFrame(fc, clock);
  const int64_t t = clock.now;
  PaceFrame(fc, clock);  // budget 17 from t + 30
  EXPECT_EQ(clock.now, t + 30 + 17);
}

TEST(Pacing, FrameRateAfterAStall) {
  FakeClock clock;
  FrameClock fc;
  StartFrameClock(fc, clock);
  for (int i = 0; i < 10; ++i) PaceFrame(fc, clock);
  EXPECT_EQ(fc.fps, 0);
  clock.now += 5000;
  PaceFrame(fc, clock);
  EXPECT_EQ(fc.fps, 11);  // the ten before the stall and this one
  for (int i = 0; i < 3; ++i) {
    PaceFrame(fc, clock);
    EXPECT_EQ(fc.fps, 1);  // each call completes one more counting second
  }
}

TEST(Pacing, GetFPSIsZeroForTheFirstSecondThenOne) {
  ScopedFakeClock fake;
  Runtime rt;
  for (int i = 0; i < 59; ++i) Act();
  EXPECT_EQ(GetFPS(), 0.0);
  Act();
  EXPECT_EQ(GetFPS(), 1.0);
}

TEST(Clock, SysTimeIsTheLow32BitsAndUnixTimeTheCalendar) {
  ScopedFakeClock fake;
  fake.clock.now = (int64_t{5} << 32) + 1234;
  EXPECT_EQ(GetSysTime(), 1234);
  EXPECT_EQ(GetUnixTime(), fake.clock.unix);
}

}  // namespace
}  // namespace quarlo::test
