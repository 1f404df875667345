// The real game on the real runtime, replayed headless from scripts and from a pilot.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game_types.h"
#include "harness.h"
#include "script.h"
#include "support/fight_pilot.h"
#include "support/support.h"

namespace varno::replay {
namespace {

namespace fs = std::filesystem;

struct Replay {
  quarlo::test::TempDir saves;
  std::vector<FrameTrace> frames;
  Script played;

  Options MakeOptions() {
    Options o;
    o.programDir = VARNO_BIN_DIR;
    o.saveDir = saves.path();
    o.onFrame = [this](const FrameTrace& f) { frames.push_back(f); };
    o.modeWidth = 320;  // the game's picture is not looked at here: draw it small
    o.modeHeight = 180;
    return o;
  }
  int64_t Play(const std::string& text) {
    std::istringstream in(text);
    return Run(ParseScript(in), MakeOptions());
  }
  // The fighter of the stage tests plays the whole run.
  int64_t Fly(uint64_t seed, int64_t frames) {
    test::KeyHands hands;
    Options o = MakeOptions();
    o.played = &played;
    o.pilot = [&hands](Stage* stage) { return test::Pilot(stage, hands); };
    Script script{seed, {{static_cast<uint64_t>(frames), {}}}};
    return Run(script, o);
  }
  size_t SaveFiles() const {
    size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(saves.path())) n += e.is_regular_file();
    return n;
  }
};

TEST(Replay, ANeverPlayedStageNeverClearsAndSavesNothing) {
  Replay r;
  // Z pressed and let go on the title starts the stage.
  ASSERT_EQ(r.Play("seed 5\n10\n1 z\n3200\n"), 3211);
  const FrameTrace& last = r.frames.back();
  EXPECT_EQ(last.scene, SceneId::Game);
  EXPECT_EQ(last.turnsLeft, 0);
  EXPECT_EQ(last.score, 0);
  EXPECT_EQ(last.rndCalls, 120 + 2 * 20);  // the forest, then two draws a turn
  EXPECT_EQ(r.SaveFiles(), 0u);
  EXPECT_FALSE(last.enemies.empty());
  // The player lands on its line and stands there; the rocks walk into it, knock it back
  // and it blinks.
  EXPECT_EQ(last.playerState, PlayerState::Stand);
  bool knocked = false, blinked = false;
  for (const FrameTrace& f : r.frames) {
    knocked = knocked || f.playerState == PlayerState::KnockBack;
    blinked = blinked || !f.visible;
  }
  EXPECT_TRUE(knocked);
  EXPECT_TRUE(blinked);
}

TEST(Replay, WalkingRightMovesThePlayerAlongItsLine) {
  Replay r;
  r.Play("seed 5\n1 z\n200\n60 right\n1\n");
  const FrameTrace& before = r.frames[200];
  const FrameTrace& after = r.frames.back();
  ASSERT_EQ(before.scene, SceneId::Game);
  EXPECT_GT(after.playerX, before.playerX);
  EXPECT_EQ(after.playerY, before.playerY);
  EXPECT_EQ(after.playerLine, before.playerLine);
  EXPECT_EQ(after.playerDir, PlayerDir::Right);
}

TEST(Replay, BackJumpRunAndLineChange) {
  // Z leaves the title; the fighter has landed on line 3 well before frame 200.
  const std::string start = "seed 5\n1 z\n200\n";
  Replay walk, run, jump, up;
  walk.Play(start + "30 right\n");
  run.Play(start + "30 right x\n");
  jump.Play(start + "1 z\n20\n");
  up.Play(start + "1 up\n60\n");
  const FrameTrace& at = walk.frames[201];
  ASSERT_EQ(at.scene, SceneId::Game);
  ASSERT_EQ(at.playerLine, 3);
  // Running covers more ground than walking in the same frames.
  EXPECT_GT(run.frames.back().playerX - at.playerX, walk.frames.back().playerX - at.playerX);
  EXPECT_GT(walk.frames.back().playerX, at.playerX);
  // The back-jump leaves the line upward and away from the facing, then lands again.
  double highest = at.playerY;
  for (const FrameTrace& f : jump.frames) highest = std::min(highest, f.playerY);
  EXPECT_LT(highest, at.playerY);
  EXPECT_LT(jump.frames.back().playerX, at.playerX);
  EXPECT_EQ(jump.frames.back().playerY, at.playerY);
  // Up moves the fighter to the line above.
  EXPECT_EQ(up.frames.back().playerLine, 2);
  EXPECT_LT(up.frames.back().playerY, at.playerY);
}

TEST(Replay, APilotClearsTheStageAndTheNextStageShowsTheHiscore) {
  Replay r;
  r.Fly(11, 3600);  // the pilot clears the first stage in about 3500 frames
  int64_t cleared = -1, nextStage = -1;
  for (size_t i = 1; i < r.frames.size(); ++i) {
    const FrameTrace& f = r.frames[i];
    if (cleared < 0 && r.frames[i - 1].scene == SceneId::Game && f.scene == SceneId::Title) {
      cleared = static_cast<int64_t>(i);
    }
    if (cleared >= 0 && nextStage < 0 && f.scene == SceneId::Game) nextStage = static_cast<int64_t>(i);
  }
  ASSERT_GE(cleared, 0) << "the stage was never left";
  // Every hit scores its step's hit score times the combo it makes, and takes its step's
  // damage; the combo steps on to the second and third strike; rocks are hurt and break.
  constexpr int64_t kHitScore[] = {10, 15, 40};
  constexpr int64_t kDamage[] = {18, 12, 25};
  bool thirdStep = false, hurt = false, died = false;
  for (int64_t i = 1; i < cleared; ++i) {
    const FrameTrace& a = r.frames[static_cast<size_t>(i - 1)];
    const FrameTrace& b = r.frames[static_cast<size_t>(i)];
    if (b.scene != SceneId::Game || a.scene != SceneId::Game) continue;
    thirdStep = thirdStep || b.comboStep == 2;
    if (b.score > a.score) {
      const int64_t gained = b.score - a.score, hits = b.combo - a.combo;
      ASSERT_GT(hits, 0) << "frame " << i;
      int64_t expected = 0;
      for (int64_t k = a.combo + 1; k <= b.combo; ++k) expected += kHitScore[b.comboStep] * k;
      EXPECT_EQ(gained, expected) << "frame " << i;
    }
    for (const EnemyTrace& e : b.enemies) {
      hurt = hurt || e.state == EnemyState::Hurt;
      died = died || e.state == EnemyState::Die;
      for (const EnemyTrace& before : a.enemies) {
        if (before.slot != e.slot || e.hp >= before.hp || e.hp <= 0) continue;
        const int64_t lost = before.hp - e.hp;
        EXPECT_TRUE(lost == kDamage[0] || lost == kDamage[1] || lost == kDamage[2] ||
                    lost % kDamage[b.comboStep] == 0)
            << "frame " << i << " slot " << e.slot << " lost " << lost;
      }
    }
  }
  EXPECT_TRUE(thirdStep);
  EXPECT_TRUE(hurt);
  EXPECT_TRUE(died);
  ASSERT_GE(nextStage, 0) << "no second stage";
  const int64_t best = r.frames[static_cast<size_t>(cleared - 1)].score;
  EXPECT_GT(best, 0);
  EXPECT_EQ(r.frames[static_cast<size_t>(cleared - 1)].turnsLeft, 0);
  EXPECT_TRUE(r.frames[static_cast<size_t>(cleared - 1)].enemies.empty());
  EXPECT_EQ(r.SaveFiles(), 1u);
  EXPECT_EQ(r.frames[static_cast<size_t>(nextStage)].hiscore, best);
  EXPECT_EQ(r.frames[static_cast<size_t>(nextStage)].score, 0);

  // The keys the pilot pressed, replayed as a script, play the same game frame for frame.
  Replay again;
  replay::Run(r.played, again.MakeOptions());
  ASSERT_EQ(again.frames.size(), r.frames.size());
  for (size_t i = 0; i < r.frames.size(); ++i) {
    ASSERT_EQ(FormatFrame(again.frames[i]), FormatFrame(r.frames[i])) << "frame " << i;
  }
}

}  // namespace
}  // namespace varno::replay
