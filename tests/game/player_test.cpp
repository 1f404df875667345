// The player on its own: set-up, falling and landing, the back-jump, the line change, the
// knock-back and its blinking, the attack's strike window and the combo steps.
#include <gtest/gtest.h>

#include <vector>

#include "game_fixture.h"
#include "player.h"

namespace varno::test {
namespace {

class PlayerTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Fresh();
  }
  // A player just after the stage's set-up.
  void Fresh() {
    p = new Player;
    p->Init();
    p->LoadAnime(0, 0, 1600, 900);
    p->InitCombo();
    p->InitSmog();
    p->LoadSmog(0, 0, 1600, 900);
    p->SetLine(3);
  }
  void TearDown() override {
    p.reset();
    GameTest::TearDown();
  }
  // One frame of the player's own work, as the stage runs it, the command flag cleared last.
  void Tick(int64_t lineY = 700) {
    p->Move(lineY);
    p->CountTime();
    p->SetCmd(false);
  }
  void Land() {
    for (int i = 0; i < 27; ++i) Tick();
    ASSERT_TRUE(p->ChkGround());
  }
  void Attack() {
    p->SetCmd(true);
    p->SetState(PlayerState::Attack);
  }

  Ref<Player> p;
};

TEST_F(PlayerTest, SetUpLeavesItAirborneAboveItsLine) {
  EXPECT_EQ(p->GetX(), 700);
  EXPECT_EQ(p->GetY(), 0);
  EXPECT_EQ(p->GetMoveX(), 0);
  EXPECT_EQ(p->GetMoveY(), 0);
  EXPECT_FALSE(p->ChkGround());
  EXPECT_EQ(p->GetLineMove(), LineMove::Down);
  EXPECT_EQ(p->GetLine(), 3);
  EXPECT_EQ(p->GetState(), PlayerState::Stand);
  EXPECT_EQ(p->GetDir(), PlayerDir::Right);
  EXPECT_TRUE(p->ChkVulnerable());
  EXPECT_TRUE(p->Visible());
  EXPECT_EQ(p->InvTime(), 60);
  EXPECT_EQ(p->ComboStep(), 0);
  EXPECT_EQ(p->GetAtkTime(), 0);
  EXPECT_FALSE(p->ChkStrike());
  EXPECT_EQ(p->GetAnimeTime(), 0);
  EXPECT_EQ(p->GetLineY(), 0);
  // The textures in the order they are loaded; the smog sheet twice.
  const std::vector<std::u16string> loaded = {u"ulmerdas256.lmtex", u"sword.lmtex",
                                              u"sword_512_128.lmtex", u"bullet.lmtex",
                                              u"smog.lmtex", u"smog.lmtex"};
  EXPECT_EQ(fake.loaded, loaded);
}

TEST_F(PlayerTest, AMissingTextureStopsTheSetUp) {
  for (const char16_t* name : {u"bullet.lmtex", u"sword_512_128.lmtex"}) {
    fake.missing = {name};
    Ref<Player> q = new Player;
    q->Init();
    try {
      q->LoadAnime(0, 0, 1600, 900);
      ADD_FAILURE() << "no error";
    } catch (const quarlo::Error& e) {
      EXPECT_EQ(e.code, quarlo::ErrCode::NoFile);
    }
  }
}

TEST_F(PlayerTest, FallsOntoItsLineOnThe27thMove) {
  for (int k = 1; k <= 26; ++k) {
    Tick();
    ASSERT_EQ(p->GetY(), k * (k - 1)) << k;  // 0, 2, 6, 12, ...
    ASSERT_FALSE(p->ChkGround());
  }
  Tick();
  EXPECT_TRUE(p->ChkGround());
  EXPECT_EQ(p->GetY(), 700);
  EXPECT_EQ(p->GetMoveY(), 0);
  EXPECT_EQ(p->GetLineY(), 700);
}

