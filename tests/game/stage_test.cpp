// The stage driven frame by frame with a scripted pad and scripted random draws, and the
// main loop through the title, a whole stage and back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "game_fixture.h"
#include "support/fight_pilot.h"
#include "main_loop.h"
#include "scene.h"
#include "stage.h"

namespace varno::test {
namespace {

constexpr int64_t kHitScore[] = {10, 15, 40};
constexpr int64_t kAtkDamage[] = {18, 12, 25};

// Background draws (30 trees far off) and then the stage's spawn turns, on line k, kind 0.
void ScriptRnd(int64_t line) {
  for (int i = 0; i < 30; ++i) fake.rnd.insert(fake.rnd.end(), {15000, 150, 300, 2});
  for (int i = 0; i < 20; ++i) fake.rnd.insert(fake.rnd.end(), {line, 0});
}

std::vector<uint8_t> Payload(int64_t v) {
  std::vector<uint8_t> out;
  for (int k = 0; k < 8; ++k) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * k)));
  return out;
}

}  // namespace

namespace {

class StageTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    font = new BitmapFont;
    font->Init();
    input = new PadInput;
    input->Init();
  }
  void TearDown() override {
    stage.reset();
    input.reset();
    font.reset();
    GameTest::TearDown();
  }
  void Start() {
    stage = new Stage;
    stage->SetUp(input.get(), font.get());
  }
  // One frame with the buttons as the script holds them.
  bool Step() {
    pad.Advance();
    fake.draws.clear();
    return stage->Frame();
  }
  void Steps(int n) {
    for (int k = 0; k < n; ++k) ASSERT_FALSE(Step());
  }
  Player& P() { return stage->GetPlayer(); }

  Ref<BitmapFont> font;
  Ref<PadInput> input;
  Ref<Stage> stage;
  PadScript pad;
};

