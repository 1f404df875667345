/*
 * Runs one play of the stage: SetUp builds the background, the five lines, the player, the score
 * and the enemies, then GameScene calls Frame until it returns true. Each frame reads the pad and
 * turns it into player commands, spawns enemies on a timer, and moves the enemies and then the
 * player. It then resolves the player's strikes and the enemies' contact, moves the camera and
 * draws. The stage is cleared once the twenty spawn turns are used and no enemy is alive, and the
 * hi-score is saved then as an eight-byte little-endian number.
 */
#include "stage.h"

#include <cmath>

#include "quarlo/bytes.h"

namespace varno {
namespace {

constexpr int64_t kLineNum = 5;
// The screen y of each line, top to bottom; line index 0 has the smallest y.
constexpr int64_t kLineYs[kLineNum] = {400, 500, 600, 700, 800};

// Hit score times combo wraps like the score it is added to.
int64_t WrapMul(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// The stored hi-score; a save the runtime refuses as damaged (1000) counts as none and
// stays until a better score replaces it, rather than ending every start of the stage.
int64_t LoadHiscore(ArrayRef& saveData) {
  StrRef name = MakeStr(kHiscoreSave);
  // errorCell is read before the load and written back after a refused save, so the handled error
  // leaves it as it was.
  const int64_t cell = errorCell;
  try {
    saveData = ArrayRef(engine.LoadSaveData(name.get()));
  } catch (const quarlo::Error& e) {
    if (e.code != quarlo::ErrCode::BadArg) throw;
    StrRef dropped(e.text);  // the text that travels with the error is ours to release
    errorCell = cell;
    // An empty payload reads as 0.
    saveData.reset();
  }
  return ReadHiscorePayload(saveData.get());
}

}  // namespace

// Eight bytes holding the score little-endian, in memory the runtime allocates. ReadHiscorePayload
// reverses this, so 1234 stored reads back as 1234.
ArrayRef MakeHiscorePayload(int64_t score) {
  auto* bytes = static_cast<quarlo::Array*>(engine.AllocMem(sizeof(quarlo::Array) + 8, nullptr));
  bytes->count = 0;
  bytes->len = 8;
  quarlo::StoreLE64(quarlo::ArrayItems<uint8_t>(bytes), static_cast<uint64_t>(score));
  return ArrayRef(bytes);
}

int64_t ReadHiscorePayload(const quarlo::Array* payload) {
  // A null payload, or one shorter than eight bytes, reads as no hi-score.
  if (!payload || payload->len < 8) return 0;
  return static_cast<int64_t>(quarlo::LoadLE64(quarlo::ArrayItems<uint8_t>(payload)));
}

void Stage::SetUp(PadInput* input, BitmapFont* font) {
  this->input = input;
  this->font = font;

  startTime = 60;
  clearTime = 120;
  startText = MakeStr(u"Start!!");
  clearText = MakeStr(u"Clear!");
  retryText = MakeStr(u"Retry?");
  pushText = MakeStr(u"Push Space Key");
  turnsLeft = 20;

  backGround = new BackGround;
  backGround->Init();
  backGround->LoadTex(0, 0, 1600, 900);

  lineYs = new ArrayOf<int64_t>(kLineNum);
  for (int64_t k = 0; k < kLineNum; ++k) (*lineYs)[k] = kLineYs[k];

  player = new Player;
  player->Init();
  player->LoadAnime(0, 0, 1600, 900);
  player->InitCombo();
  player->InitSmog();
  player->LoadSmog(0, 0, 1600, 900);
  player->SetLine(3);

  score = new Score;
  score->Init();
  score->LoadTex(0, 0, 1600, 900);
  score->SetHiscore(LoadHiscore(saveData));

  enemy = new Enemy;
  enemy->Init();
  spawnWait = 120;
  spawnTimer = 0;
  enemy->InitLines(kLineNum);
  for (int64_t k = 0; k < kLineNum; ++k) enemy->SetLineY(k, (*lineYs)[k]);
  enemy->LoadTex(0, 0, 1600, 900);

  camera = new Camera;
  camera->Init(0);
}

bool Stage::Frame() {
  frameNum = frameNum + 1;
  input->Update();
  PlayerCommands();
  SpawnTurn();
  // The player has not moved yet: the enemies see last frame's line.
  enemy->Act(player->GetX(), player->GetLineY());
  player->Move((*lineYs)[player->GetLine()]);
  player->CountTime();
  Strike();
  Contact();
  FollowPlayer();
  backGround->Scroll(camera->GetDX(), camera->GetDY());
  score->ActCombo();
  // Drawing follows all movement, and the start text is drawn over the picture.
  DrawAll();
  // cmd lives exactly one frame; Move and CountTime above have already read it.
  player->SetCmd(false);
  if (startTime > 0) {
    font->DrawStr(startText.get(), 550, 200, 100, 200, 1.0);
    startTime = startTime - 1;
  }
  return Clear();
}

void Stage::PlayerCommands() {
  Player& p = *player;
  PadInput& pad = *input;

  const int64_t s = p.GetState();
  // Ground commands need the player grounded and neither attacking nor knocked back. A later check
  // here overrides an earlier one, so pushing left and right together leaves the player walking
  // left.
  if (p.ChkGround() && s != PlayerState::Attack && s != PlayerState::KnockBack) {
    if (pad.ChkPushRight()) {
      p.SetCmd(true);
      p.SetDir(PlayerDir::Right);
      p.SetState(PlayerState::Walk);
    }
    if (pad.ChkPushLeft()) {
      p.SetCmd(true);
      p.SetDir(PlayerDir::Left);
      p.SetState(PlayerState::Walk);
    }
    if (pad.ChkPushBtn0()) {
      // The back-jump leaps away from the facing, and up.
      p.SetGround(false);
      const double j = p.GetJumpSpeed();
      if (p.GetDir() == PlayerDir::Right) {
        p.SetMove(-j, -j);
      } else {
        p.SetMove(j, -j);
      }
    }
    if (pad.ChkPushUp()) {
      p.SetLineMove(LineMove::Up);
      p.SetMove(p.GetMoveX(), -p.GetWalkSpeed());
      p.AddLine(-1);
      if (p.GetLine() < 0) p.SetLine(0);
    }
    if (pad.ChkPushDown()) {
      p.SetLineMove(LineMove::Down);
      p.SetMove(p.GetMoveX(), p.GetWalkSpeed());
      p.AddLine(1);
      if (p.GetLine() > kLineNum - 1) p.SetLine(kLineNum - 1);
    }
    if (pad.ChkPushBtn2()) {
      p.SetCmd(true);
      p.SetState(PlayerState::Attack);
    }
  }

  // Releases and running are also checked in the air. Releasing either direction sets Stand,
  // whichever way the player walks.
  const int64_t now = p.GetState();
  if (now != PlayerState::Attack && now != PlayerState::KnockBack) {
    if (pad.ChkReleaseRight()) {
      p.SetCmd(true);
      p.SetState(PlayerState::Stand);
    }
    if (pad.ChkReleaseLeft()) {
      p.SetCmd(true);
      p.SetState(PlayerState::Stand);
    }
    if (pad.ChkHoldBtn1() && p.GetState() == PlayerState::Walk) {
      p.SetCmd(true);
      p.SetState(PlayerState::Run);
    }
    if (pad.ChkReleaseBtn1() && p.GetState() == PlayerState::Run) {
      p.SetCmd(true);
      p.SetState(PlayerState::Walk);
    }
  }

  // Also reached on the frame an attack starts; no window is open then, so that push does not
  // chain.
  if (p.GetState() == PlayerState::Attack && pad.ChkPushBtn2()) p.NextCombo();
}

void Stage::SpawnTurn() {
  // One turn every 122 frames: the timer counts from 0 to 121 and spawns once it exceeds 120.
  if (spawnTimer > spawnWait && turnsLeft > 0) {
    const int64_t k = engine.Rnd(1, 3);
    const int64_t kind = engine.Rnd(0, 1);
    enemy->Generate(k, (*lineYs)[k], kind);
    spawnTimer = 0;
    turnsLeft = turnsLeft - 1;
  } else {
    spawnTimer = spawnTimer + 1;
  }
}

void Stage::Strike() {
  Player& p = *player;
  // Runs every frame the window is open, so an enemy inside the circle is tested on each of those
  // frames.
  if (!p.ChkStrike()) return;
  for (int64_t i = 0; i <= enemy->GetNum() - 1; ++i) {
    if (!enemy->ChkHit(i, p.GetLineY(), p.GetStrikeX(), p.GetStrikeY(), p.GetStrikeRadius())) {
      continue;
    }
    // Each hit raises the combo before it scores.
    score->AddCombo();
    // The points are hit score times the raised combo; a step-2 hit that makes the combo 3 adds 40
    // × 3 = 120.
    score->AddScore(WrapMul(p.GetHitScore(), score->GetCombo()));
    enemy->Damage(i, p.GetAtkDamage(), p.GetDir() == PlayerDir::Right);
  }
}

void Stage::Contact() {
  Player& p = *player;
  // Vulnerability is read once, so every enemy touching the player this frame calls Damage.
  if (!p.ChkVulnerable()) return;
  for (int64_t i = 0; i <= enemy->GetNum() - 1; ++i) {
    if (enemy->ChkHit(i, p.GetLineY(), p.GetX(), p.GetY(), p.GetHitRadius())) {
      p.Damage();
      score->SetCombo(0);
    }
  }
}

void Stage::FollowPlayer() {
  // Keeps the player between 500 and 1100 pixels right of the camera x; with the camera at 0 and
  // the player at 1200, Push gets 100.
  const double d = player->GetX() - camera->GetX();
  if (std::isless(d, 500.0)) {
    camera->Push(player->GetX() - 500, 0);
  } else if (std::isgreater(d, 1100.0)) {
    camera->Push(player->GetX() - 1100, 0);
  }
}

void Stage::DrawAll() {
  backGround->Draw(camera->GetX(), camera->GetY());
  enemy->DrawHole(camera->GetX(), camera->GetY());
  // Back to front; the player stands over the enemies of its own line.
  for (int64_t k = 0; k < kLineNum; ++k) {
    enemy->Draw(camera->GetX(), camera->GetY(), (*lineYs)[k]);
    player->Draw(camera->GetX(), camera->GetY(), (*lineYs)[k]);
  }
  score->Draw(camera->GetX(), camera->GetY());
}

bool Stage::Clear() {
  if (turnsLeft > 0 || enemy->ChkAnyAlive()) return false;
  // The hi-score is raised to the score after saving, so the save happens on one frame only.
  if (score->GetScore() > score->GetHiscore()) {
    ArrayRef payload = MakeHiscorePayload(score->GetScore());
    engine.SaveSaveData(MakeStr(kHiscoreSave).get(), payload.get());
    score->SetHiscore(score->GetScore());
  }
  // "Clear!" shows for 120 frames, then "Retry?" waits for button 0 to be released.
  if (clearTime > 0) {
    font->DrawStr(clearText.get(), 550, 300, 100, 200, 1.0);
    clearTime = clearTime - 1;
    return false;
  }
  font->DrawStr(retryText.get(), 600, 300, 75, 150, 1.0);
  font->DrawStr(pushText.get(), 325, 500, 75, 150, 1.0);
  return input->ChkReleaseBtn0();
}

void GameScene(SceneState& scene, PadInput& input, BitmapFont& font) {
  Ref<Stage> stage = new Stage;
  stage->SetUp(&input, &font);
  for (;;) {
    const bool leave = stage->Frame();
    GetSceneWatch().StageFrame(*stage);
    if (leave) {
      scene.Set(SceneId::Title);
      return;
    }
    engine.Act();
  }
}

}  // namespace varno
