// The enemy slots and their decision table: spawning, hits, hurt and death, the descent
// and line changes, the decision timing and the hit-point bar.
#include <gtest/gtest.h>

#include "enemy.h"
#include "enemy_ai.h"
#include "game_fixture.h"

namespace varno::test {
namespace {

class EnemyTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    e = new Enemy;
    e->Init();
    e->InitLines(5);
    for (int64_t k = 0; k < 5; ++k) e->SetLineY(k, 400 + 100 * k);
    e->LoadTex(0, 0, 1600, 900);
  }
  void TearDown() override {
    e.reset();
    GameTest::TearDown();
  }
  // Frames of Act with the player far away on another line.
  void Act(int n, double playerX = -5000, int64_t playerLineY = 400) {
    for (int k = 0; k < n; ++k) e->Act(playerX, playerLineY);
  }

  Ref<Enemy> e;
};

TEST_F(EnemyTest, GenerateTakesTheFirstFreeSlot) {
  EXPECT_EQ(e->GetNum(), 6);
  EXPECT_FALSE(e->ChkAnyAlive());
  e->Generate(2, 600, 1);
  EXPECT_TRUE(e->Alive(0));
  EXPECT_EQ(e->State(0), EnemyState::Walk);
  EXPECT_EQ(e->LineMoveOf(0), LineMove::Down);
  EXPECT_EQ(e->Hp(0), 100);
  EXPECT_EQ(e->Counter(0), 0);
  EXPECT_EQ(e->AiTimer(0), 0);
  EXPECT_EQ(e->X(0), 1000);
  EXPECT_EQ(e->Y(0), 400);
  EXPECT_EQ(e->MoveX(0), 0);
  EXPECT_EQ(e->MoveY(0), 3);
  EXPECT_EQ(e->GetLine(0), 2);
  EXPECT_EQ(e->LineYOf(0), 600);
  EXPECT_EQ(e->Ai().Type(0), 1);
  EXPECT_EQ(e->Dir(0), EnemyDir::Right);

  for (int k = 1; k < 6; ++k) e->Generate(1, 500, 0);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(e->Alive(i));
  e->Generate(3, 700, 0);  // full: nothing changes
  EXPECT_EQ(e->LineYOf(0), 600);

  // A freed slot is taken again and keeps its last facing and push-back side.
  e->Damage(3, 100, true);
  EXPECT_EQ(e->State(3), EnemyState::Die);
  Act(62);
  EXPECT_FALSE(e->Alive(3));
  e->Generate(3, 700, 0);
  EXPECT_TRUE(e->Alive(3));
  EXPECT_EQ(e->KnockSide(3), 0);
  EXPECT_EQ(e->LineYOf(3), 700);
}

TEST_F(EnemyTest, DamageHurtsOrKills) {
  struct Case {
    int64_t hp, dmg;
    bool right;
    int64_t state, hpAfter;
    double moveX, moveY;
    int64_t side, kills;
  };
  const Case cases[] = {
      {100, 18, true, EnemyState::Hurt, 82, 6, 0, 0, 0},
      {100, 18, false, EnemyState::Hurt, 82, -6, 0, 1, 0},
      {20, 18, true, EnemyState::Hurt, 2, 6, 0, 0, 0},   // 2 left: hurt
      {26, 25, false, EnemyState::Die, 1, -6, 6, 1, 1},  // 1 left: dies
      {20, 25, true, EnemyState::Die, 0, 6, 6, 0, 1},    // never below 0
  };
  for (const Case& c : cases) {
    Ref<Enemy> f = new Enemy;
    f->Init();
    f->Generate(1, 500, 0);
    if (c.hp < 100) f->Damage(0, 100 - c.hp, true);
    f->Act(0, 0);  // the counter moves on
    f->Damage(0, c.dmg, c.right);
    EXPECT_EQ(f->Hp(0), c.hpAfter);
    EXPECT_EQ(f->State(0), c.state);
    EXPECT_EQ(f->MoveX(0), c.moveX);
    EXPECT_EQ(f->MoveY(0), c.moveY);
    EXPECT_EQ(f->KnockSide(0), c.side);
    EXPECT_EQ(f->Counter(0), 0);
    EXPECT_EQ(f->GetKills(), c.kills);
  }
}

