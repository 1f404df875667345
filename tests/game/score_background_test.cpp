// The score display with its combo time-out, and the background's random forest and
// scrolling ground.
#include <gtest/gtest.h>

#include <limits>

#include "back_ground.h"
#include "game_fixture.h"
#include "score.h"

namespace varno::test {
namespace {

class ScoreTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    s = new Score;
    s->Init();
    s->LoadTex(0, 0, 1600, 900);
  }
  void TearDown() override {
    s.reset();
    GameTest::TearDown();
  }
  // Clears the recorded draws first, so Drawn sees only this call's texts.
  bool ComboShown() {
    fake.draws.clear();
    s->Draw(0, 0);
    return Drawn(u"COMBO!");
  }
  Ref<Score> s;
};

TEST_F(ScoreTest, LinesAndHiscore) {
  fake.draws.clear();
  s->Draw(0, 0);
  std::vector<DrawnText> texts = DrawnTexts();
  // An untouched score draws exactly two texts, each twelve zero-padded digits after its label.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, u"SCORE:000000000000");
  EXPECT_EQ(texts[0].x, 1010);
  EXPECT_EQ(texts[0].y, 90);
  EXPECT_EQ(texts[1].text, u"HISCORE:000000000000");
  EXPECT_EQ(texts[1].x, 950);
  s->SetHiscore(1234);
  s->AddScore(40);
  fake.draws.clear();
  s->Draw(0, 0);
  EXPECT_TRUE(Drawn(u"HISCORE:000000001234"));
  EXPECT_TRUE(Drawn(u"SCORE:000000000040"));
  // Past twelve digits the text shows the low ones; the score keeps the whole value.
  s->AddScore(999999999999 - 40 + 5);
  // 40 + (999999999999 - 40 + 5) = 1000000000004 has thirteen digits, so the drawn text keeps only
  // the low twelve.
  EXPECT_EQ(s->GetScore(), 1000000000004);
  fake.draws.clear();
  s->Draw(0, 0);
  EXPECT_TRUE(Drawn(u"SCORE:000000000004"));
  // The sum wraps instead of overflowing.
  s->AddScore(std::numeric_limits<int64_t>::max());
  EXPECT_LT(s->GetScore(), 0);
}

TEST_F(ScoreTest, ComboRunsOutAfter180Frames) {
  EXPECT_FALSE(ComboShown());
  s->AddCombo();  // frame F, before that frame's ActCombo
  // After AddCombo the combo stays at 1 and shown through 180 ActCombo calls, with ComboTime
  // counted down to 0.
  for (int k = 0; k < 180; ++k) {
    s->ActCombo();
    ASSERT_EQ(s->GetCombo(), 1) << k;
    ASSERT_TRUE(ComboShown());
  }
  EXPECT_EQ(s->ComboTime(), 0);
  // The count is drawn in large characters at (50, 50).
  bool count = false;
  // The count is told apart from the other texts by its position and its character width of 75.
  for (const DrawnText& t : DrawnTexts()) count |= t.text == u"1" && t.x == 50 && t.w == 75;
  EXPECT_TRUE(count);
  s->ActCombo();  // frame F + 180
  EXPECT_EQ(s->GetCombo(), 0);
  EXPECT_FALSE(ComboShown());
  s->ActCombo();
  EXPECT_EQ(s->ComboTime(), 0);  // no combo: -1 and back to 0

  s->AddCombo();
  s->AddCombo();
  EXPECT_EQ(s->GetCombo(), 2);
  // Setting the combo to zero hides it at once, with no ActCombo call.
  s->SetCombo(0);
  EXPECT_FALSE(ComboShown());
}

class BackGroundTest : public GameTest {};

TEST_F(BackGroundTest, ForestTakes120DrawsInOrder) {
  for (int i = 0; i < 30; ++i) {
    // Four draws a tree: x i*100, half width 100+i, half height 200+i and kind 1 + i % 4.
    fake.rnd.insert(fake.rnd.end(), {i * 100, 100 + i, 200 + i, 1 + i % 4});
  }
  Ref<BackGround> bg = new BackGround;
  bg->Init();
  ASSERT_EQ(fake.rndCalls.size(), 120u);
  using Bounds = std::pair<int64_t, int64_t>;
  for (int i = 0; i < 30; ++i) {
    // The bounds fix the order of the draws for each tree: position, half width, half height,
    // kind.
    EXPECT_EQ(fake.rndCalls[4 * i], Bounds(0, 20000));
    EXPECT_EQ(fake.rndCalls[4 * i + 1], Bounds(100, 200));
    EXPECT_EQ(fake.rndCalls[4 * i + 2], Bounds(200, 400));
    EXPECT_EQ(fake.rndCalls[4 * i + 3], Bounds(1, 4));
  }
  EXPECT_EQ(bg->TreePos(7).GetX(), 700);
  EXPECT_EQ(bg->TreePos(7).GetY(), 450);
  EXPECT_EQ(bg->TreeHalf(7).GetX(), 107);
  EXPECT_EQ(bg->TreeHalf(7).GetY(), 207);
  // Tree 7 drew kind 4 (1 + 7 % 4), which shows as 400.
  EXPECT_EQ(bg->TreeAnime(7), 400);
  bg->Scroll(0, 0);
  EXPECT_EQ(bg->TreePos(1).GetX(), 100);
  // Scrolling by 10 shifts each tree in step with its place in the row: 0 for tree 0, 0.2 for tree
  // 1, 5.8 for tree 29.
  bg->Scroll(10, 0);
  EXPECT_EQ(bg->TreePos(0).GetX(), 0);
  EXPECT_DOUBLE_EQ(bg->TreePos(1).GetX(), 100.2);
  EXPECT_DOUBLE_EQ(bg->TreePos(29).GetX(), 2900 + 5.8);
}

TEST_F(BackGroundTest, GroundTilesFollowTheCamera) {
  fake.rnd.assign(120, 0);
  // Puts every tree far off; the remaining draws take the low end of their bounds.
  for (int i = 0; i < 30; ++i) fake.rnd[4 * i] = 20000;  // every tree far off
  for (int i = 0; i < 30; ++i) fake.rnd[4 * i + 1] = 100, fake.rnd[4 * i + 2] = 200, fake.rnd[4 * i + 3] = 1;
  Ref<BackGround> bg = new BackGround;
  bg->Init();
  bg->LoadTex(0, 0, 1600, 900);
  const quarlo::Tex* ground = LoadedTex(0);
  struct Case {
    double camX;
    std::vector<double> screenLefts;  // of the tiles drawn
  };
  // Tiles sit 2000 apart at world x -3000, -1000, 1000, 3000; the screen left is world left minus
  // camX, so camX 1500 puts 1000 at -500 and 3000 at 1500, and only tiles reaching into the view
  // are drawn.
  const Case cases[] = {{0, {-1000, 1000}},
                        {1000, {0}},
                        {1500, {-500, 1500}},
                        {-300, {-700, 1300}},
                        {-1500, {-1500, 500}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.camX);
    fake.draws.clear();
    bg->Draw(c.camX, 0);
    std::vector<double> lefts;
    for (const DrawCall& d : fake.draws) {
      if (d.tex == ground) lefts.push_back(d.args[4]);
    }
    EXPECT_EQ(lefts, c.screenLefts);
  }
}

}  // namespace
}  // namespace varno::test
