// Sounds on the dummy device: the volume formula, the name test, short and streamed sounds,
// PlaySnd's checks, the cursor of a streamed sound, argument ranges and the objects' life.
#include <xmmintrin.h>

#include <chrono>
#include <limits>

#include "file/stream.h"
#include "misc/fp_mode.h"
#include "sound_fixture.h"

namespace quarlo::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The table fits a buffer attenuation in hundredths of decibels of -10000 × (1 − master ×
// volume)²: master 0.5 with volume 0.5 gives 1 − 0.25 = 0.75, squared 0.5625, so -5625; volume
// 0.75 gives 0.25² × -10000 = -625.
TEST(SndVolume, AttenuationFollowsTheFormulaWithTheMasterVolume) {
  Runtime rt;
  SndRef s = LoadTestSnd(rt, "tone440.ogg");
  struct Case {
    double master, volume;
    int32_t hundredths;
  };
  const Case cases[] = {
      {1.0, 1.0, 0}, {1.0, 0.5, -2500}, {0.5, 0.5, -5625}, {1.0, 0.0, -10000}, {0.0, 1.0, -10000},
      {1.0, 0.75, -625}, {1.0, 2.0, -10000},  // (1 - 2)^2 = 1: nothing is clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.master << " x " << c.volume);
    // The master is set first so that the VolumeSnd call below computes with it; both stored
    // values must then read back exactly as given.
    SetMasterVolume(c.master);
    VolumeSnd(s.get(), c.volume);
    EXPECT_EQ(SndBufferVolume(s.get()), c.hundredths);
    EXPECT_EQ(s->volume, c.volume);
    EXPECT_EQ(GetMasterVolume(), c.master);
  }
  // Put back to 1 so the tests that follow start from the full master volume.
  SetMasterVolume(1.0);
}

TEST(SndVolume, MasterVolumeSilencesEveryLiveSoundAndRestoresEachToItsOwn) {
  Runtime rt;
  SndRef a = LoadTestSnd(rt, "tone440.ogg");
  SndRef b = LoadTestSnd(rt, "clock.ogg");
  SndRef c = LoadTestSnd(rt, "sweep.ogg");
  VolumeSnd(a.get(), 0.5);
  VolumeSnd(c.get(), 0.75);
  c.reset();  // a released sound is off the list
  SetMasterVolume(0.0);
  // Master 0 drives both live sounds to -10000, whatever their own volume.
  EXPECT_EQ(SndBufferVolume(a.get()), -10000);
  EXPECT_EQ(SndBufferVolume(b.get()), -10000);
  SetMasterVolume(1.0);
  // Back at master 1, a returns to its own 0.5, which is -10000 × 0.5² = -2500, and b to its
  // default 1.0, which is 0.
  EXPECT_EQ(SndBufferVolume(a.get()), -2500);
  EXPECT_EQ(SndBufferVolume(b.get()), 0);
  // A sound loaded while the master is low starts at the master's level.
  SetMasterVolume(0.5);
  SndRef d = LoadTestSnd(rt, "silence.ogg");
  // 0.5 times the default volume 1.0 gives -10000 × 0.5² = -2500.
  EXPECT_EQ(SndBufferVolume(d.get()), -2500);
  SetMasterVolume(1.0);
}

TEST(SndVolume, ValuesTheBufferRefusesLeaveItAsItWas) {
  Runtime rt;
  SndRef s = LoadTestSnd(rt, "tone440.ogg");
  GameFpScope trapping;  // the program's mode: nothing below may trap
  VolumeSnd(s.get(), 0.5);
  // 3.0 and -1.5 are refused, unlike 2.0 in the first test; NaN and the infinities must be refused
  // without tripping the trapping mode set above.
  for (double v : {3.0, -1.5, kNaN, kInf, -kInf, 1e300}) {
    SCOPED_TRACE(v);
    VolumeSnd(s.get(), v);
    // -2500 is the volume 0.5 set before the loop, so each refusal left the buffer untouched.
    EXPECT_EQ(SndBufferVolume(s.get()), -2500);
  }
  // Pan is read back in ten-thousandths: -0.25 reads -2500, and the edge value 1.0, accepted
  // below, reads 10000.
  PanSnd(s.get(), -0.25);
  for (double p : {1.5, -1.001, kNaN, kInf, 1e300}) {
    SCOPED_TRACE(p);
    PanSnd(s.get(), p);
    EXPECT_EQ(mixer::GetPan(s->buffer), -2500);
  }
  PanSnd(s.get(), 1.0);
  EXPECT_EQ(mixer::GetPan(s->buffer), 10000);
  for (double f : {0.0, 0.002, 5.0, -1.0, kNaN, kInf, 1e300}) {  // 0 Hz to 220500 Hz
    SCOPED_TRACE(f);
    FreqSnd(s.get(), f);
    // 44100 is the rate as loaded, so no refused factor changed the buffer.
    EXPECT_EQ(mixer::GetFrequency(s->buffer), 44100u);
  }
  // A NaN master is refused too, leaving the sound at -2500 from its volume 0.5.
  SetMasterVolume(kNaN);
  EXPECT_EQ(SndBufferVolume(s.get()), -2500);
  SetMasterVolume(1.0);
}

TEST(SndFreq, FactorScalesTheRateAsLoadedAndOneRestoresIt) {
  Runtime rt;
  SndRef s = LoadTestSnd(rt, "sweep.ogg");
  EXPECT_EQ(s->freq, 22050);
  // sweep.ogg loads at 22050 Hz, so factor 2.0 gives 44100.
  FreqSnd(s.get(), 2.0);
  EXPECT_EQ(mixer::GetFrequency(s->buffer), 44100u);
  FreqSnd(s.get(), 0.5);
  EXPECT_EQ(mixer::GetFrequency(s->buffer), 11025u);  // of the rate as loaded, not as set
  FreqSnd(s.get(), 1.0);
  EXPECT_EQ(mixer::GetFrequency(s->buffer), 22050u);
}

TEST(LoadSnd, TheNameMustEndInLowerCaseOgg) {
  Runtime rt;
  // The same sound is written under every name, so only the name decides whether a load succeeds.
  for (const char* name : {"a.ogg", ".ogg", "a.OGG", "a.wav", "ogg", "a.ogg.wav"}) {
    PutSound(rt, "tone440.ogg", name);
  }
  TestStr good(u"a.ogg");
  SndRef s(LoadSnd(nullptr, good));
  // tone440.ogg is two seconds long.
  EXPECT_NEAR(LenSnd(s.get()), 2.0, 1e-9);
  // ".ogg" has nothing before the extension, and both the case and the exact ending count.
  for (const char16_t* name : {u".ogg", u"a.OGG", u"a.wav", u"ogg", u"a.ogg.wav"}) {
    ExpectLoadRefused(name, ErrCode::BadArg);
  }
}

TEST(LoadSnd, ShortSoundsAreDecodedWholeAndLongOnesStreamedThroughTwoSeconds) {
  Runtime rt;
  SndRef shortOne = LoadTestSnd(rt, "len799.ogg");
  EXPECT_EQ(shortOne->streaming, 0);
  EXPECT_EQ(shortOne->thread, nullptr);
  EXPECT_EQ(shortOne->decoder, nullptr);
  // Four bytes a frame, 16-bit samples in two channels: 176400 bytes a second.
  EXPECT_EQ(shortOne->bytesPerSec, 44100 * 4);
  EXPECT_NEAR(LenSnd(shortOne.get()), 7.99, 1e-4);
  EXPECT_LT(LenSnd(shortOne.get()), 8.0);
  // Just under 8 s the sound is kept whole: lround(7.99 × 44100) = 352359 frames, 1409436 bytes.
  EXPECT_EQ(mixer::GetSize(shortOne->buffer), static_cast<uint32_t>(std::lround(7.99 * 44100)) * 4);

  SndRef longOne = LoadTestSnd(rt, "len800.ogg");
  EXPECT_EQ(longOne->streaming, 1);
  EXPECT_NE(longOne->thread, nullptr);
  EXPECT_NE(longOne->decoder, nullptr);
  EXPECT_EQ(LenSnd(longOne.get()), 8.0);
  // At exactly 8 s it streams through a two-second buffer, 2 × 44100 × 4 = 352800 bytes, while
  // LenSnd still reports the whole 8 s.
  EXPECT_EQ(mixer::GetSize(longOne->buffer), 2u * 44100 * 4);
  EXPECT_EQ(longOne->loopPos.load(), 0);
  EXPECT_EQ(longOne->volume, 1.0);
}

TEST(LoadSnd, TheObjectCarriesTheCallersTypeAndItsOwnRelease) {
  Runtime rt;
  // A type of the caller's own, to check that LoadSnd stores the very pointer it is given.
  const TypeInfo type{0};
  PutSound(rt, "tone440.ogg");
  TestStr name(u"tone440.ogg");
  SndData* s = LoadSnd(&type, name);
  // A fresh object starts with count 0, and copying it is refused with Unsupported.
  EXPECT_EQ(s->header.count, 0);
  EXPECT_EQ(s->header.type, &type);
  EXPECT_EQ(s->header.dtor, &ReleaseSnd);
  EXPECT_RAISES(ErrCode::Unsupported, s->header.copy(s));
  EXPECT_EQ(s->freeDecoder, &FreeOgg);
  EXPECT_EQ(s->decode, &DecodeOgg);
  // The release clears buffer but leaves the block, which is freed apart with FreeMem after the
  // second release.
  s->header.dtor(s);
  EXPECT_EQ(s->buffer, nullptr);
  s->header.dtor(s);  // twice is harmless
  FreeMem(s);
}

TEST(LoadSnd, SoundsTheDeviceCannotTakeGive1001WithTheName) {
  Runtime rt;
  std::filesystem::create_directories(rt / "Res");
  // The rate in the first page's identification header, with the page's checksum redone.
  auto withRate = [](uint32_t rate) {
    std::string b = TestSoundBytes("tone440.ogg");
    for (int i = 0; i < 4; ++i) b[40 + i] = static_cast<char>(rate >> (8 * i));
    const size_t pageLen = 28 + static_cast<uint8_t>(b[27]);
    // The checksum field is cleared before the sum is taken over the page; the result is then
    // stored low byte first.
    for (int i = 22; i < 26; ++i) b[i] = 0;
    uint32_t crc = 0;
    // A bitwise CRC-32 with generator 0x04C11DB7, shifted most significant bit first, unreflected
    // and starting from zero, as Ogg pages use.
    for (size_t i = 0; i < pageLen; ++i) {
      crc ^= static_cast<uint32_t>(static_cast<uint8_t>(b[i])) << 24;
      for (int k = 0; k < 8; ++k) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i) b[22 + i] = static_cast<char>(crc >> (8 * i));
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Two rates the device cannot take and a file without samples; each must raise Limit with x.ogg
  // as its text.
  const Case cases[] = {{"rate 50", withRate(50)},
                        {"rate 250000", withRate(250000)},
                        {"no samples", TestSoundBytes("empty.ogg")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(rt / "Res/x.ogg", c.bytes);
    ExpectLoadRefused(u"x.ogg", ErrCode::Limit);
  }
  // The page mended at the rate it had loads as before.
  WriteFile(rt / "Res/x.ogg", withRate(44100));
  TestStr name(u"x.ogg");
  // This load shows the rewritten checksum is valid, so the refusals above came from the rate and
  // not from a damaged page.
  SndRef s(LoadSnd(nullptr, name));
  EXPECT_EQ(s->freq, 44100);
}

TEST(PlaySnd, EachCheckRaises1000WithoutTextAndPlaysNothing) {
  Runtime rt;
  SndRef shortOne = LoadTestSnd(rt, "tone440.ogg");  // 2 s
  SndRef streamed = LoadTestSnd(rt, "clock.ogg");    // 14 s
  struct Case {
    const char* what;
    SndData* snd;
    double start;
    bool loop;
    double loopStart;
  };
  const Case cases[] = {
      {"loop start without looping", shortOne.get(), 0, false, 0.5},
      {"loop start of a short sound", shortOne.get(), 0, true, 1.5},
      {"a streamed sound played once", streamed.get(), 0, false, 0},
      {"loop start below 0", streamed.get(), 0, true, -1},
      {"loop start at the length", streamed.get(), 0, true, 14},
      {"loop start NaN", streamed.get(), 0, true, kNaN},
      {"start below 0", shortOne.get(), -0.001, false, 0},
      {"start at the length", shortOne.get(), 2, false, 0},
      {"start at the length, streamed", streamed.get(), 14, true, 0},
      {"start NaN", shortOne.get(), kNaN, true, 0},
      {"start infinite", streamed.get(), kInf, true, 0},
      // Earlier checks first: both are wrong, each raises as the first one would.
      {"once with a loop start, streamed", streamed.get(), 0, false, 20},
  };
  // NaN and infinite starts must be refused without tripping the trapping mode.
  GameFpScope trapping;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto raised = Catch([&] { PlaySnd(c.snd, c.start, c.loop, c.loopStart); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->code, ErrCode::BadArg);
    EXPECT_FALSE(raised->text.has_value());
    // A refused call leaves the sound stopped and its loop cursor at 0.
    EXPECT_FALSE(ChkPlayingSnd(c.snd));
    EXPECT_EQ(c.snd->loopPos.load(), 0);
  }
  PlaySnd(shortOne.get(), 1.5, false, 0);
  // Played once, the loop cursor is -1.
  EXPECT_EQ(shortOne->loopPos.load(), -1);
  EXPECT_TRUE(ChkPlayingSnd(shortOne.get()));
  // 13.9 is just under the 14 s length and 10.5 lies inside it, so every check passes.
  PlaySnd(streamed.get(), 13.9, true, 10.5);
  // The loop start is kept in frames: 10.5 × 44100 = 463050.
  EXPECT_EQ(streamed->loopPos.load(), static_cast<int64_t>(10.5 * 44100));
  EXPECT_TRUE(ChkPlayingSnd(streamed.get()));
  StopSnd(streamed.get());
  EXPECT_FALSE(ChkPlayingSnd(streamed.get()));
}

TEST(PlaySnd, AShortSoundStartsAtItsByteAndPlaysOnceToItsEnd) {
  Runtime rt;
  SndRef s = LoadTestSnd(rt, "tone440.ogg");
  // 1.9 s is a tenth of a second before the end of the 2 s tone.
  PlaySnd(s.get(), 1.9, false, 0);
  const double pos = PosSnd(s.get());
  // The position may come back a hair below 1.9 from rounding to the buffer's byte.
  EXPECT_GE(pos, 1.9 - 1e-6);
  EXPECT_LT(pos, 2.0);
  // Once its last tenth of a second has played it stops, back at its start.
  ASSERT_TRUE(WaitFor([&] { return !ChkPlayingSnd(s.get()); }));
  EXPECT_EQ(PosSnd(s.get()), 0.0);
}

TEST(PosSnd, AStreamedSoundReportsItsPlaceInTheTwoSecondBuffer) {
  Runtime rt;
  SndRef s = LoadTestSnd(rt, "clock.ogg");
  // Start 5 lies beyond the 2 s buffer, yet the position reported stays within [0, 2).
  PlaySnd(s.get(), 5, true, 0);
  double highest = 0.0;
  bool wrapped = false;
  // Until the cursor has gone round the buffer once: past 1.5 s, then back below 0.5 s.
  ASSERT_TRUE(WaitFor([&] {
    const double p = PosSnd(s.get());
    EXPECT_GE(p, 0.0);
    EXPECT_LT(p, 2.0);
    if (p > highest) highest = p;
    wrapped = wrapped || (highest > 1.5 && p < 0.5);
    return wrapped;
  }));
}

TEST(Snd, NullSoundsAndNamesRaise1000WithoutText) {
  Runtime rt;
  const std::vector<std::function<void()>> calls = {
      [] { LoadSnd(nullptr, nullptr); },      [] { PlaySnd(nullptr, 0, false, 0); },
      [] { StopSnd(nullptr); },               [] { ChkPlayingSnd(nullptr); },
      [] { VolumeSnd(nullptr, 1); },          [] { PanSnd(nullptr, 0); },
      [] { FreqSnd(nullptr, 1); },            [] { PosSnd(nullptr); },
      [] { LenSnd(nullptr); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    auto raised = Catch(calls[i]);
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->code, ErrCode::BadArg);
    EXPECT_FALSE(raised->text.has_value());
  }
}

TEST(Snd, ExportsWorkUnderTheProgramsFloatingPointMode) {
  Runtime rt;
  PutSound(rt, "clock.ogg");
  PutSound(rt, "tone440.ogg");
  // The trapping mode is set before any load, so decoding, the worker's start and every setter run
  // under it.
  GameFpScope trapping;
  TestStr longName(u"clock.ogg"), shortName(u"tone440.ogg");
  SndRef streamed(LoadSnd(nullptr, longName));
  SndRef shortOne(LoadSnd(nullptr, shortName));
  PlaySnd(streamed.get(), 3.3, true, 1.7);
  PlaySnd(shortOne.get(), 0.3, true, 0);
  VolumeSnd(shortOne.get(), 0.3);
  PanSnd(shortOne.get(), 0.3);
  FreqSnd(shortOne.get(), 1.3);
  SetMasterVolume(0.7);
  EXPECT_GE(PosSnd(streamed.get()), 0.0);
  // 0xFFC0 drops the six sticky exception flags, which the calls may set, so only the control bits
  // are compared with the mode set above.
  EXPECT_EQ(_mm_getcsr() & 0xFFC0, 0x7F00u);  // the caller's mode, as it was
  SetMasterVolume(1.0);
}

TEST(ReleaseSnd, ASoundReleasedAfterFreeEndsItsWorkerAndBuffer) {
  Runtime rt;
  SndRef streamed = LoadTestSnd(rt, "clock.ogg");
  SndRef shortOne = LoadTestSnd(rt, "tone440.ogg");
  PlaySnd(streamed.get(), 0, true, 0);
  // The runtime is freed while the streamed sound still plays; both sounds are released only
  // afterwards.
  rt.Free();
  EXPECT_EQ(streamed->thread, nullptr);  // ended with the runtime, whose pack it reads
  streamed.reset();
  shortOne.reset();
}

TEST(ReleaseSnd, AStreamStillHeldElsewhereRaises9999OnceAllElseIsReleased) {
  Runtime rt;
  SndRef s = LoadTestSnd(rt, "clock.ogg");
  Stream* stream = OggStream(s->decoder);
  // A count of 1 makes the decoder's stream look held elsewhere.
  stream->header.count = 1;
  SndData* raw = s.release();
  // Even while raising Internal, the release has cleared the buffer, decoder and worker.
  EXPECT_RAISES(ErrCode::Internal, ReleaseSnd(raw));
  EXPECT_EQ(raw->buffer, nullptr);
  EXPECT_EQ(raw->decoder, nullptr);
  EXPECT_EQ(raw->thread, nullptr);
  FreeMem(raw);
  stream->header.count = 0;  // the holder lets it go
  // With the count back at 0, the stream's own release and free leave nothing for the leak check.
  stream->header.dtor(stream);
  FreeMem(stream);
  ExpectNoLeaksAtFree(rt);
}

TEST(DecodeOgg, DataThatEndsEvenAtTheLoopPointLeavesSilenceAndNoMoreDecoding) {
  Runtime rt;
  PutSound(rt, "tone440.ogg");
  TestStr name(u"tone440.ogg");
  int64_t channels, rate, bits, total;
  void* decoder = nullptr;
  FreeDecoderFn freeDecoder;
  DecodeFn decode;
  // OpenOgg returns false on success and hands back the decoder with its free and decode
  // functions.
  ASSERT_FALSE(OpenOgg(name, &channels, &rate, &bits, &total, &decoder, &freeDecoder, &decode));
  // Two seconds of 44100 Hz stereo 16-bit: 352800 bytes.
  EXPECT_EQ(total, 2 * 44100 * 4);
  // 40000 bytes past the data, filled with 0xAB so any byte the decoder writes shows.
  std::vector<uint8_t> pcm(static_cast<size_t>(total) + 40000, 0xAB);
  // A loop point of 1e9 frames lies past the data, so nothing can come from it.
  decode(decoder, pcm.data(), static_cast<int64_t>(pcm.size()), 1'000'000'000);  // past the end
  bool sound = false;
  for (int64_t i = 0; i < total; ++i) sound = sound || pcm[static_cast<size_t>(i)] != 0;
  EXPECT_TRUE(sound);
  // Every byte after the data is zeroed, not left as 0xAB.
  for (size_t i = static_cast<size_t>(total); i < pcm.size(); ++i) ASSERT_EQ(pcm[i], 0) << i;
  // Even a loop point that exists no longer brings data back.
  std::fill(pcm.begin(), pcm.end(), 0xAB);
  // A loop point of 0 after the end still yields zeros: the decoder stays ended.
  decode(decoder, pcm.data(), 1000, 0);
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(pcm[i], 0) << i;
  freeDecoder(decoder);
}

}  // namespace
}  // namespace quarlo::test
