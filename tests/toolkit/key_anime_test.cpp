#include "support/fake_engine.h"
#include "toolkit/key_anime.h"

namespace varno::test {
namespace {

class KeyAnimeTest : public ToolkitTest {
 protected:
  Ref<KeyAnime> MakeAnime(int64_t n) {
    Ref<KeyAnime> k = new KeyAnime;
    k->LoadTex(MakeStr(u"sword_512_128.lmtex").get(), 0, 0, 512, 128);
    k->Init(n, 0, 0, 1600, 900);
    return k;
  }
  static void ExpectKey(KeyAnime& k, int64_t id, int64_t index, double x, double y,
                        double angle) {
    AnimeKey& key = *(*k.GetAnime(id)->keys)[index];
    EXPECT_EQ(key.x, x) << "key " << index;
    EXPECT_EQ(key.y, y) << "key " << index;
    EXPECT_EQ(key.p, 0) << "key " << index;
    EXPECT_EQ(key.q, 0) << "key " << index;
    EXPECT_EQ(key.angle, angle) << "key " << index;
  }
};

TEST_F(KeyAnimeTest, KeysAccumulateOverSteps) {
  Ref<KeyAnime> k = MakeAnime(2);
  k->SetAnime(110, false);
  EXPECT_EQ(k->GetKeyNum(110), 0);
  k->AddKey(110, 0, 0, 0, 0, 0, 0);  // the first key ignores its step count
  EXPECT_EQ(k->GetKeyNum(110), 1);
  k->AddKey(110, 10, 20, 0, 0, 5, 5);
  EXPECT_EQ(k->GetKeyNum(110), 6);
  EXPECT_EQ(k->GetAnime(110)->keys->Len(), 6);
  for (int64_t i = 0; i <= 5; ++i) ExpectKey(*k, 110, i, 2.0 * i, 4.0 * i, 1.0 * i);
  // Each appended key is a record of its own.
  EXPECT_NE((*k->GetAnime(110)->keys)[4].get(), (*k->GetAnime(110)->keys)[5].get());

  // A further key goes on from the last one.
  k->AddKey(110, 4, 20, 0, 0, 5, 3);
  EXPECT_EQ(k->GetKeyNum(110), 9);
  ExpectKey(*k, 110, 6, 8, 20, 5);
  ExpectKey(*k, 110, 8, 4, 20, 5);
}

TEST_F(KeyAnimeTest, GameTrailKeys) {
  // The player's trail: 37 steps from the start key; the last one lands on the given
  // values up to the rounding of the accumulated steps.
  Ref<KeyAnime> k = MakeAnime(2);
  k->SetAnime(110, false);
  k->AddKey(110, -50, -50, 0, 0, -7734.93023426612, 1);
  k->AddKey(110, 50, 50, 0, 0, 2578.31007808871, 37);
  EXPECT_EQ(k->GetKeyNum(110), 38);
  AnimeKey& last = *(*k->GetAnime(110)->keys)[37];
  EXPECT_NEAR(last.x, 50, 1e-9);
  EXPECT_NEAR(last.angle, 2578.31007808871, 1e-6);
}

TEST_F(KeyAnimeTest, StepCountBelowOneAppendsNothing) {
  Ref<KeyAnime> k = MakeAnime(1);
  k->SetAnime(1, false);
  k->AddKey(1, 1, 1, 1, 1, 1, 1);
  k->AddKey(1, 9, 9, 9, 9, 9, 0);
  k->AddKey(1, 9, 9, 9, 9, 9, -3);
  EXPECT_EQ(k->GetKeyNum(1), 1);
}

TEST_F(KeyAnimeTest, TableRules) {
  Ref<KeyAnime> k = MakeAnime(2);
  k->SetAnime(1, false);
  k->SetAnime(2, true);
  k->SetAnime(3, false);  // table full
  k->AddKey(3, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(k->GetKeyNum(3), 0);
  EXPECT_EQ(k->GetKeyNum(99), 0);
  EXPECT_TRUE(k->GetAnime(2)->loop);
  // An unknown id gives slot 0.
  EXPECT_EQ(k->GetAnime(99)->id, 1);
  // -1 is the free marker and never registered.
  Ref<KeyAnime> f = MakeAnime(1);
  f->SetAnime(-1, false);
  f->AddKey(-1, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(f->GetAnime(-1)->keyCount, 0);
  f->SetAnime(4, false);
  EXPECT_EQ(f->GetAnime(4)->id, 4);
}

TEST_F(KeyAnimeTest, DrawDrawsNothing) {
  Ref<KeyAnime> k = MakeAnime(1);
  k->SetAnime(110, false);
  k->Draw(110, 10, 800, 450, 10, 10, 0, 1, 0, 0);  // no key yet: reads nothing
  k->AddKey(110, 0, 0, 0, 0, 0, 1);
  k->AddKey(110, 10, 0, 0, 0, 0, 5);
  k->Draw(110, 10, 800, 450, 10, 10, 0, 1, 0, 0);
  k->Draw(110, 0, -100, 450, 10, 10, 0, 1, 0, 0);
  EXPECT_TRUE(fake.draws.empty());

  Ref<KeyAnime> none = new KeyAnime;  // never initialised: no table to look in
  none->Draw(1, 0, 800, 450, 10, 10, 0, 1, 0, 0);
  none->AddKey(1, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(none->GetKeyNum(1), 0);
  EXPECT_FALSE(none->GetAnime(1));
}

}  // namespace
}  // namespace varno::test
