#include "support/fake_engine.h"
#include "quarlo/error.h"
#include "toolkit/anime_sheet.h"

namespace varno::test {
namespace {

class AnimeSheetTest : public ToolkitTest {
 protected:
  // A sheet on "s.lmtex" with n slots and the whole screen as its view.
  Ref<AnimeSheet> MakeSheet(int64_t n) {
    Ref<AnimeSheet> s = new AnimeSheet;
    s->LoadTex(MakeStr(u"s.lmtex").get());
    s->Init(n, 0, 0, 1600, 900);
    return s;
  }
  // Adds frames with these durations; frame j's source x is j.
  static void AddFrames(AnimeSheet& s, int64_t id, std::initializer_list<int64_t> times) {
    double j = 0;
    for (int64_t t : times) s.AddFrame(id, j++, 0, 8, 8, 0, t);
  }
  // The index of the frame shown, read from its source x; -1 for none.
  static double FrameAt(AnimeSheet& s, int64_t id, int64_t time) {
    Ref<AnimeFrame> f = s.GetFrame(id, time);
    return f ? f->srcX : -1;
  }
};

TEST_F(AnimeSheetTest, FramesOverTime) {
  Ref<AnimeSheet> s = MakeSheet(4);
  s->SetAnime(1, true, 2);
  AddFrames(*s, 1, {15, 15});
  s->SetAnime(2, false, 6);
  AddFrames(*s, 2, {6, 3, 3, 3, 3, 20});
  s->SetAnime(3, false, 3);
  AddFrames(*s, 3, {10, 0, 10});
  s->SetAnime(4, true, 2);
  AddFrames(*s, 4, {10, 0});

  struct Case {
    int64_t id, time;
    double frame;
  };
  const Case cases[] = {
      {1, 0, 0}, {1, 14, 0}, {1, 15, 1}, {1, 29, 1}, {1, 30, 0}, {1, 45, 1}, {1, -1, 0},
      {2, 5, 0}, {2, 6, 1}, {2, 17, 4}, {2, 18, 5}, {2, 37, 5}, {2, 1000, 5}, {2, -1, 0},
      {3, 10, 2}, {3, 9, 0},
      // Looping 10 then 0: the remainder brings every time below 10.
      {4, 10, 0}, {4, 25, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameAt(*s, c.id, c.time), c.frame) << "id " << c.id << " time " << c.time;
  }
  EXPECT_EQ(s->GetAnimeLen(1), 30);
  EXPECT_EQ(s->GetAnimeLen(2), 38);
  EXPECT_EQ(s->GetAnimeLen(99), 0);
}

TEST_F(AnimeSheetTest, NonLoopingHoldsItsLastAddedFrame) {
  Ref<AnimeSheet> s = MakeSheet(2);
  s->SetAnime(1, false, 2);
  AddFrames(*s, 1, {10, 0});
  EXPECT_EQ(FrameAt(*s, 1, 10), 1);
  EXPECT_EQ(FrameAt(*s, 1, 500), 1);
  // Records never filled are not walked: one frame added out of three.
  s->SetAnime(2, true, 3);
  AddFrames(*s, 2, {15});
  EXPECT_EQ(FrameAt(*s, 2, 40), 0);
  EXPECT_EQ(s->GetFrame(2, 40)->time, 15);
}

TEST_F(AnimeSheetTest, LoopingWithNoLengthPlaysThrough) {
  Ref<AnimeSheet> s = MakeSheet(1);
  s->SetAnime(1, true, 2);
  AddFrames(*s, 1, {0, 0});
  EXPECT_EQ(FrameAt(*s, 1, 0), 1);
  EXPECT_EQ(FrameAt(*s, 1, 7), 1);
  EXPECT_EQ(FrameAt(*s, 1, -7), 0);  // below the first duration
}

TEST_F(AnimeSheetTest, TableRules) {
  // Three ids on a table of two: the third is lost.
  Ref<AnimeSheet> s = MakeSheet(2);
  s->SetAnime(10, false, 1);
  s->SetAnime(20, false, 1);
  s->SetAnime(30, false, 1);
  AddFrames(*s, 10, {4});
  AddFrames(*s, 20, {5});
  AddFrames(*s, 30, {6});
  EXPECT_EQ(s->GetAnimeLen(10), 4);
  EXPECT_EQ(s->GetAnimeLen(20), 5);
  EXPECT_EQ(s->GetAnimeLen(30), 0);
  // An unknown id falls back to frame record 0 of slot 0.
  EXPECT_EQ(s->GetFrame(30, 0)->time, 4);
  EXPECT_EQ(s->GetFrameAt(30, 0)->time, 4);

  // The same id twice: two slots hold it, the frames all go to the first.
  Ref<AnimeSheet> d = MakeSheet(3);
  d->SetAnime(100, true, 2);
  d->SetAnime(100, true, 2);
  d->SetAnime(7, false, 1);  // takes the third slot
  AddFrames(*d, 100, {3, 4});
  AddFrames(*d, 7, {9});
  EXPECT_EQ(d->GetAnimeLen(100), 7);
  EXPECT_EQ(d->GetAnimeLen(7), 9);
  EXPECT_EQ(d->GetFrameAt(100, 1)->time, 4);

  // -1 marks a free slot and is never registered.
  Ref<AnimeSheet> f = MakeSheet(1);
  f->SetAnime(-1, false, 1);
  AddFrames(*f, -1, {5});
  f->SetAnime(8, false, 1);
  AddFrames(*f, 8, {6});
  EXPECT_EQ(f->GetAnimeLen(8), 6);
}

TEST_F(AnimeSheetTest, NothingToFallBackOn) {
  // No table at all, or a slot 0 without a frame record: no frame, and nothing drawn.
  Ref<AnimeSheet> none = new AnimeSheet;
  EXPECT_FALSE(none->GetFrame(1, 0));
  none->SetAnime(1, false, 1);
  AddFrames(*none, 1, {5});
  EXPECT_EQ(none->GetAnimeLen(1), 0);

  Ref<AnimeSheet> empty = MakeSheet(0);
  empty->SetAnime(1, false, 1);
  empty->Draw(1, 0, 800, 450, 10, 10, 0, 1, 0, 0);

  Ref<AnimeSheet> s = MakeSheet(2);
  s->SetAnime(1, false, 0);
  s->SetAnime(2, false, 1);
  AddFrames(*s, 2, {5});
  EXPECT_FALSE(s->GetFrame(3, 0));
  EXPECT_FALSE(s->GetFrameAt(3, 0));
  s->Draw(3, 0, 800, 450, 10, 10, 0, 1, 0, 0);
  s->Draw(1, 0, 800, 450, 10, 10, 0, 1, 0, 0);
  EXPECT_TRUE(fake.draws.empty());
  s->Draw(2, 0, 800, 450, 10, 10, 0, 1, 0, 0);
  EXPECT_EQ(fake.draws.size(), 1u);
}

TEST_F(AnimeSheetTest, AddFramePastTheRecordsIsIgnored) {
  Ref<AnimeSheet> s = MakeSheet(1);
  s->SetAnime(1, false, 2);
  AddFrames(*s, 1, {5, 6, 7});
  EXPECT_EQ(s->GetAnimeLen(1), 11);
  EXPECT_EQ(FrameAt(*s, 1, 100), 1);
}

TEST_F(AnimeSheetTest, DrawCallAndCullingEdges) {
  Ref<AnimeSheet> s = MakeSheet(1);
  s->SetAnime(5, false, 1);
  s->AddFrame(5, 16, 32, -64, -48, 0.5, 10);  // negative sizes mirror and pass through
  s->Draw(5, 0, 700, 300, 128, 40, 0.25, 0.7, 100, 50);
  ASSERT_EQ(fake.draws.size(), 1u);
  EXPECT_EQ(fake.draws[0].name, "DrawTexRot");
  EXPECT_EQ(fake.draws[0].tex, LoadedTex(0));
  const std::vector<double> expect = {16,  32, -64, -48, 472, 210, 256, 80,
                                      128, 40, 0.75, 1,  1,   1,   0.7};
  EXPECT_EQ(fake.draws[0].args, expect);

  // View (100, 50) with the 1600 by 900 size and half size (128, 40): x must lie strictly
  // between -28 and 1828, y strictly between 10 and 990.
  struct Case {
    double x, y;
    bool drawn;
  };
  const Case cases[] = {
      {-28, 300, false}, {-27.5, 300, true}, {1828, 300, false}, {1827.5, 300, true},
      {700, 10, false},  {700, 10.5, true},  {700, 990, false},  {700, 989.5, true},
  };
  for (const Case& c : cases) {
    fake.draws.clear();
    s->Draw(5, 0, c.x, c.y, 128, 40, 0, 1, 100, 50);
    EXPECT_EQ(fake.draws.size(), c.drawn ? 1u : 0u) << c.x << "," << c.y;
  }
}

TEST_F(AnimeSheetTest, ViewIsStoredEvenWhenCulled) {
  Ref<AnimeSheet> s = MakeSheet(1);
  s->SetAnime(5, false, 1);
  s->AddFrame(5, 0, 0, 8, 8, 0, 10);
  s->Draw(5, 0, -5000, 0, 10, 10, 0, 1, 300, 0);  // culled, but the view moves to x 300
  EXPECT_TRUE(fake.draws.empty());
  // With the view at 300, a sprite at x 1905 lies inside (300 + 1600 + 10 = 1910).
  s->SetView(300, 0);
  s->Draw(5, 0, 1905, 400, 10, 10, 0, 1, 300, 0);
  EXPECT_EQ(fake.draws.size(), 1u);
}

TEST_F(AnimeSheetTest, TextureIsLoadedWithTheProgramsTypeAndReleased) {
  {
    Ref<AnimeSheet> s = MakeSheet(1);
    s->LoadTex(MakeStr(u"t.lmtex").get());  // the first texture goes
    EXPECT_EQ(fake.texReleased, 1);
    ASSERT_EQ(fake.texTypes.size(), 2u);
    EXPECT_EQ(fake.texTypes[0], TexType());
  }
  EXPECT_EQ(fake.texReleased, 2);

  fake.missing.insert(u"gone.lmtex");
  Ref<AnimeSheet> s = MakeSheet(1);
  try {
    s->LoadTex(MakeStr(u"gone.lmtex").get());
    ADD_FAILURE() << "no error";
  } catch (const quarlo::Error& e) {
    EXPECT_EQ(e.code, quarlo::ErrCode::NoFile);
  }
}

}  // namespace
}  // namespace varno::test
