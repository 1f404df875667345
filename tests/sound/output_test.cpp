// What the device plays, read back from SDL's disk driver: levels, pan, pitch, stop,
// looping, a streamed sound's loop point, and the master volume.
#include "sound_fixture.h"

namespace quarlo::test {
namespace {

constexpr uint32_t kRate = DiskAudio::kRate;
// The test tone: 440 Hz at half of full scale, about 9 dB below it.
constexpr double kToneDb = -9.03;

TEST(SoundOutput, VolumeSetsTheLevelAndHalfVolumeIs25DbLower) {
  DiskAudio disk;
  SndRef s = LoadTestSnd(disk.rt(), "tone440.ogg");
  PlaySnd(s.get(), 0, true, 0);
  Mix full = disk.After(disk.Now());
  EXPECT_NEAR(full.LevelDb(0), kToneDb, 1.0);
  EXPECT_NEAR(full.LevelDb(1), kToneDb, 1.0);
  EXPECT_NEAR(full.ToneHz(kRate), 440.0, 15.0);

  VolumeSnd(s.get(), 0.5);
  Mix half = disk.After(disk.Now());
  EXPECT_NEAR(half.LevelDb(0) - full.LevelDb(0), -25.0, 0.5);
  EXPECT_NEAR(half.LevelDb(1) - full.LevelDb(1), -25.0, 0.5);
}

TEST(SoundOutput, PanLowersTheFarChannel) {
  DiskAudio disk;
  SndRef s = LoadTestSnd(disk.rt(), "tone440.ogg");
  PlaySnd(s.get(), 0, true, 0);
  Mix centre = disk.After(disk.Now());
  PanSnd(s.get(), 0.5);
  Mix right = disk.After(disk.Now());
  EXPECT_NEAR(right.LevelDb(0) - centre.LevelDb(0), -50.0, 1.0);
  EXPECT_NEAR(right.LevelDb(1) - centre.LevelDb(1), 0.0, 0.1);
  PanSnd(s.get(), -0.2);
  Mix left = disk.After(disk.Now());
  EXPECT_NEAR(left.LevelDb(0) - centre.LevelDb(0), 0.0, 0.1);
  EXPECT_NEAR(left.LevelDb(1) - centre.LevelDb(1), -20.0, 0.5);
}

TEST(SoundOutput, FrequencyFactorTwoDoublesThePitchAndOneRestoresIt) {
  DiskAudio disk;
  SndRef s = LoadTestSnd(disk.rt(), "tone440.ogg");
  PlaySnd(s.get(), 0, true, 0);
  EXPECT_NEAR(disk.After(disk.Now()).ToneHz(kRate), 440.0, 15.0);
  FreqSnd(s.get(), 2.0);
  EXPECT_NEAR(disk.After(disk.Now()).ToneHz(kRate), 880.0, 15.0);
  FreqSnd(s.get(), 1.0);
  EXPECT_NEAR(disk.After(disk.Now()).ToneHz(kRate), 440.0, 15.0);
}

TEST(SoundOutput, StopGivesSilence) {
  DiskAudio disk;
  SndRef s = LoadTestSnd(disk.rt(), "tone440.ogg");
  PlaySnd(s.get(), 0, true, 0);
  EXPECT_FALSE(disk.After(disk.Now()).Silent());
  StopSnd(s.get());
  EXPECT_TRUE(disk.After(disk.Now()).Silent());
}

TEST(SoundOutput, AShortSoundPlayedLoopingRepeatsAndPlayedOnceEnds) {
  DiskAudio disk;
  SndRef looping = LoadTestSnd(disk.rt(), "tone440.ogg");  // 2 s
  PlaySnd(looping.get(), 1.5, true, 0);
  const int64_t mark = disk.Now();
  // Half a second to its end, then round again from its start: the tone goes on.
  Mix again = disk.After(mark, DiskAudio::Seconds(1.0));
  EXPECT_NEAR(again.LevelDb(0), kToneDb, 1.0);
  Mix third = disk.After(mark, DiskAudio::Seconds(3.0));
  EXPECT_NEAR(third.LevelDb(0), kToneDb, 1.0);
  EXPECT_TRUE(ChkPlayingSnd(looping.get()));

  StopSnd(looping.get());
  SndRef once = LoadTestSnd(disk.rt(), "tone440.ogg");
  PlaySnd(once.get(), 1.5, false, 0);
  const int64_t onceMark = disk.Now();
  EXPECT_NEAR(disk.After(onceMark).LevelDb(0), kToneDb, 1.0);
  EXPECT_TRUE(disk.After(onceMark, DiskAudio::Seconds(1.0)).Silent());
  EXPECT_FALSE(ChkPlayingSnd(once.get()));
}

// clock.ogg plays 300 Hz in its first second and 100 Hz more in each second after.
double ClockSecond(const Mix& m) { return (m.ToneHz(kRate) - 300.0) / 100.0; }

TEST(SoundOutput, AStreamedSoundStartsWhereAskedAndReturnsToItsLoopPoint) {
  DiskAudio disk;
  SndRef s = LoadTestSnd(disk.rt(), "clock.ogg");  // 14 s
  PlaySnd(s.get(), 12, true, 10);
  const int64_t mark = disk.Now();
  const struct {
    double at;       // seconds of output after the call
    double second;   // the second of the sound heard then
  } heard[] = {{0.3, 12}, {1.3, 13}, {2.3, 10}, {3.3, 11}, {4.3, 12}, {5.3, 13}, {6.3, 10}};
  for (const auto& h : heard) {
    SCOPED_TRACE(h.at);
    EXPECT_NEAR(ClockSecond(disk.After(mark, DiskAudio::Seconds(h.at))), h.second, 0.25);
  }
  // Played again, it starts again from its own start.
  PlaySnd(s.get(), 5, true, 0);
  const int64_t again = disk.Now();
  EXPECT_NEAR(ClockSecond(disk.After(again, DiskAudio::Seconds(0.3))), 5, 0.25);
  EXPECT_NEAR(ClockSecond(disk.After(again, DiskAudio::Seconds(2.3))), 7, 0.25);
}

TEST(SoundOutput, MasterVolumeZeroSilencesEverySoundAndOneRestoresEach) {
  DiskAudio disk;
  SndRef tone = LoadTestSnd(disk.rt(), "tone440.ogg");
  SndRef clock = LoadTestSnd(disk.rt(), "clock.ogg");
  VolumeSnd(clock.get(), 0.5);
  PlaySnd(tone.get(), 0, true, 0);
  PlaySnd(clock.get(), 0, true, 0);
  Mix both = disk.After(disk.Now());
  SetMasterVolume(0.0);
  EXPECT_TRUE(disk.After(disk.Now()).Silent());
  SetMasterVolume(1.0);
  Mix back = disk.After(disk.Now());
  EXPECT_NEAR(back.LevelDb(0), both.LevelDb(0), 0.5);
  // Each at its own volume: the tone alone is as loud as before, the clock 25 dB below it.
  StopSnd(clock.get());
  EXPECT_NEAR(disk.After(disk.Now()).LevelDb(0), kToneDb, 1.0);
  StopSnd(tone.get());
  PlaySnd(clock.get(), 0, true, 0);
  EXPECT_NEAR(disk.After(disk.Now()).LevelDb(0), kToneDb - 25.0, 1.0);
}

TEST(SoundOutput, TheMixClipsInsteadOfWrapping) {
  DiskAudio disk;
  // Four tones of half of full scale in step: twice full scale, held at the top.
  std::vector<SndRef> tones;
  for (int i = 0; i < 4; ++i) tones.push_back(LoadTestSnd(disk.rt(), "tone440.ogg"));
  for (SndRef& t : tones) PlaySnd(t.get(), 0, true, 0);
  Mix m = disk.After(disk.Now());
  int clipped = 0;
  for (size_t i = 1; i < m.Count(); ++i) {
    const int16_t v = m.frames[2 * i], prev = m.frames[2 * (i - 1)];
    clipped += v == 32767 || v == -32768;
    EXPECT_LT(std::abs(v - prev), 20000) << "a wrapped sample at " << i;
  }
  EXPECT_GT(clipped, 100);
}

TEST(SoundOutput, TheFreedesktopBellIsHeard) {
  DiskAudio disk;
  SndRef s = LoadTestSnd(disk.rt(), "bell.ogg");
  PlaySnd(s.get(), 0, false, 0);
  Mix m = disk.After(disk.Now(), -DiskAudio::kLatency, DiskAudio::kLatency + DiskAudio::Seconds(0.14));
  EXPECT_GT(m.LevelDb(0), -40.0);
  EXPECT_GT(m.LevelDb(1), -40.0);
}

}  // namespace
}  // namespace quarlo::test