TEST_F(EnemyTest, ChkHitNeedsAnAliveUnhurtSlotOnTheLineWithinReach) {
  e->Generate(1, 500, 0);
  Act(34);
  ASSERT_EQ(e->Y(0), 500);
  ASSERT_EQ(e->LineMoveOf(0), LineMove::None);
  EXPECT_FALSE(e->ChkHit(0, 500, 1000 + 90, 500, 40));  // exactly the two radii
  EXPECT_TRUE(e->ChkHit(0, 500, 1000 + 89.999, 500, 40));
  EXPECT_FALSE(e->ChkHit(0, 600, 1000, 500, 40));  // another line
  EXPECT_FALSE(e->ChkHit(1, 500, 1000, 500, 40));  // a free slot
  e->Damage(0, 10, true);
  EXPECT_FALSE(e->ChkHit(0, 500, 1000, 500, 40));  // hurt
  // A slot on its way down counts on its target line only.
  e->Generate(3, 700, 0);
  EXPECT_TRUE(e->ChkHit(1, 700, 1000, 400, 40));
  EXPECT_FALSE(e->ChkHit(1, 500, 1000, 400, 40));
}

TEST_F(EnemyTest, SeparateStopsAtTheFirstSlotOnItsLineFartherThanTwiceTheRadius) {
  // Slot 0 faces right at (1000, 500) moving (3, 1); slots 1 and 2 are placed by each case.
  struct Case {
    const char* what;
    double x1, x2;
    int64_t line1 = 500, line2 = 500;
    bool alive1 = true;
    bool stops;
  };
  const Case cases[] = {
      {"behind, farther than 40", 950, 1000, 500, 500, true, true},
      {"behind at exactly 40", 960, 1000, 500, 500, true, false},
      {"ahead, farther than 40", 1050, 900, 500, 500, true, false},  // the scan ends at slot 1
      {"near, so the next one counts", 1010, 900, 500, 500, true, true},
      {"another line, so the next one counts", 900, 900, 600, 500, true, true},
      {"a free slot, so the next one counts", 1200, 900, 500, 500, false, true},
      {"nobody farther than 40", 1010, 990, 500, 500, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<Enemy> f = new Enemy;
    f->Init();
    f->Generate(1, 500, 0);
    f->Generate(1, c.line1, 0);
    f->Generate(1, c.line2, 0);
    if (!c.alive1) {
      f->Damage(1, 100, true);
      for (int k = 0; k < 62; ++k) f->Act(-5000, 400);
      ASSERT_FALSE(f->Alive(1));
    }
    ASSERT_EQ(f->Dir(0), EnemyDir::Right);
    f->BodyOf(0).SetPos(1000, 500);
    f->BodyOf(0).SetMove(3, 1);
    f->BodyOf(1).SetPos(c.x1, 500);
    f->BodyOf(2).SetPos(c.x2, 500);
    f->Separate(0);
    EXPECT_EQ(f->MoveX(0), c.stops ? 0 : 3);
    EXPECT_EQ(f->MoveY(0), c.stops ? 0 : 1);
  }
}

TEST_F(EnemyTest, DescendsOntoItsLineThenDecidesEvery32ndFrame) {
  struct Case {
    int64_t line, y;
    int frames;
  };
  for (const Case c : {Case{1, 500, 34}, Case{2, 600, 67}, Case{3, 700, 101}}) {
    Ref<Enemy> f = new Enemy;
    f->Init();
    f->InitLines(5);
    for (int64_t k = 0; k < 5; ++k) f->SetLineY(k, 400 + 100 * k);
    f->Generate(c.line, c.y, 0);
    for (int k = 1; k < c.frames; ++k) {
      f->Act(2000, c.y);
      ASSERT_EQ(f->LineMoveOf(0), LineMove::Down) << k;
      ASSERT_EQ(f->AiTimer(0), 0);  // the timer stands during the descent
    }
    f->Act(2000, c.y);
    EXPECT_EQ(f->LineMoveOf(0), LineMove::None);
    EXPECT_EQ(f->State(0), EnemyState::Stand);
    EXPECT_EQ(f->Y(0), c.y);
    EXPECT_EQ(f->MoveY(0), 0);
    // Timer 0 .. 31, deciding at 31: the 32nd frame on the line turns it toward the player.
    for (int k = 1; k < 32; ++k) {
      f->Act(2000, c.y);
      ASSERT_EQ(f->State(0), EnemyState::Stand) << k;
    }
    f->Act(2000, c.y);
    EXPECT_EQ(f->State(0), EnemyState::Walk);
    EXPECT_EQ(f->Dir(0), EnemyDir::Right);
    EXPECT_EQ(f->X(0), 1003);  // walks in the deciding frame
  }
}

TEST_F(EnemyTest, LineChangesStopAtTheOuterLines) {
  // A type 1 enemy on line 1 far from a player on line 0 climbs there, one line a decision.
  e->Generate(1, 500, 1);
  Act(34, -5000, 400);
  for (int k = 0; k < 32; ++k) e->Act(-5000, 400);
  EXPECT_EQ(e->LineMoveOf(0), LineMove::Up);
  EXPECT_EQ(e->LineYOf(0), 400);
  EXPECT_EQ(e->GetLine(0), 0);
  int frames = 0;
  while (e->LineMoveOf(0) != LineMove::None) {
    e->Act(-5000, 400);
    ++frames;
  }
  EXPECT_EQ(frames, 34);
  EXPECT_EQ(e->Y(0), 400);
  EXPECT_EQ(e->State(0), EnemyState::Stand);

  // Asked further up from line 0, it stays: one frame off and snapped back.
  Ref<Enemy> f = new Enemy;
  f->Init();
  f->InitLines(5);
  for (int64_t k = 0; k < 5; ++k) f->SetLineY(k, 400 + 100 * k);
  f->Generate(4, 800, 1);
  while (f->LineMoveOf(0) != LineMove::None) f->Act(5000, 400);
  // Player below on a line past the last: the decision asks Down on line 4.
  for (int k = 0; k < 32; ++k) f->Act(5000, 900);
  ASSERT_EQ(f->LineMoveOf(0), LineMove::Down);
  EXPECT_EQ(f->GetLine(0), 4);
  f->Act(5000, 900);
  EXPECT_EQ(f->LineMoveOf(0), LineMove::None);
  EXPECT_EQ(f->Y(0), 800);
  EXPECT_EQ(f->MoveX(0), 0);
  EXPECT_EQ(f->MoveY(0), 0);
}

TEST_F(EnemyTest, HurtSlowsDownAndRecoversInThe22ndFrame) {
  e->Generate(1, 500, 0);
  Act(34);
  e->Damage(0, 18, true);
  std::vector<double> xs;
  double last = e->X(0);
  for (int k = 1; k <= 21; ++k) {
    e->Act(-5000, 400);
    ASSERT_EQ(e->State(0), EnemyState::Hurt) << k;
    xs.push_back(e->X(0) - last);
    last = e->X(0);
  }
  e->Act(-5000, 400);
  EXPECT_EQ(e->State(0), EnemyState::Stand);
  EXPECT_EQ(e->Counter(0), 1);
  // 5.7, 5.4, ... down to 0.3-ish, then standing still once no longer positive.
  EXPECT_NEAR(xs[0], 5.7, 1e-9);
  EXPECT_NEAR(xs[1], 5.4, 1e-9);
  EXPECT_EQ(xs[20], 0);
}

TEST_F(EnemyTest, ADyingSlotIsFreedInThe62ndFrame) {
  e->Generate(1, 500, 0);
  Act(34);
  e->Damage(0, 100, false);
  for (int k = 1; k <= 61; ++k) {
    e->Act(-5000, 400);
    ASSERT_TRUE(e->ChkAnyAlive()) << k;
  }
  e->Act(-5000, 400);
  EXPECT_FALSE(e->ChkAnyAlive());
}

// A slot killed while it changes lines keeps dying through its arrival and is freed.
TEST_F(EnemyTest, KilledDuringALineChangeIsStillFreed) {
  e->Generate(3, 700, 0);
  Act(10);
  ASSERT_EQ(e->LineMoveOf(0), LineMove::Down);
  e->Damage(0, 100, true);
  int frames = 0;
  while (e->Alive(0) && frames < 500) {
    e->Act(-5000, 400);
    ++frames;
  }
  EXPECT_FALSE(e->Alive(0));
  EXPECT_EQ(e->State(0), EnemyState::Die);
  EXPECT_EQ(e->Y(0), 700);  // it arrived first, then its dying time ran out
  // Hurt on the way: still hurt on arrival, standing again once its hurt time passes.
  e->Generate(3, 700, 0);
  Act(95);
  e->Damage(0, 10, true);
  Act(7);  // the push takes the first frame's step, the descent goes on after it
  EXPECT_EQ(e->LineMoveOf(0), LineMove::None);
  EXPECT_EQ(e->State(0), EnemyState::Hurt);
  Act(20);
  EXPECT_EQ(e->State(0), EnemyState::Stand);
}

TEST_F(EnemyTest, DrawShowsTheSlotsOfOneLineWithTheirBars) {
  e->Generate(1, 500, 0);
  Act(34);
  e->Damage(0, 50, true);  // 50 points: a bar of half width 39
  const quarlo::Tex* rock = LoadedTex(3);
  const quarlo::Tex* life = LoadedTex(0);
  const quarlo::Tex* frame = LoadedTex(1);
  fake.draws.clear();
  e->Draw(0, 0, 600);
  EXPECT_TRUE(fake.draws.empty());
  e->Draw(0, 0, 500);
  ASSERT_EQ(fake.draws.size(), 3u);
  EXPECT_EQ(fake.draws[0].tex, rock);
  EXPECT_EQ(e->AnimeId(0), 110);  // facing right, hurt
  EXPECT_EQ(fake.draws[1].tex, life);
  EXPECT_DOUBLE_EQ(fake.draws[1].args[6], 2 * 39);
  EXPECT_EQ(fake.draws[1].args[7], 2 * 8);
  EXPECT_EQ(fake.draws[1].args[5], 500 - 100 - 8);
  EXPECT_EQ(fake.draws[2].tex, frame);
  EXPECT_DOUBLE_EQ(fake.draws[2].args[6], 2 * 80);
  EXPECT_EQ(fake.draws[2].args[7], 2 * 10);
  fake.draws.clear();
  e->DrawHole(0, 0);
  ASSERT_EQ(fake.draws.size(), 1u);
  EXPECT_EQ(fake.draws[0].args[4], 1000 - 300);
  EXPECT_EQ(fake.draws[0].args[5], 350 - 200);
}

class EnemyAiTest : public GameTest {};

TEST_F(EnemyAiTest, Decisions) {
  struct Case {
    const char* name;
    int64_t type;
    int64_t pLine, eLine;
    double px, ex;
    int64_t dir, state, lineMove;
    bool engaged;
  };
  // Entries start Left, Stand, None, not engaged.
  const Case cases[] = {
      {"type 0 on another line", 0, 500, 700, 100, 900, EnemyDir::Left, EnemyState::Walk,
       LineMove::None, false},
      {"same line, equal x", 1, 600, 600, 500, 500, EnemyDir::Left, EnemyState::Walk,
       LineMove::None, false},
      {"near at exactly 500", 1, 500, 700, 1500, 1000, EnemyDir::Right, EnemyState::Walk,
       LineMove::None, true},
      {"far: climb", 1, 500, 700, 1501, 1000, EnemyDir::Left, EnemyState::Stand, LineMove::Up,
       false},
      {"far: descend", 1, 800, 600, -1000, 0, EnemyDir::Left, EnemyState::Stand,
       LineMove::Down, false},
      {"other type", 2, 500, 700, 100, 900, EnemyDir::Left, EnemyState::Stand, LineMove::None,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<EnemyAi> ai = new EnemyAi;
    ai->Init(6);
    ai->SetType(2, c.type);
    ai->SetPlayer(c.px, c.pLine, 2);
    ai->SetEnemy(c.ex, c.eLine, 2);
    ai->Think(2);
    EXPECT_EQ(ai->GetDir(2), c.dir);
    EXPECT_EQ(ai->GetState(2), c.state);
    EXPECT_EQ(ai->GetLineMove(2), c.lineMove);
    EXPECT_EQ(ai->Engaged(2), c.engaged);
  }
}

TEST_F(EnemyAiTest, NearAfterFarKeepsTheLineMove) {
  Ref<EnemyAi> ai = new EnemyAi;
  ai->Init(6);
  ai->SetType(0, 1);
  ai->SetPlayer(2000, 500, 0);
  ai->SetEnemy(1000, 700, 0);
  ai->Think(0);
  ASSERT_EQ(ai->GetLineMove(0), LineMove::Up);
  ai->SetPlayer(1200, 500, 0);
  ai->Think(0);  // near, first time: turns and walks, the line move stays
  EXPECT_TRUE(ai->Engaged(0));
  EXPECT_EQ(ai->GetDir(0), EnemyDir::Right);
  EXPECT_EQ(ai->GetLineMove(0), LineMove::Up);
  ai->SetPlayer(800, 500, 0);
  ai->Think(0);  // engaged: nothing changes
  EXPECT_EQ(ai->GetDir(0), EnemyDir::Right);
  EXPECT_EQ(ai->GetLineMove(0), LineMove::Up);
}

}  // namespace
}  // namespace varno::test