TEST_F(PlayerTest, BackJumpLandsBehindWithTheVelocityOfItsState) {
  struct Case {
    int64_t state;
    int64_t dir;
    double landX;
    double moveX;
  };
  for (const Case c : {Case{PlayerState::Stand, PlayerDir::Right, 700 - 168, 0},
                       Case{PlayerState::Walk, PlayerDir::Right, 700 - 168, 5},
                       Case{PlayerState::Run, PlayerDir::Left, 700 + 168, -10}}) {
    Fresh();
    Land();
    p->SetDir(c.dir);
    p->SetState(c.state);
    p->SetGround(false);
    const double j = p->GetJumpSpeed();
    p->SetMove(c.dir == PlayerDir::Right ? -j : j, -j);
    const double ys[] = {688, 678, 670, 664, 660, 658, 658, 660, 664, 670, 678, 688, 700};
    for (double y : ys) {
      Tick();
      ASSERT_EQ(p->GetY(), y);
      ASSERT_FALSE(p->ChkGround());
    }
    Tick();
    EXPECT_TRUE(p->ChkGround());
    EXPECT_EQ(p->GetY(), 700);
    EXPECT_EQ(p->GetX(), c.landX);
    EXPECT_EQ(p->GetMoveX(), c.moveX);
    EXPECT_EQ(p->GetMoveY(), 0);
  }
}

TEST_F(PlayerTest, LineChangeArrivesAfterPassingTheNewLine) {
  Land();
  p->SetLineMove(LineMove::Up);
  p->SetMove(p->GetMoveX(), -p->GetWalkSpeed());
  for (int k = 1; k <= 20; ++k) {
    Tick(600);
    ASSERT_EQ(p->GetY(), 700 - 5 * k);
  }
  EXPECT_EQ(p->GetLineMove(), LineMove::Up);
  Tick(600);
  EXPECT_EQ(p->GetY(), 600);
  EXPECT_EQ(p->GetMoveY(), 0);
  EXPECT_EQ(p->GetLineMove(), LineMove::None);
  // And down again.
  p->SetLineMove(LineMove::Down);
  p->SetMove(0, 5);
  for (int k = 0; k < 20; ++k) Tick(700);
  EXPECT_EQ(p->GetY(), 700);
  EXPECT_EQ(p->GetLineMove(), LineMove::Down);
  Tick(700);
  EXPECT_EQ(p->GetY(), 700);
  EXPECT_EQ(p->GetLineMove(), LineMove::None);
}

TEST_F(PlayerTest, KnockBackLandsOnThe12thMoveAndBlinksFor60) {
  Land();
  p->SetState(PlayerState::Walk);
  p->Damage();
  EXPECT_EQ(p->GetState(), PlayerState::KnockBack);
  EXPECT_EQ(p->GetMoveX(), -10);
  EXPECT_EQ(p->GetMoveY(), -10);
  EXPECT_FALSE(p->ChkVulnerable());
  EXPECT_FALSE(p->ChkGround());
  std::vector<int> toggles;
  bool shown = p->Visible();
  for (int k = 1; k <= 61; ++k) {
    Tick();
    if (k == 11) {
      EXPECT_EQ(p->GetState(), PlayerState::KnockBack);
    }
    if (k == 12) {
      EXPECT_EQ(p->GetState(), PlayerState::Stand);
      EXPECT_EQ(p->GetX(), 580);
      EXPECT_EQ(p->GetY(), 700);
    }
    if (p->Visible() != shown) {
      toggles.push_back(static_cast<int>(p->InvTime()));
      shown = p->Visible();
    }
    if (k <= 60) {
      ASSERT_FALSE(p->ChkVulnerable()) << k;
    }
  }
  EXPECT_TRUE(p->ChkVulnerable());
  EXPECT_TRUE(p->Visible());
  EXPECT_EQ(p->InvTime(), 60);
  // Hidden at 57, shown at 54, ... twenty toggles down to 0; the reset at -1 finds it shown.
  ASSERT_EQ(toggles.size(), 20u);
  EXPECT_EQ(toggles.front(), 57);
  EXPECT_EQ(toggles.back(), 0);
  // Facing left it flies the other way.
  p->SetDir(PlayerDir::Left);
  p->Damage();
  EXPECT_EQ(p->GetMoveX(), 10);
  EXPECT_EQ(p->GetMoveY(), -10);
}

