// Sound files that are missing, not Ogg Vorbis, cut short or damaged: each gives 1000 at
// load (1001 when no sample is left) or plays (silence where data is missing), never hangs;
// a failed load leaves nothing.
// And the sound made by others: loaded from the pack and played.
#include "sound_fixture.h"

namespace quarlo::test {
namespace {

// Flips a bit in every so many bytes of the last 40 % (past the headers: the samples).
std::string Flipped(std::string bytes, size_t every) {
  for (size_t i = bytes.size() * 3 / 5; i < bytes.size(); i += every) bytes[i] = static_cast<char>(bytes[i] ^ 0x10);
  return bytes;
}

struct Damaged {
  const char* what;
  std::string bytes;
};

std::vector<Damaged> DamagedFiles() {
  const std::string shortOne = TestSoundBytes("len799.ogg"), clock = TestSoundBytes("clock.ogg");
  return {
      {"short, cut in half", shortOne.substr(0, shortOne.size() / 2)},
      {"streamed, cut in half", clock.substr(0, clock.size() / 2)},
      {"short, cut inside its headers", shortOne.substr(0, 200)},
      {"short, bits flipped", Flipped(shortOne, 97)},
      {"streamed, bits flipped", Flipped(clock, 301)},
      {"streamed, its end bits flipped", clock.substr(0, clock.size() - 100) + Flipped(clock.substr(clock.size() - 100), 3)},
  };
}

TEST(LoadSnd, MissingAndForeignFilesGive1000WithTheName) {
  Runtime rt;
  std::filesystem::create_directories(rt / "Res");
  WriteFile(rt / "Res/text.ogg", "this is no Ogg Vorbis file, just some text of no use at all.");
  WriteFile(rt / "Res/empty.ogg", "");
  WriteFile(rt / "Res/dds.ogg", "DDS " + std::string(200, '\0'));
  for (const char16_t* name : {u"missing.ogg", u"text.ogg", u"empty.ogg", u"dds.ogg"}) {
    ExpectLoadRefused(name, ErrCode::BadArg);
  }
}

TEST(LoadSnd, DamagedFilesLoadAndPlayOrGive1000AndNeverHang) {
  Runtime rt;
  std::filesystem::create_directories(rt / "Res");
  for (const Damaged& d : DamagedFiles()) {
    SCOPED_TRACE(d.what);
    WriteFile(rt / "Res/damaged.ogg", d.bytes);
    TestStr name(u"damaged.ogg");
    SndData* loaded = nullptr;
    auto raised = Catch([&] { loaded = LoadSnd(nullptr, name); });
    if (raised) {
      // Not Ogg Vorbis any more, or no whole page of samples left.
      EXPECT_TRUE(raised->code == ErrCode::BadArg || raised->code == ErrCode::Limit) << raised->code;
      continue;
    }
    SndRef s(loaded);
    EXPECT_GT(LenSnd(s.get()), 0.0);
    // Loop from the start, and (streamed) from near the end, where data may be missing.
    PlaySnd(s.get(), 0, true, 0);
    if (s->streaming) PlaySnd(s.get(), LenSnd(s.get()) * 0.9, true, LenSnd(s.get()) * 0.8);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(ChkPlayingSnd(s.get()));
  }
}

TEST(LoadSnd, AFailedLoadLeavesNothingAllocated) {
  Runtime rt;
  std::filesystem::create_directories(rt / "Res");
  WriteFile(rt / "Res/text.ogg", "not a sound");
  WriteFile(rt / "Res/a.wav", TestSoundBytes("tone440.ogg"));
  PutSound(rt, "empty.ogg");
  for (const char16_t* name : {u"missing.ogg", u"text.ogg", u"a.wav", u"empty.ogg"}) {
    TestStr s(name);
    EXPECT_TRUE(Catch([&] { LoadSnd(nullptr, s); }).has_value());
  }
  for (const Damaged& d : DamagedFiles()) {
    WriteFile(rt / "Res/damaged.ogg", d.bytes);
    TestStr name(u"damaged.ogg");
    SndData* loaded = nullptr;
    if (!Catch([&] { loaded = LoadSnd(nullptr, name); })) SndRef(loaded).reset();
  }
  // Sounds that load and are released leave nothing either.
  LoadTestSnd(rt, "tone440.ogg").reset();
  LoadTestSnd(rt, "clock.ogg").reset();
  ExpectNoLeaksAtFree(rt);
}

TEST(LoadSnd, AnUnreleasedSoundIsReportedAsALeak) {
  Runtime rt;
  SndRef kept = LoadTestSnd(rt, "tone440.ogg");
  rt.Free();
  EXPECT_NE(ReadFile(rt / "Dbg.txt").find("Snd@Load]"), std::string::npos);
}

TEST(LoadSnd, ReleaseModeStreamsFromThePack) {
  Runtime rt(Runtime::Options{.release = true, .init = false});
  std::filesystem::create_directories(rt / "Data");
  WriteFile(rt / "Data/Res.lmd",
            pack::WritePack(0x1234, WithBuiltInEffects({{u"clock.ogg", TestSoundBytes("clock.ogg")},
                                                        {u"bell.ogg", TestSoundBytes("bell.ogg")}})));
  rt.Init();
  TestStr clock(u"clock.ogg"), bell(u"bell.ogg");
  SndRef streamed(LoadSnd(nullptr, clock));
  SndRef shortOne(LoadSnd(nullptr, bell));
  EXPECT_EQ(streamed->streaming, 1);
  EXPECT_EQ(LenSnd(streamed.get()), 14.0);
  PlaySnd(streamed.get(), 12.5, true, 3);
  PlaySnd(shortOne.get(), 0, false, 0);
  ASSERT_TRUE(WaitFor([&] { return PosSnd(streamed.get()) > 1.2; }));  // a half refilled
  TestStr missing(u"missing.ogg");
  auto raised = Catch([&] { LoadSnd(nullptr, missing); });
  ASSERT_TRUE(raised.has_value());
  EXPECT_EQ(raised->code, ErrCode::BadArg);
  EXPECT_FALSE(raised->text.has_value());  // release mode carries no texts
}

TEST(ForeignSound, TheFreedesktopBellLoadsReportsItsLengthAndPlays) {
  Runtime rt;
  SndRef s = LoadTestSnd(rt, "bell.ogg");
  EXPECT_EQ(s->streaming, 0);
  EXPECT_EQ(s->freq, 44100);
  EXPECT_GT(LenSnd(s.get()), 0.1);
  EXPECT_LT(LenSnd(s.get()), 8.0);
  EXPECT_DOUBLE_EQ(LenSnd(s.get()), mixer::GetSize(s->buffer) / static_cast<double>(s->bytesPerSec));
  PlaySnd(s.get(), 0, false, 0);
  EXPECT_TRUE(ChkPlayingSnd(s.get()));
  ASSERT_TRUE(WaitFor([&] { return !ChkPlayingSnd(s.get()); }));
}

}  // namespace
}  // namespace quarlo::test
