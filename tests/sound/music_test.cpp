// Background music: the same-name rule, hard changes, fades, cross-fades and their
// interruptions, checked through the tracks' records frame by frame, and on the mix.
#include <cmath>
#include <limits>
#include <numbers>

#include "sound/music.h"
#include "sound_fixture.h"

namespace quarlo::test {
namespace {

// Tracks that tell themselves apart: short steady tones of 330 and 660 Hz, and a streamed
// one of 550 Hz.
class Music : public ::testing::Test {
 protected:
  // Puts the three tracks into rt_ before any test body asks for one by name.
  Music() {
    for (const char* name : {"music330.ogg", "music660.ogg", "music550long.ogg"}) PutSound(rt_, name);
  }
  // Runs the music's per-frame step n times; for n of zero or less it runs none.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) ActBGM();
  }
  // rt_ is declared before the names, so it is built before them and destroyed after them.
  Runtime rt_;
  TestStr a_{u"music330.ogg"}, b_{u"music660.ogg"}, c_{u"music550long.ogg"};
};

// Tests call Now() again after every step instead of keeping one view across steps.
BGMView Now() { return ViewBGM(); }

TEST_F(Music, TheSameNameReturnsZeroAndLeavesTheTrackAlone) {
  EXPECT_EQ(PlayBGM(a_, 1.0, 0.0), 0.0);  // nothing played before
  SndData* track = Now().cur;
  ASSERT_NE(track, nullptr);
  EXPECT_TRUE(ChkPlayingSnd(track));
  // The same name with other start and loop values still returns 0.0 and neither restarts nor
  // replaces the track.
  EXPECT_EQ(PlayBGM(a_, 0.0, 0.0), 0.0);
  EXPECT_EQ(PlayBGMFade(a_, 0.0, 0.0, 10), 0.0);
  EXPECT_EQ(PlayBGMCross(a_, 0.0, 0.0, 10), 0.0);
  EXPECT_EQ(Now().cur, track);
  EXPECT_EQ(Now().state, BGMState::Play);
  EXPECT_TRUE(ChkPlayingSnd(track));

  // Asking again for the track a fade is heading to changes nothing either.
  PlayBGMFade(b_, 0.0, 0.0, 10);
  SndData* pending = Now().next;
  // Three frames into the fade its counter reads 3; the repeated requests below must keep both
  // that count and the pending track.
  Frames(3);
  EXPECT_EQ(PlayBGM(b_, 0.0, 0.0), 0.0);
  EXPECT_EQ(PlayBGMCross(b_, 0.0, 0.0, 5), 0.0);
  EXPECT_EQ(Now().state, BGMState::Fade);
  EXPECT_EQ(Now().next, pending);
  EXPECT_EQ(Now().count, 3);
}

TEST_F(Music, PlayReplacesTheTrackAndReturnsWhereTheOldOneWas) {
  PlayBGM(a_, 1.0, 0.0);
  // The old track was started at 1.0 s and time passes between the calls, so the returned position
  // is only checked against bounds.
  const double at = PlayBGM(b_, 0.0, 0.0);
  EXPECT_GE(at, 0.0);
  EXPECT_LT(at, 3.0);
  EXPECT_EQ(Now().state, BGMState::Play);
  EXPECT_DOUBLE_EQ(Now().cur->volume, 1.0);
  EXPECT_EQ(Now().cur->loopPos.load(), 0);
  EXPECT_GE(StopBGM(), 0.0);
  EXPECT_EQ(Now().cur, nullptr);
  EXPECT_EQ(Now().state, BGMState::Stop);
  // With nothing playing, a second stop returns 0.0.
  EXPECT_EQ(StopBGM(), 0.0);
}

TEST_F(Music, AFadeSilencesTheOldTrackThenStartsTheNext) {
  PlayBGM(a_, 0.0, 0.0);
  SndData* old = Now().cur;
  PlayBGMFade(b_, 0.0, 0.0, 60);
  SndData* next = Now().next;
  ASSERT_NE(next, nullptr);
  // The old track's volume falls by 1/60 each frame, while the next track waits silent until the
  // fade ends.
  for (int k = 1; k < 60; ++k) {
    ActBGM();
    ASSERT_EQ(Now().state, BGMState::Fade);
    EXPECT_DOUBLE_EQ(old->volume, 1.0 - k / 60.0);
    EXPECT_FALSE(ChkPlayingSnd(next));
  }
  // Buffer volume follows -10000 × (1 − v)²: at v = 1/60 that is -10000 × 59 × 59 / 3600 =
  // -34810000 / 3600, truncated to -9669.
  EXPECT_EQ(SndBufferVolume(old), -10000 * 59 * 59 / 3600);
  // The 60th frame ends the fade: the next track becomes current and starts at full volume.
  ActBGM();
  EXPECT_EQ(Now().state, BGMState::Play);
  EXPECT_EQ(Now().cur, next);
  EXPECT_EQ(Now().next, nullptr);
  EXPECT_TRUE(ChkPlayingSnd(next));
  EXPECT_DOUBLE_EQ(next->volume, 1.0);
  EXPECT_EQ(SndBufferVolume(next), 0);
}

TEST_F(Music, ACrossFadeMovesBothVolumesThenKeepsTheNewTrack) {
  PlayBGM(a_, 0.0, 0.0);
  SndData* old = Now().cur;
  PlayBGMCross(b_, 0.0, 0.0, 30);
  SndData* next = Now().next;
  EXPECT_TRUE(ChkPlayingSnd(next));
  // The incoming track plays from the start but at volume 0, which maps to -10000.
  EXPECT_EQ(SndBufferVolume(next), -10000);
  Frames(15);
  // Half of 30 frames puts both tracks at 0.5, and -10000 × 0.5² gives -2500 for each.
  EXPECT_DOUBLE_EQ(old->volume, 0.5);
  EXPECT_DOUBLE_EQ(next->volume, 0.5);
  EXPECT_EQ(SndBufferVolume(old), -2500);
  EXPECT_EQ(SndBufferVolume(next), -2500);
  Frames(15);
  EXPECT_EQ(Now().state, BGMState::Play);
  EXPECT_EQ(Now().cur, next);
  EXPECT_EQ(Now().next, nullptr);
  EXPECT_DOUBLE_EQ(next->volume, 1.0);
}

TEST_F(Music, AFadeOutAskedTwiceGoesOnAndEndsInSilence) {
  PlayBGM(a_, 0.0, 0.0);
  SndData* track = Now().cur;
  EXPECT_GE(StopBGMFade(30), 0.0);
  Frames(10);
  // A second fade-out while one runs returns 0.0 and does not reset the counter, so the 11th frame
  // gives 1 − 11/30.
  EXPECT_EQ(StopBGMFade(30), 0.0);
  EXPECT_EQ(Now().count, 10);
  ActBGM();
  EXPECT_DOUBLE_EQ(track->volume, 1.0 - 11 / 30.0);
  Frames(19);
  EXPECT_EQ(Now().state, BGMState::Stop);
  EXPECT_EQ(Now().cur, nullptr);
  // Nothing left to fade: the music stays stopped.
  EXPECT_EQ(StopBGMFade(30), 0.0);
  EXPECT_EQ(Now().state, BGMState::Stop);
}

TEST_F(Music, EachActAdvancesTheMusicByOneFrame) {
  PlayBGM(a_, 0.0, 0.0);
  StopBGMFade(2);
  // Act steps the music too: a 2-frame fade-out is at count 1 after the first call and stopped
  // after the second.
  Act();
  EXPECT_EQ(Now().count, 1);
  Act();
  EXPECT_EQ(Now().state, BGMState::Stop);
}

TEST_F(Music, ACrossFadeDuringAFadePromotesThePendingTrackWithoutStartingIt) {
  PlayBGM(a_, 0.0, 0.0);
  PlayBGMFade(b_, 0.0, 0.0, 60);
  SndData* pending = Now().next;
  Frames(10);
  // The pending track is promoted to current at full volume but not started; the new streamed
  // track starts, and its 1.0 s loop start is recorded as loopPos 44100.
  PlayBGMCross(c_, 2.0, 1.0, 30);
  EXPECT_EQ(Now().state, BGMState::Cross);
  EXPECT_EQ(Now().cur, pending);
  EXPECT_FALSE(ChkPlayingSnd(pending));
  EXPECT_DOUBLE_EQ(pending->volume, 1.0);
  SndData* streamed = Now().next;
  EXPECT_TRUE(ChkPlayingSnd(streamed));
  EXPECT_EQ(streamed->streaming, 1);
  EXPECT_EQ(streamed->loopPos.load(), 44100);
  Frames(30);
  EXPECT_EQ(Now().cur, streamed);
  const double at = PosSnd(streamed);
  EXPECT_GE(at, 0.0);
  EXPECT_LT(at, 2.0);
}

TEST_F(Music, AFadeOutDuringACrossFadeFadesTheNewTrackFromFullVolume) {
  PlayBGM(a_, 0.0, 0.0);
  PlayBGMCross(b_, 0.0, 0.0, 30);
  SndData* incoming = Now().next;
  Frames(10);
  // A fade-out during a cross-fade drops the old track, makes the incoming one current and
  // restarts the count at 0, so one frame of 20 gives 0.95 and twenty frames give silence.
  StopBGMFade(20);
  EXPECT_EQ(Now().state, BGMState::Fade);
  EXPECT_EQ(Now().cur, incoming);
  EXPECT_EQ(Now().next, nullptr);
  EXPECT_EQ(Now().count, 0);
  EXPECT_DOUBLE_EQ(incoming->volume, 1.0);
  ActBGM();
  EXPECT_DOUBLE_EQ(incoming->volume, 0.95);
  Frames(19);
  EXPECT_EQ(Now().state, BGMState::Stop);
}

TEST_F(Music, ATransitionShorterThanAFrameEndsAtTheNextFrame) {
  // Zero, a negative count and the most negative int64_t must each finish the transition on the
  // very next ActBGM.
  for (int64_t frames : {int64_t{0}, int64_t{-5}, std::numeric_limits<int64_t>::min()}) {
    SCOPED_TRACE(frames);
    PlayBGM(a_, 0.0, 0.0);
    PlayBGMCross(b_, 0.0, 0.0, frames);
    ActBGM();
    EXPECT_EQ(Now().state, BGMState::Play);
    PlayBGMFade(a_, 0.0, 0.0, frames);
    ActBGM();
    EXPECT_EQ(Now().state, BGMState::Play);
    EXPECT_TRUE(ChkPlayingSnd(Now().cur));
    StopBGMFade(frames);
    ActBGM();
    EXPECT_EQ(Now().state, BGMState::Stop);
  }
}

TEST_F(Music, LongNamesAreComparedWhole) {
  const std::string stem(40, 'm');
  // The two names share their first 40 characters, so only a comparison of the whole name tells
  // them apart.
  PutSound(rt_, "music330.ogg", stem + "1.ogg");
  PutSound(rt_, "music660.ogg", stem + "2.ogg");
  TestStr first(std::u16string(stem.begin(), stem.end()) + u"1.ogg");
  TestStr second(std::u16string(stem.begin(), stem.end()) + u"2.ogg");
  PlayBGM(first, 0.0, 0.0);
  PlayBGMFade(second, 0.0, 0.0, 10);
  EXPECT_EQ(Now().state, BGMState::Fade);
  EXPECT_NE(Now().next, nullptr);
}

TEST_F(Music, APendingTrackThatCannotStartLeavesTheMusicStopped) {
  PlayBGM(a_, 0.0, 0.0);
  PlayBGMFade(b_, 5.0, 0.0, 3);  // starts past its 3 seconds: refused only when it starts
  Frames(2);
  // The fade is 3 frames long, so this third frame is where the pending track starts and is
  // refused, leaving both slots empty.
  EXPECT_RAISES(ErrCode::BadArg, ActBGM());
  EXPECT_EQ(Now().state, BGMState::Stop);
  EXPECT_EQ(Now().cur, nullptr);
  EXPECT_EQ(Now().next, nullptr);
  ActBGM();  // nothing more to do
  // The name was forgotten, so asking for the track again plays it.
  PlayBGM(b_, 0.0, 0.0);
  EXPECT_EQ(Now().state, BGMState::Play);
  EXPECT_TRUE(ChkPlayingSnd(Now().cur));
}

TEST_F(Music, BadStartsAreRefusedAfterTheTrackIsLoaded) {
  struct Case {
    const char* what;
    double start, loopStart;
  };
  // Each case must raise only after the track is loaded, so the refused track still sits in cur or
  // next.
  for (const Case& c : {Case{"start at the end", 3.0, 0.0}, Case{"negative start", -1.0, 0.0},
                        Case{"a short track looping from its middle", 0.0, 1.0},
                        Case{"not a number", std::nan(""), 0.0}}) {
    SCOPED_TRACE(c.what);
    StopBGM();
    EXPECT_RAISES(ErrCode::BadArg, PlayBGM(a_, c.start, c.loopStart));
    ASSERT_NE(Now().cur, nullptr);  // held until the next music call
    EXPECT_FALSE(ChkPlayingSnd(Now().cur));
    PlayBGM(b_, 0.0, 0.0);
    EXPECT_RAISES(ErrCode::BadArg, PlayBGMCross(a_, c.start, c.loopStart, 10));
    ASSERT_NE(Now().next, nullptr);
  }
  StopBGM();
  // A null name and a name that is not .ogg are refused too.
  EXPECT_RAISES(ErrCode::BadArg, PlayBGM(nullptr, 0.0, 0.0));
  EXPECT_RAISES(ErrCode::BadArg, PlayBGM(TestStr(u"music.wav"), 0.0, 0.0));
}

TEST_F(Music, FreeWithMusicPlayingReleasesEveryTrack) {
  PlayBGM(a_, 0.0, 0.0);
  // Free is called with a cross-fade interrupted by a fade, so a current, a pending and an
  // outgoing track may all be held at once.
  PlayBGMCross(c_, 0.0, 0.0, 30);
  Frames(5);
  PlayBGMFade(b_, 0.0, 0.0, 30);
  ExpectNoLeaksAtFree(rt_);
  EXPECT_EQ(Now().state, BGMState::Stop);
}

// The level of one tone in the mix's left channel, in decibels below full scale.
double ToneDb(const Mix& m, double hz) {
  // Frames are interleaved left and right, so even indices are the left channel; w is the tone's
  // phase step per frame.
  const double w = 2.0 * std::numbers::pi * hz / DiskAudio::kRate;
  double re = 0.0, im = 0.0;
  for (size_t i = 0; i < m.Count(); ++i) {
    const double v = m.frames[2 * i] / 32768.0;
    re += v * std::cos(w * static_cast<double>(i));
    im -= v * std::sin(w * static_cast<double>(i));
  }
  // For a sine of amplitude A over N frames the correlation has magnitude A × N / 2, so this
  // recovers A.
  const double amplitude = 2.0 * std::hypot(re, im) / static_cast<double>(m.Count());
  // Dividing by √2 turns amplitude into RMS: A = 0.5 gives 0.3536, which is 20 × log10(0.3536) ≈
  // -9.03 dB.
  return 20.0 * std::log10(amplitude / std::sqrt(2.0));
}

TEST(MusicOutput, FadesAndCrossFadesAreHeardInTheMix) {
  DiskAudio disk;
  for (const char* name : {"music330.ogg", "music660.ogg"}) PutSound(disk.rt(), name);
  TestStr a(u"music330.ogg"), b(u"music660.ogg");
  constexpr double kFull = -9.03;  // the tracks' tones at half of full scale
  // Half volume maps to -2500 in buffer volume, which the mix plays 25 dB lower.
  constexpr double kHalfWay = kFull - 25.0;

  PlayBGM(a, 0.0, 0.0);
  Mix alone = disk.After(disk.Now());
  EXPECT_NEAR(ToneDb(alone, 330), kFull, 1.0);
  EXPECT_LT(ToneDb(alone, 660), -60.0);

  PlayBGMCross(b, 0.0, 0.0, 30);
  // 15 of 30 frames puts both tracks at half volume.
  for (int i = 0; i < 15; ++i) ActBGM();
  Mix half = disk.After(disk.Now());
  EXPECT_NEAR(ToneDb(half, 330), kHalfWay, 1.0);
  EXPECT_NEAR(ToneDb(half, 660), kHalfWay, 1.0);
  for (int i = 0; i < 15; ++i) ActBGM();
  Mix crossed = disk.After(disk.Now());
  EXPECT_LT(ToneDb(crossed, 330), -60.0);
  EXPECT_NEAR(ToneDb(crossed, 660), kFull, 1.0);

  PlayBGMFade(a, 0.0, 0.0, 60);
  // 30 of 60 frames fades the old track to half, while the next one has not started yet.
  for (int i = 0; i < 30; ++i) ActBGM();
  Mix fading = disk.After(disk.Now());
  EXPECT_LT(ToneDb(fading, 330), -60.0);
  EXPECT_NEAR(ToneDb(fading, 660), kHalfWay, 1.0);
  for (int i = 0; i < 30; ++i) ActBGM();
  Mix faded = disk.After(disk.Now());
  EXPECT_NEAR(ToneDb(faded, 330), kFull, 1.0);
  EXPECT_LT(ToneDb(faded, 660), -60.0);
  StopBGM();
}

}  // namespace
}  // namespace quarlo::test