TEST_F(StageTest, SetUpReadsTheHiscore) {
  struct Case {
    const char* name;
    bool present;
    std::vector<uint8_t> payload;
    int64_t error;
    int64_t hiscore;
  };
  std::vector<uint8_t> longer = Payload(1234);
  longer.push_back(9);
  const Case cases[] = {
      {"no save", false, {}, 0, 0},
      {"eight bytes", true, Payload(1234), 0, 1234},
      {"further bytes ignored", true, longer, 0, 1234},
      {"too short", true, {1, 2, 3}, 0, 0},
      {"damaged", true, Payload(77), quarlo::ErrCode::BadArg, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.saves.clear();
    if (c.present) fake.saves[kHiscoreSave] = c.payload;
    fake.saveLoadError = c.error;
    Start();
    EXPECT_EQ(stage->GetScore().GetHiscore(), c.hiscore);
    EXPECT_EQ(fake.saveLoads.back(), kHiscoreSave);
    EXPECT_EQ(errorCell, 0);
    stage.reset();
  }
  // Any other error still ends the run.
  fake.saveLoadError = quarlo::ErrCode::NoFile;
  try {
    Start();
    ADD_FAILURE() << "no error";
  } catch (const quarlo::Error& e) {
    EXPECT_EQ(e.code, quarlo::ErrCode::NoFile);
    StrRef dropped(e.text);
  }
  stage.reset();
  fake.saveLoadError = 0;
}

TEST_F(StageTest, SetUpBuildsEverythingInOrder) {
  ScriptRnd(3);
  Start();
  EXPECT_EQ(fake.rndCalls.size(), 120u);  // the forest only, no spawn yet
  const std::vector<std::u16string> textures = {
      u"font_128_64.lmtex",  // the main routine's font
      u"ground.lmtex", u"distant_view.lmtex", u"wood.lmtex", u"ulmerdas256.lmtex",
      u"sword.lmtex", u"sword_512_128.lmtex", u"bullet.lmtex", u"smog.lmtex", u"smog.lmtex",
      u"font_128_64.lmtex", u"combo.lmtex", u"gauge.lmtex", u"life.lmtex", u"gauge.lmtex",
      u"generate_hole.lmtex", u"rock_enemy.lmtex"};
  EXPECT_EQ(fake.loaded, textures);
  EXPECT_EQ(stage->TurnsLeft(), 20);
  EXPECT_EQ(P().GetLine(), 3);
}

TEST_F(StageTest, PadCommandsMoveThePlayer) {
  ScriptRnd(3);
  Start();
  Steps(26);
  EXPECT_FALSE(P().ChkGround());
  Steps(1);  // frame 27 lands it on line 3
  EXPECT_TRUE(P().ChkGround());
  EXPECT_EQ(P().GetY(), 700);
  EXPECT_EQ(P().GetLineY(), 700);

  struct Expect {
    int frame;
    int64_t state, dir;
    double x, y;
  };
  // Walk, run, walk, stand; right and left pushed together; a line change up; a back-jump.
  const Expect expects[] = {
      {28, PlayerState::Walk, PlayerDir::Right, 705, 700},
      {29, PlayerState::Walk, PlayerDir::Right, 710, 700},
      {30, PlayerState::Run, PlayerDir::Right, 720, 700},
      {31, PlayerState::Run, PlayerDir::Right, 730, 700},
      {32, PlayerState::Walk, PlayerDir::Right, 735, 700},
      {33, PlayerState::Stand, PlayerDir::Right, 735, 700},
      {34, PlayerState::Walk, PlayerDir::Left, 730, 700},
      {35, PlayerState::Stand, PlayerDir::Left, 730, 700},
      {36, PlayerState::Stand, PlayerDir::Left, 730, 695},
      {55, PlayerState::Stand, PlayerDir::Left, 730, 600},
      {56, PlayerState::Stand, PlayerDir::Left, 730, 600},
      {60, PlayerState::Stand, PlayerDir::Left, 742, 588},
      {72, PlayerState::Stand, PlayerDir::Left, 886, 600},
      {73, PlayerState::Stand, PlayerDir::Left, 898, 600},
  };
  size_t next = 0;
  for (int f = 28; f <= 73; ++f) {
    switch (f) {
      case 28: pad.Hold(Btn::Right); break;
      case 30: pad.Hold(Btn::B1); break;
      case 32: pad.Let(Btn::B1); break;
      case 33: pad.Let(Btn::Right); break;
      case 34: pad.Hold(Btn::Right); pad.Hold(Btn::Left); break;
      case 35: pad.LetAll(); break;
      case 36: pad.Hold(Btn::Up); break;
      case 37: pad.Let(Btn::Up); break;
      case 60: pad.Hold(Btn::B0); break;
      case 61: pad.Let(Btn::B0); break;
      case 62: pad.Hold(Btn::B2); break;  // in the air: no attack
      case 63: pad.Let(Btn::B2); break;
    }
    ASSERT_FALSE(Step());
    if (f == 36) {
      EXPECT_EQ(P().GetLine(), 2);
      EXPECT_EQ(P().GetLineMove(), LineMove::Up);
      EXPECT_EQ(P().GetLineY(), 600);
    }
    if (f == 55) {
      EXPECT_EQ(P().GetLineMove(), LineMove::Up);
    }
    if (f == 56) {
      EXPECT_EQ(P().GetLineMove(), LineMove::None);
    }
    if (f == 62) {
      EXPECT_NE(P().GetState(), PlayerState::Attack);
    }
    if (f == 72) {
      EXPECT_FALSE(P().ChkGround());
    }
    if (f == 73) {
      EXPECT_TRUE(P().ChkGround());
    }
    if (next < std::size(expects) && expects[next].frame == f) {
      const Expect& x = expects[next++];
      SCOPED_TRACE(f);
      EXPECT_EQ(P().GetState(), x.state);
      EXPECT_EQ(P().GetDir(), x.dir);
      EXPECT_EQ(P().GetX(), x.x);
      EXPECT_EQ(P().GetY(), x.y);
    }
  }
  EXPECT_EQ(next, std::size(expects));

  // Up on line 0 stays on line 0 but still starts the move up.
  for (int k = 0; k < 2; ++k) {
    pad.Hold(Btn::Up);
    Steps(1);
    pad.Let(Btn::Up);
    Steps(30);
  }
  EXPECT_EQ(P().GetLine(), 0);
  EXPECT_EQ(P().GetY(), 400);
  // The move up starts and, the line being its own, ends within the same frame.
  pad.Hold(Btn::Up);
  Steps(1);
  EXPECT_EQ(P().GetLine(), 0);
  EXPECT_EQ(P().GetLineMove(), LineMove::None);
  EXPECT_EQ(P().GetY(), 400);
}

TEST_F(StageTest, StrikeWindowAndComboStepInTheirFrames) {
  ScriptRnd(3);
  Start();
  Steps(27);
  std::vector<int> strikes;
  int standAgain = 0;
  for (int f = 28; f <= 140; ++f) {
    if (f == 80 || f == 100) pad.Hold(Btn::B2);
    if (f == 81 || f == 101) pad.Let(Btn::B2);
    ASSERT_FALSE(Step());
    if (f == 80) {
      EXPECT_EQ(P().GetState(), PlayerState::Attack);
    }
    if (f == 100) {
      EXPECT_EQ(P().ComboStep(), 1);
    }
    if (P().ChkStrike()) strikes.push_back(f);
    if (f > 80 && !standAgain && P().GetState() == PlayerState::Stand) standAgain = f;
  }
  // Step 0 opens at its 19th tick and is cut short by the push; step 1 counts from there.
  EXPECT_EQ(strikes, (std::vector<int>{99, 118, 119, 120, 121, 122, 123}));
  EXPECT_EQ(standAgain, 138);
}

// Nobody plays: the enemies come out every 122nd frame, walk into the player and knock it
// back, and the stage never ends.
TEST_F(StageTest, WithoutInputTheStageNeverClears) {
  ScriptRnd(3);
  Start();
  int firstSpawn = 0, lastTurn = 0, firstKnock = 0, blinks = 0;
  bool shown = true;
  for (int f = 1; f <= 3000; ++f) {
    const int64_t turns = stage->TurnsLeft();
    ASSERT_FALSE(Step());
    if (stage->TurnsLeft() != turns) {
      if (!firstSpawn) firstSpawn = f;
      lastTurn = f;
    }
    if (f <= 60) {
      EXPECT_TRUE(Drawn(u"Start!!")) << f;
    }
    if (f == 61) {
      EXPECT_FALSE(Drawn(u"Start!!"));
    }
    if (!firstKnock && P().GetState() == PlayerState::KnockBack) {
      firstKnock = f;
      EXPECT_EQ(P().GetMoveX(), -10);
      EXPECT_FALSE(P().ChkVulnerable());
      EXPECT_EQ(stage->GetScore().GetCombo(), 0);
    }
    if (firstKnock && f <= firstKnock + 61 && P().Visible() != shown) {
      ++blinks;
      shown = P().Visible();
    }
    ASSERT_FALSE(Drawn(u"Clear!"));
  }
  EXPECT_EQ(firstSpawn, 122);
  EXPECT_EQ(lastTurn, 2440);
  EXPECT_GT(firstKnock, 0);
  EXPECT_EQ(blinks, 20);
  EXPECT_EQ(stage->TurnsLeft(), 0);
  EXPECT_TRUE(stage->GetEnemy().ChkAnyAlive());
  EXPECT_EQ(stage->ClearTime(), 120);
  EXPECT_TRUE(fake.saveCalls.empty());
  // Two draws a turn, after the forest's 120.
  EXPECT_EQ(fake.rndCalls.size(), 120u + 40u);
  // Turns that found six enemies alive spawned nothing, and the slots hold no more.
  int alive = 0;
  for (int64_t i = 0; i < 6; ++i) alive += stage->GetEnemy().Alive(i);
  EXPECT_EQ(alive, 6);
}

// What a frame trace sees, checked after every frame of a whole fight.
struct FightLog {
  int hits = 0;
  int kills = 0;
  int comboEnds = 0;
  int clearFrames = 0;
  int retryFrames = 0;
  int firstClear = 0;
  int64_t lastHitFrame = 0;
  std::vector<int64_t> hpBefore = std::vector<int64_t>(6, 0);
  std::vector<bool> aliveBefore = std::vector<bool>(6, false);
  int64_t scoreBefore = 0;
  int64_t comboBefore = 0;
  bool knockedBefore = false;

  // Before the frame.
  void Before(Stage& st) {
    for (int64_t i = 0; i < 6; ++i) {
      hpBefore[i] = st.GetEnemy().Hp(i);
      aliveBefore[i] = st.GetEnemy().Alive(i);
    }
    scoreBefore = st.GetScore().GetScore();
    comboBefore = st.GetScore().GetCombo();
    knockedBefore = st.GetPlayer().GetState() == PlayerState::KnockBack;
  }
  // After the frame: every hit scores its step's hit score times the new combo and takes
  // its step's damage; a combo with no hit and no contact ends 180 frames after its last hit.
  void After(Stage& st) {
    Player& p = st.GetPlayer();
    Score& sc = st.GetScore();
    Enemy& e = st.GetEnemy();
    const int64_t step = p.ComboStep();
    int64_t combo = comboBefore;
    int64_t expectScore = scoreBefore;
    bool hit = false;
    for (int64_t i = 0; i < 6; ++i) {
      if (!aliveBefore[i] || e.Hp(i) == hpBefore[i]) continue;
      hit = true;
      ++hits;
      combo = combo + 1;
      expectScore += kHitScore[step] * combo;
      const int64_t left = hpBefore[i] - kAtkDamage[step];
      EXPECT_EQ(e.Hp(i), left < 0 ? 0 : left);
      EXPECT_EQ(e.Counter(i), 0);
      if (e.Hp(i) > 1) {
        EXPECT_EQ(e.State(i), EnemyState::Hurt);
        EXPECT_EQ(e.MoveX(i), p.GetDir() == PlayerDir::Right ? 6 : -6);
      } else {
        EXPECT_EQ(e.State(i), EnemyState::Die);
        ++kills;
      }
    }
    if (hit) {
      EXPECT_TRUE(p.ChkStrike());
      lastHitFrame = st.FrameNum();
      if (p.GetState() != PlayerState::KnockBack) {
        EXPECT_EQ(sc.GetCombo(), combo);
      }
    }
    EXPECT_EQ(sc.GetScore(), expectScore) << st.FrameNum();
    const bool knocked = p.GetState() == PlayerState::KnockBack && !knockedBefore;
    if (comboBefore > 0 && sc.GetCombo() == 0 && !knocked && !hit) {
      ++comboEnds;
      EXPECT_EQ(st.FrameNum() - lastHitFrame, 180);
    }
    if (Drawn(u"Clear!")) {
      if (!firstClear) firstClear = static_cast<int>(st.FrameNum());
      ++clearFrames;
    }
    if (Drawn(u"Retry?") && Drawn(u"Push Space Key")) ++retryFrames;
  }
};

TEST_F(StageTest, AScriptedFightClearsTheStage) {
  ScriptRnd(3);
  fake.saves[kHiscoreSave] = Payload(5);
  Start();
  FightLog log;
  bool left = false;
  int saveFrame = 0;
  for (int f = 1; f <= 6000 && !left; ++f) {
    Fight(*stage, pad);
    log.Before(*stage);
    const size_t saves = fake.saveCalls.size();
    left = Step();
    log.After(*stage);
    if (fake.saveCalls.size() != saves) saveFrame = f;
  }
  ASSERT_TRUE(left) << "the stage never ended";
  const int64_t score = stage->GetScore().GetScore();
  EXPECT_GT(score, 5);
  EXPECT_EQ(stage->GetEnemy().GetKills(), 20);
  EXPECT_EQ(log.kills, 20);
  EXPECT_GT(log.hits, 20);
  EXPECT_GT(log.comboEnds, 0);
  // Saved once, in the first clear frame, as eight little-endian bytes.
  ASSERT_EQ(fake.saveCalls.size(), 1u);
  EXPECT_EQ(fake.saveCalls[0].first, kHiscoreSave);
  EXPECT_EQ(fake.saveCalls[0].second, Payload(score));
  EXPECT_EQ(saveFrame, log.firstClear);
  EXPECT_EQ(stage->GetScore().GetHiscore(), score);
  EXPECT_EQ(log.clearFrames, 120);
  EXPECT_GT(log.retryFrames, 0);
  EXPECT_TRUE(Drawn(u"Retry?"));
  const std::string digits = std::to_string(score);
  EXPECT_TRUE(Drawn(u"HISCORE:" + std::u16string(12 - digits.size(), u'0') +
                    std::u16string(digits.begin(), digits.end())));
}

}  // namespace
}  // namespace varno::test