// Frame by frame: the strike window of each step and the frame the attack ends.
TEST_F(PlayerTest, StrikeWindowsAndComboSteps) {
  Land();
  Attack();
  Tick();  // tick 0 of the attack: the command resets the counters
  EXPECT_EQ(p->GetAtkTime(), 0);
  std::vector<int64_t> open;
  for (int64_t t = 1; t <= 38; ++t) {
    Tick();
    if (p->ChkStrike()) open.push_back(p->GetAtkTime());
    ASSERT_EQ(p->GetState(), PlayerState::Attack) << t;
  }
  EXPECT_EQ(open, (std::vector<int64_t>{19, 20, 21, 22, 23, 24}));
  Tick();  // atkTime 39 ends it
  EXPECT_EQ(p->GetState(), PlayerState::Stand);
  EXPECT_EQ(p->GetAtkTime(), 0);

  // Three steps in a row; a push before the window is lost.
  Attack();
  Tick();
  for (int t = 1; t <= 10; ++t) Tick();
  p->NextCombo();  // atkTime 10: window closed
  EXPECT_EQ(p->ComboStep(), 0);
  for (int t = 11; t <= 20; ++t) Tick();
  ASSERT_TRUE(p->ChkStrike());
  p->NextCombo();
  EXPECT_EQ(p->ComboStep(), 1);
  EXPECT_EQ(p->GetAtkTime(), 0);
  EXPECT_FALSE(p->ChkStrike());
  for (int t = 1; t <= 19; ++t) Tick();
  ASSERT_TRUE(p->ChkStrike());
  p->NextCombo();
  EXPECT_EQ(p->ComboStep(), 2);
  open.clear();
  for (int t = 1; t <= 45; ++t) {
    Tick();
    if (p->ChkStrike()) open.push_back(p->GetAtkTime());
    if (t == 23) {
      p->NextCombo();  // the last step takes no further step
      EXPECT_EQ(p->ComboStep(), 2);
    }
  }
  EXPECT_EQ(open, (std::vector<int64_t>{22, 23, 24, 25, 26, 27}));
  EXPECT_EQ(p->GetState(), PlayerState::Attack);
  Tick();  // 46
  EXPECT_EQ(p->GetState(), PlayerState::Stand);
  EXPECT_EQ(p->ComboStep(), 0);
}

TEST_F(PlayerTest, AHitClosesTheStrikeWindow) {
  Land();
  Attack();
  Tick();
  for (int t = 1; t <= 20; ++t) Tick();
  ASSERT_TRUE(p->ChkStrike());
  p->Damage();
  EXPECT_FALSE(p->ChkStrike());
  EXPECT_EQ(p->GetAtkTime(), 0);
  EXPECT_EQ(p->ComboStep(), 0);
  for (int t = 0; t < 12; ++t) {
    Tick();
    EXPECT_FALSE(p->ChkStrike());
  }
  EXPECT_EQ(p->GetState(), PlayerState::Stand);
  // The next attack starts from a fresh count and opens its window at 19 again.
  Attack();
  Tick();
  for (int t = 1; t <= 18; ++t) {
    Tick();
    ASSERT_FALSE(p->ChkStrike()) << t;
  }
  Tick();
  EXPECT_TRUE(p->ChkStrike());
}

TEST_F(PlayerTest, SwordAndStrikePlacesByStepAndFacing) {
  Land();
  struct Case {
    int64_t step;
    int64_t dir;
    double swordX, strikeX;
  };
  const Case cases[] = {{0, PlayerDir::Right, 730, 900}, {0, PlayerDir::Left, 670, 500},
                        {1, PlayerDir::Right, 730, 900}, {1, PlayerDir::Left, 670, 500},
                        {2, PlayerDir::Right, 800, 980}, {2, PlayerDir::Left, 600, 420}};
  for (const Case& c : cases) {
    Attack();
    Tick();
    for (int64_t s = 0; s < c.step; ++s) {
      for (int t = 0; t < 19 && !p->ChkStrike(); ++t) Tick();
      p->NextCombo();
    }
    ASSERT_EQ(p->ComboStep(), c.step);
    p->SetDir(c.dir);
    EXPECT_EQ(p->GetSwordX(), c.swordX);
    EXPECT_EQ(p->GetStrikeX(), c.strikeX);
    EXPECT_EQ(p->GetStrikeY(), 740);
    while (p->GetState() == PlayerState::Attack) Tick();
  }
}

