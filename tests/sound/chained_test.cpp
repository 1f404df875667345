// Chained Ogg files (links joined end to end): links that all share the first one's rate
// and channels play whole, one after another; a link of another format refuses the file,
// whether it would have been decoded whole or streamed.
#include "sound_fixture.h"

namespace quarlo::test {
namespace {

constexpr uint32_t kRate = DiskAudio::kRate;

TEST(ChainedOgg, ALinkOfAnotherRateOrChannelCountRefusesTheFileWith1000AndTheName) {
  Runtime rt;
  // 22050 Hz mono then 48000 Hz stereo; stereo then mono; two 44100 Hz stereo links (9 s,
  // a streamed length) then one of 48000 Hz.
  const char16_t* files[] = {u"chain_mixed.ogg", u"chain_channels.ogg", u"chain_third_differs.ogg"};
  for (const char16_t* name : files) {
    PutSound(rt, std::string(name, name + std::char_traits<char16_t>::length(name)));
    ExpectLoadRefused(name, ErrCode::BadArg);
  }
  ExpectNoLeaksAtFree(rt);
}

// Two links of one format, 440 Hz then 660 Hz: a short chain played once, and a streamed
// one played looping, which goes round to the first link after the second.
TEST(ChainedOgg, LinksOfOneFormatPlayWholeOneAfterTheOther) {
  DiskAudio disk;
  SndRef shortOne = LoadTestSnd(disk.rt(), "chain_same.ogg");  // 1.5 s + 1.5 s
  EXPECT_EQ(shortOne->streaming, 0);
  EXPECT_EQ(LenSnd(shortOne.get()), 3.0);
  PlaySnd(shortOne.get(), 0, false, 0);
  int64_t mark = disk.Now();
  EXPECT_NEAR(disk.After(mark, DiskAudio::Seconds(0.5)).ToneHz(kRate), 440.0, 15.0);
  EXPECT_NEAR(disk.After(mark, DiskAudio::Seconds(2.0)).ToneHz(kRate), 660.0, 15.0);
  EXPECT_TRUE(disk.After(mark, DiskAudio::Seconds(3.5)).Silent());

  SndRef streamed = LoadTestSnd(disk.rt(), "chain_same_long.ogg");  // 4.5 s + 4.5 s
  EXPECT_EQ(streamed->streaming, 1);
  EXPECT_EQ(LenSnd(streamed.get()), 9.0);
  PlaySnd(streamed.get(), 0, true, 0);
  mark = disk.Now();
  EXPECT_NEAR(disk.After(mark, DiskAudio::Seconds(1.5)).ToneHz(kRate), 440.0, 15.0);
  EXPECT_NEAR(disk.After(mark, DiskAudio::Seconds(6.0)).ToneHz(kRate), 660.0, 15.0);
  EXPECT_NEAR(disk.After(mark, DiskAudio::Seconds(9.8)).ToneHz(kRate), 440.0, 15.0);
}

}  // namespace
}  // namespace quarlo::test
