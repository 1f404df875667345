/*
 * Drives the sword fighter the stage controls. Set-up fills the tuning values, the per-step combo
 * tables and the sprite sheets. After that the stage calls Move, then CountTime, then Draw each
 * frame. Move applies commands, invulnerability blinking, gravity and the snap onto the current
 * line's y, and CountTime advances the animation and attack clocks and opens and closes the strike
 * window. The combo step indexes every per-step table, so the sword and strike getters describe
 * the current step. The stage sets the cmd flag for one frame; it makes Move rewrite the
 * horizontal speed and makes CountTime restart the clocks.
 */
#include "player.h"

#include <cmath>

#include "toolkit/int_math.h"

namespace varno {
namespace {

// Body angle set while facing left; facing right uses 0. SetWalkMove applies it.
constexpr double kFacingLeftAngle = 3.14159265358979;

// One row per combo step; strikeEnd is derived from strikeStart and strikeLen.
struct ComboRow {
  // Times count CountTime frames. The window is open while strikeStart < atkTime < strikeEnd, so
  // row 0 (start 18, len 6, end 24) opens at atkTime 19 and closes at 25. Its atkLen of 38 ends
  // the attack at atkTime 39.
  int64_t atkDamage, hitScore, strikeLen, strikeStart, atkLen, swordAnime;
  // Offsets from the body centre, mirrored in x by facing. The sword box places the sword sprite
  // in Draw, and the strike circle is what the stage tests against enemies.
  double swordX, swordY, swordHalfW, swordHalfH, strikeX, strikeY, strikeRadius;
};
// Row i becomes entry i of each table in InitCombo. swordAnime is added to the facing base in
// Draw, so row 2 facing left draws 20 + 300 = 320.
constexpr ComboRow kCombo[] = {
    {18, 10, 6, 18, 38, 100, 30.0, 0.0, 300.0, 100.0, 200.0, 40.0, 40.0},
    {12, 15, 6, 18, 38, 200, 30.0, 30.0, 300.0, 100.0, 200.0, 40.0, 40.0},
    {25, 40, 6, 21, 45, 300, 100.0, 30.0, 300.0, 100.0, 280.0, 40.0, 40.0},
};

// One source rectangle on the body sheet, with the ticks value passed to AddFrame.
struct BodyFrame {
  double srcX, srcY;
  int64_t ticks;
};
struct BodyAnime {
  int64_t id;
  int64_t frameNum;
  // Only the first frameNum entries are read; the rest stay zero.
  BodyFrame frames[4];
};
// Ids are the facing base (100 right, 200 left) plus 0 for stand, 10 for walk, 20 for run and 30
// for airborne or attacking, which are the sums Draw forms.
constexpr BodyAnime kBodyAnimes[] = {
    {100, 1, {{0, 0, 300}}},
    {110, 4, {{256, 0, 15}, {0, 0, 15}, {512, 0, 15}, {0, 0, 15}}},
    {120, 4, {{256, 512, 10}, {0, 512, 10}, {512, 512, 10}, {0, 512, 10}}},
    {130, 1, {{256, 512, 300}}},
    {200, 1, {{0, 256, 300}}},
    {210, 4, {{256, 256, 15}, {0, 256, 15}, {512, 256, 15}, {0, 256, 15}}},
    {220, 4, {{256, 768, 10}, {0, 768, 10}, {512, 768, 10}, {0, 768, 10}}},
    {230, 1, {{256, 768, 300}}},
};

// Ticks for the six sword frames. These sum to 6+3+3+3+3+20 = 38, the atkLen of steps 0 and 1.
// kSwordTicks3 sums to 6+3+3+6+12+15 = 45, the atkLen of step 2.
constexpr int64_t kSwordTicks12[6] = {6, 3, 3, 3, 3, 20};
constexpr int64_t kSwordTicks3[6] = {6, 3, 3, 6, 12, 15};

// A sword animation of six frames stacked down a column of the sheet; frame k starts at
// row rowBase + k. A negative width or height mirrors the frame.
void AddSwordAnime(AnimeSheet& sheet, int64_t id, double srcX, int64_t rowBase, double w,
                   double h, const int64_t (&ticks)[6]) {
  sheet.SetAnime(id, false, 6);
  for (int64_t k = 0; k < 6; ++k) {
    // Frame k starts at y = 256 × (k + rowBase), so rowBase 1 gives 256, 512, … 1536.
    sheet.AddFrame(id, srcX, 256.0 * static_cast<double>(k + rowBase), w, h, 0, ticks[k]);
  }
}

// Both smog pools are built with these same settings.
Ref<ParticlePool> MakeSmogPool() {
  Ref<ParticlePool> pool = new ParticlePool;
  pool->Init(0.261799387799149, 0.0166666666666667, 60, 30.0, 0.0, 0.0, 10);
  return pool;
}

// A one-frame, 128-pixel smog animation under id 100, the id Draw uses for each particle.
Ref<AnimeSheet> MakeSmogSheet(double viewX, double viewY, double viewW, double viewH) {
  Ref<AnimeSheet> sheet = new AnimeSheet;
  sheet->LoadTex(MakeStr(u"smog.lmtex").get());
  sheet->Init(1, viewX, viewY, viewW, viewH);
  sheet->SetAnime(100, false, 1);
  sheet->AddFrame(100, 0, 0, 128, 128, 0, 60);
  return sheet;
}

}  // namespace

// Sets the tuning values and the starting state. The body starts at y 0 and not grounded, so Move
// lets it fall under gravity until it passes its line's y and snaps onto it.
void Player::Init() {
  halfSize = 50.0;
  hitRadius = 50.0;
  walkSpeed = 5.0;
  runSpeed = 10.0;
  jumpSpeed = 12.0;
  knockSpeed = 10.0;
  gravity = 2.0;
  invTimeMax = 60;
  invTime = invTimeMax;
  blinkPeriod = 3;
  lifeMax = 100;
  life = lifeMax;

  Ref<Body> b = new Body;
  body = b;
  body->Init();
  body->SetPos(700.0, 0.0);

  state = PlayerState::Stand;
  animeTime = 0;
  ground = false;
  vulnerable = true;
  visible = true;
  cmd = false;
  lineMove = LineMove::Down;
  line = 0;
}

// Must run before CountTime, Draw or any combo getter, since each of them indexes these tables
// with comboStep. Every table gets comboSteps (3) entries, one per kCombo row.
void Player::InitCombo() {
  atkTime = 0;
  strikeOpen = false;
  comboSteps = 3;
  comboStep = 0;
  atkDamage = new ArrayOf<int64_t>(comboSteps);
  hitScore = new ArrayOf<int64_t>(comboSteps);
  strikeLen = new ArrayOf<int64_t>(comboSteps);
  strikeStart = new ArrayOf<int64_t>(comboSteps);
  atkLen = new ArrayOf<int64_t>(comboSteps);
  strikeEnd = new ArrayOf<int64_t>(comboSteps);
  swordAnime = new ArrayOf<int64_t>(comboSteps);
  swordX = new ArrayOf<double>(comboSteps);
  swordY = new ArrayOf<double>(comboSteps);
  swordHalfW = new ArrayOf<double>(comboSteps);
  swordHalfH = new ArrayOf<double>(comboSteps);
  strikeX = new ArrayOf<double>(comboSteps);
  strikeY = new ArrayOf<double>(comboSteps);
  strikeRadius = new ArrayOf<double>(comboSteps);
  for (int64_t i = 0; i < comboSteps; ++i) {
    const ComboRow& row = kCombo[i];
    (*atkDamage)[i] = row.atkDamage;
    (*hitScore)[i] = row.hitScore;
    (*strikeLen)[i] = row.strikeLen;
    (*strikeStart)[i] = row.strikeStart;
    (*atkLen)[i] = row.atkLen;
    (*strikeEnd)[i] = (*strikeLen)[i] + (*strikeStart)[i];
    (*swordAnime)[i] = row.swordAnime;
    (*swordX)[i] = row.swordX;
    (*swordY)[i] = row.swordY;
    (*swordHalfW)[i] = row.swordHalfW;
    (*swordHalfH)[i] = row.swordHalfH;
    (*strikeX)[i] = row.strikeX;
    (*strikeY)[i] = row.strikeY;
    (*strikeRadius)[i] = row.strikeRadius;
  }
}

// smogInterval is the number of animation ticks between puffs while running in Move. CountTime
// updates the second pool alongside the first.
void Player::InitSmog() {
  smogPool = MakeSmogPool();
  smogInterval = 10;
  smogPool2 = MakeSmogPool();
}

void Player::LoadAnime(double viewX, double viewY, double viewW, double viewH) {
  bodySheet = new AnimeSheet;
  bodySheet->LoadTex(MakeStr(u"ulmerdas256.lmtex").get());
  // Initialised with 8, the number of kBodyAnimes rows; each row's used frames are added as
  // 256-pixel cells.
  bodySheet->Init(8, viewX, viewY, viewW, viewH);
  for (const BodyAnime& a : kBodyAnimes) {
    bodySheet->SetAnime(a.id, true, a.frameNum);
    for (int64_t k = 0; k < a.frameNum; ++k) {
      bodySheet->AddFrame(a.id, a.frames[k].srcX, a.frames[k].srcY, 256, 256, 0,
                          a.frames[k].ticks);
    }
  }

  swordSheet = new AnimeSheet;
  swordSheet->LoadTex(MakeStr(u"sword.lmtex").get());
  // Initialised with 6, the number of AddSwordAnime calls below.
  swordSheet->Init(6, viewX, viewY, viewW, viewH);

  trail = new KeyAnime;
  trail->LoadTex(MakeStr(u"sword_512_128.lmtex").get(), 0, 0, 512, 128);
  trail->Init(2, viewX, viewY, viewW, viewH);

  // Step 0 shows step 1's frames upside down; each left-facing animation mirrors its twin.
  AnimeSheet& sword = *swordSheet;
  AddSwordAnime(sword, 110, 0, 1, 512, -256, kSwordTicks12);
  trail->SetAnime(110, false);
  trail->AddKey(110, -50, -50, 0, 0, -7734.93023426612, 1);
  trail->AddKey(110, 50, 50, 0, 0, 2578.31007808871, 37);
  AddSwordAnime(sword, 120, 512, 1, -512, -256, kSwordTicks12);
  trail->SetAnime(210, false);
  trail->AddKey(210, 50, -50, 0, 0, -2578.31007808871, 1);
  trail->AddKey(210, -50, 50, 0, 0, 7734.93023426612, 37);
  AddSwordAnime(sword, 210, 0, 0, 512, 256, kSwordTicks12);
  AddSwordAnime(sword, 220, 512, 0, -512, 256, kSwordTicks12);
  AddSwordAnime(sword, 310, 512, 0, 512, 256, kSwordTicks3);
  AddSwordAnime(sword, 320, 1024, 0, -512, 256, kSwordTicks3);

  bulletSheet = new AnimeSheet;
  bulletSheet->LoadTex(MakeStr(u"bullet.lmtex").get());
  bulletSheet->Init(1, viewX, viewY, viewW, viewH);
  bulletSheet->SetAnime(100, false, 1);
  bulletSheet->AddFrame(100, 0, 0, 64, 64, 0, 10);
}

void Player::LoadSmog(double viewX, double viewY, double viewW, double viewH) {
  smogSheet = MakeSmogSheet(viewX, viewY, viewW, viewH);
  smogSheet2 = MakeSmogSheet(viewX, viewY, viewW, viewH);
}

double Player::GetX() { return body->GetX(); }
double Player::GetY() { return body->GetY(); }
double Player::GetMoveX() { return body->GetMoveX(); }
double Player::GetMoveY() { return body->GetMoveY(); }
void Player::SetMove(double x, double y) { body->SetMove(x, y); }
void Player::SetAngle(double angle) { body->SetAngle(angle); }
void Player::SetLine(int64_t i) { line = i; }
// Wrapping add; the stage clamps the result to the line range right after calling this.
void Player::AddLine(int64_t d) { line = WrapAdd(line, d); }
int64_t Player::GetLine() { return line; }
void Player::SetState(int64_t s) { state = s; }
void Player::SetAnimeTime(int64_t t) { animeTime = t; }
int64_t Player::GetState() { return state; }
void Player::SetDir(int64_t d) { dir = d; }
int64_t Player::GetDir() { return dir; }
void Player::SetGround(bool f) { ground = f; }
bool Player::ChkGround() { return ground; }
void Player::SetCmd(bool f) { cmd = f; }
bool Player::ChkCmd() { return cmd; }
void Player::SetLineMove(int64_t m) { lineMove = m; }
int64_t Player::GetLineMove() { return lineMove; }
void Player::AddMove(double dx, double dy) { body->AddMove(dx, dy); }
double Player::GetWalkSpeed() { return walkSpeed; }
double Player::GetRunSpeed() { return runSpeed; }
double Player::GetAngle() { return body->GetAngle(); }
double Player::GetHalfSize() { return halfSize; }
int64_t Player::GetAnimeTime() { return animeTime; }
int64_t Player::GetAtkTime() { return atkTime; }
double Player::GetJumpSpeed() { return jumpSpeed; }
// The y of the line the player last moved toward, stored by Move. Draw and the stage's hit tests
// compare against it.
int64_t Player::GetLineY() { return lineY; }
double Player::GetHitRadius() { return hitRadius; }
bool Player::ChkVulnerable() { return vulnerable; }

// The offset points along the facing. At x 700, step 2 (offset 100) gives 800 facing right and 600
// facing left.
double Player::GetSwordX() {
  const double off = (*swordX)[comboStep];
  return dir == PlayerDir::Right ? GetX() + off : GetX() - off;
}
double Player::GetSwordY() { return GetY() + (*swordY)[comboStep]; }
double Player::GetSwordHalfW() { return (*swordHalfW)[comboStep]; }
double Player::GetSwordHalfH() { return (*swordHalfH)[comboStep]; }

// Mirrored the same way as the sword. Step 2's 280 gives x + 280 facing right.
double Player::GetStrikeX() {
  const double off = (*strikeX)[comboStep];
  return dir == PlayerDir::Right ? GetX() + off : GetX() - off;
}
double Player::GetStrikeY() { return GetY() + (*strikeY)[comboStep]; }
double Player::GetStrikeRadius() { return (*strikeRadius)[comboStep]; }
bool Player::ChkStrike() { return strikeOpen; }
int64_t Player::GetSwordAnime() { return (*swordAnime)[comboStep]; }
int64_t Player::GetStrikeStart() { return (*strikeStart)[comboStep]; }
int64_t Player::GetStrikeEnd() { return (*strikeEnd)[comboStep]; }
int64_t Player::GetAtkLen() { return (*atkLen)[comboStep]; }
int64_t Player::GetAtkDamage() { return (*atkDamage)[comboStep]; }
int64_t Player::GetHitScore() { return (*hitScore)[comboStep]; }

// Knocks the fighter back away from its facing and upward at knockSpeed; facing right, that is a
// move of (-10, -10). It becomes airborne, so Move applies gravity until landing turns KnockBack
// into Stand. It also starts the invulnerable time Move counts down, and the combo restarts at
// step 0.
void Player::Damage() {
  comboStep = 0;
  ground = false;
  vulnerable = false;
  state = PlayerState::KnockBack;
  // A hit ends the attack outright: a window left open would keep an unseen sword scoring.
  strikeOpen = false;
  atkTime = 0;
  if (dir == PlayerDir::Right) {
    body->SetMove(-knockSpeed, -knockSpeed);
  } else {
    body->SetMove(knockSpeed, -knockSpeed);
  }
}

// Chains only while the current step's window is open and a later step remains. On step 2, or
// before the window opens, the push does nothing. The next step restarts its clock at 0, so its
// own window timing applies.
void Player::NextCombo() {
  if (strikeOpen && comboStep < comboSteps - 1) {
    comboStep = comboStep + 1;
    strikeOpen = false;
    atkTime = 0;
  }
}

// Keeps the vertical speed, so a gait set during a jump or line change leaves the y motion alone.
void Player::SetWalkMove(double speed) {
  if (dir == PlayerDir::Right) {
    body->SetMove(speed, body->GetMoveY());
    body->SetAngle(0);
  } else {
    body->SetMove(-speed, body->GetMoveY());
    body->SetAngle(kFacingLeftAngle);
  }
}

// Walking and running move the fighter along its facing at the gait's speed; false for
// every other state, which this leaves alone.
bool Player::KeepGait() {
  if (state == PlayerState::Walk) {
    SetWalkMove(walkSpeed);
  } else if (state == PlayerState::Run) {
    SetWalkMove(runSpeed);
  } else {
    return false;
  }
  return true;
}

// Stores the target line y, applies one frame of motion and settles the body. On the ground it
// finishes a line change; in the air it lands or falls.
void Player::Move(int64_t lineY) {
  this->lineY = lineY;
  const double target = static_cast<double>(lineY);

  // Only command frames touch the horizontal speed: walking or running sets it along the facing,
  // and standing or attacking stops it. Between commands the body keeps its last move. KeepGait is
  // not reached when cmd is false.
  if (cmd && !KeepGait() && (state == PlayerState::Stand || state == PlayerState::Attack)) {
    body->SetMove(0, body->GetMoveY());
  }

  // A puff appears at the feet (y + halfSize) whenever animeTime is a multiple of smogInterval,
  // which is every 10 ticks while running.
  if (state == PlayerState::Run && WrapRem(animeTime, smogInterval) == 0) {
    smogPool->Spawn(GetX(), GetY() + halfSize);
  }

  // From 60, the count reaches -1 on the 61st call, which restores hit and visibility. Until then
  // visible flips whenever invTime is a multiple of blinkPeriod: 57, 54, … 0.
  if (!vulnerable) {
    invTime = invTime - 1;
    if (WrapRem(invTime, blinkPeriod) == 0) visible = !visible;
    if (invTime < 0) {
      vulnerable = true;
      invTime = invTimeMax;
      visible = true;
    }
  }

  // The body moves by its current move before the checks below, so every snap happens one step
  // past the line.
  body->Step();

  const double y = GetY();
  if (ground) {
    if ((lineMove == LineMove::Down && std::isless(target, y)) ||
        (lineMove == LineMove::Up && std::isgreater(target, y))) {
      lineMove = LineMove::None;
      body->SetMove(body->GetMoveX(), 0);
      body->SetPos(GetX(), target);
    }
    return;
  }
  // Falling: the first step that passes the line's y lands on it. Until then gravity adds 2 to the
  // downward speed each frame.
  if (std::isless(target, y)) {
    body->SetPos(GetX(), target);
    ground = true;
    body->SetMove(0, 0);
    // Landing stops all motion, then KeepGait restores the walk or run speed; a knockback ends
    // here as Stand.
    if (!KeepGait() && state == PlayerState::KnockBack) state = PlayerState::Stand;
  } else {
    body->AddMove(0, gravity);
  }
}

void Player::CountTime() {
  animeTime = WrapAdd(animeTime, 1);
  smogPool->Update();
  smogPool2->Update();
  if (state == PlayerState::Attack) {
    atkTime = atkTime + 1;
    // Open strictly between start and end. For row 0 that sets it at atkTime 19 to 23; it stays
    // open at 24 until the check below closes it at 25.
    if (GetStrikeStart() < atkTime && atkTime < GetStrikeEnd()) strikeOpen = true;
  }
  if (atkTime > GetStrikeEnd()) strikeOpen = false;
  // Past atkLen (39 for steps 0 and 1, 46 for step 2) the attack ends and the combo starts over.
  if (atkTime > GetAtkLen()) {
    state = PlayerState::Stand;
    atkTime = 0;
    comboStep = 0;
  }
  // A command frame restarts every clock. The frame that starts an attack therefore leaves atkTime
  // at 0, and counting toward the window begins on the next frame.
  if (cmd) {
    animeTime = 0;
    atkTime = 0;
    comboStep = 0;
  }
}

// True when p lies within r of the whole line through a and b, not only the segment; the distance
// is |cross(ab, ap)| / |ab|. For a (0,0), b (10,0) and p (5,3) that is 30 / 10 = 3, within r = 4,
// and p (50,3) gives the same.
bool Player::ChkNearLine(Vec& a, Vec& b, Vec& p, double r) {
  Ref<Vec> ab = SubVec(b, a);
  Ref<Vec> ap = SubVec(p, a);
  const double len = GetVecLen(*ab);
  // Two equal points make no line to measure from.
  if (!std::isgreater(len, 0.0)) return false;
  const double dist = engine.Sqrt(engine.Pow(CrossVec(*ab, *ap), 2)) / len;
  return std::isless(dist, r);
}

// The stage calls this once per line. Only the call whose lineY matches the one Move stored draws,
// so the player sits at its own line's depth. Smog is drawn first, and is drawn even while the
// body blinks invisible.
void Player::Draw(double camX, double camY, int64_t lineY) {
  if (lineY != this->lineY) return;

  ParticlePool& smog = *smogPool;
  for (int64_t i = 0; i < smog.GetNum(); ++i) {
    if (!smog.ChkAlive(i)) continue;
    smogSheet->Draw(100, smog.GetTime(i), smog.GetX(i), smog.GetY(i), smog.GetSize(),
                    smog.GetSize(), smog.GetAngle(i), smog.GetAlpha(i), camX, camY);
  }

  // Picks the animation ids. Facing left and walking on the ground gives 200 + 10 = 210, and any
  // airborne state adds 30, the same id as attacking.
  if (dir == PlayerDir::Right) {
    bodyAnime = 100;
    swordAnimeBase = 10;
  } else {
    bodyAnime = 200;
    swordAnimeBase = 20;
  }
  if (ground) {
    switch (state) {
      case PlayerState::Walk:
        bodyAnime += 10;
        break;
      case PlayerState::Run:
        bodyAnime += 20;
        break;
      case PlayerState::Attack:
        bodyAnime += 30;
        break;
      default:
        break;
    }
  } else {
    bodyAnime += 30;
  }

  // Blinking hides the body and the sword, but the ids above are still recomputed.
  if (!visible) return;
  bodySheet->Draw(bodyAnime, animeTime, GetX(), GetY(), 2 * halfSize, 2 * halfSize, 0.0, 1.0,
                  camX, camY);
  // The sword id is the facing base plus the step's swordAnime, clocked by atkTime; step 0 facing
  // right draws 110.
  if (state == PlayerState::Attack) {
    swordSheet->Draw(swordAnimeBase + GetSwordAnime(), atkTime, GetSwordX(), GetSwordY(),
                     GetSwordHalfW(), GetSwordHalfH(), 0.0, 1.0, camX, camY);
  }
}

}  // namespace varno