TEST_F(PlayerTest, AddLineHasNoBound) {
  p->SetLine(0);
  p->AddLine(-1);
  EXPECT_EQ(p->GetLine(), -1);
}

TEST_F(PlayerTest, ChkNearLine) {
  auto vec = [](double x, double y) {
    Ref<Vec> v = new Vec;
    v->Set(x, y);
    return v;
  };
  Ref<Vec> a = vec(0, 0), b = vec(10, 0), pt = vec(5, 3);
  EXPECT_TRUE(p->ChkNearLine(*a, *b, *pt, 4));
  EXPECT_FALSE(p->ChkNearLine(*a, *b, *pt, 3));
  // Two equal points make no line: false, and no invalid operation under the game's mode.
  EXPECT_FALSE(p->ChkNearLine(*a, *a, *pt, 100));
}

TEST_F(PlayerTest, DrawsOnlyOnItsLineWithTheAnimationOfItsState) {
  Land();
  const quarlo::Tex* bodyTex = LoadedTex(0);
  const quarlo::Tex* swordTex = LoadedTex(1);
  auto draws = [&](const quarlo::Tex* t) {
    int n = 0;
    for (const DrawCall& d : fake.draws) n += d.tex == t;
    return n;
  };
  fake.draws.clear();
  p->Draw(0, 0, 600);
  EXPECT_TRUE(fake.draws.empty());
  p->Draw(0, 0, 700);
  ASSERT_EQ(draws(bodyTex), 1);
  EXPECT_EQ(draws(swordTex), 0);
  // Standing facing right: frame (0, 0), a 200 by 200 sprite centred on the body.
  const DrawCall& d = fake.draws.back();
  EXPECT_EQ(d.args[0], 0);
  EXPECT_EQ(d.args[1], 0);
  EXPECT_EQ(d.args[4], 600);
  EXPECT_EQ(d.args[5], 600);
  EXPECT_EQ(d.args[6], 200);

  Attack();
  Tick();
  fake.draws.clear();
  p->Draw(0, 0, 700);
  EXPECT_EQ(draws(bodyTex), 1);
  ASSERT_EQ(draws(swordTex), 1);
  // Step 0 facing right: sword animation 110, frame 0 upside down from row 1.
  EXPECT_EQ(fake.draws.back().args[1], 256);
  EXPECT_EQ(fake.draws.back().args[3], -256);

  // Hidden while blinking: no body, no sword.
  p->Damage();
  for (int k = 0; k < 3; ++k) Tick();
  ASSERT_FALSE(p->Visible());
  fake.draws.clear();
  p->Draw(0, 0, 700);
  EXPECT_EQ(draws(bodyTex), 0);
}

TEST_F(PlayerTest, RunningLeavesAPuffEveryTenthTick) {
  Land();
  p->SetCmd(true);
  p->SetState(PlayerState::Run);
  std::vector<int> puffs;
  auto alive = [&] {
    int n = 0;
    for (int64_t i = 0; i < p->Smog().GetNum(); ++i) n += p->Smog().ChkAlive(i);
    return n;
  };
  int before = alive();
  for (int k = 1; k <= 25; ++k) {
    Tick();
    if (alive() > before) puffs.push_back(k);
    before = alive();
  }
  // The command's own tick still sees the old animation time (a multiple of 10 here: 27
  // ticks after set-up is not, so no puff); then ticks 2, 12, 22.
  EXPECT_EQ(puffs, (std::vector<int>{2, 12, 22}));
  EXPECT_EQ(p->Smog().GetY(0), 750);
}

}  // namespace
}  // namespace varno::test
