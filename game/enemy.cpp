/*
 * Runs the rock enemies as slots in parallel arrays indexed by slot number. Init sizes every array
 * and the decision table, LoadTex builds the sheets, and Generate fills a free slot. Each frame,
 * Act lets the table steer each slot, applies its state's move, steps its body and finishes any
 * line change. Damage starts the Hurt or Die timers, which return a slot to Stand or free it.
 * InitLines and SetLineY must fill the line table before any slot changes line.
 */
#include "enemy.h"

#include <cmath>

namespace varno {
namespace {

struct RockFrame {
  double srcX, srcY, srcW, srcH;
  int64_t ticks;
};
// Each row is one animation id: 100 and 200 are the two facings, plus 10 for Hurt and 20 for Die,
// as Draw picks them. Only the first frameNum frames of a row are added.
struct RockAnime {
  int64_t id;
  bool loop;
  int64_t frameNum;
  RockFrame frames[4];
};
// Facing right samples the left-facing cells backwards (negative width).
constexpr RockAnime kRockAnimes[] = {
    {100, true, 2, {{256, 256, -256, 256, 15}, {256, 246, -256, 256, 15}}},
    {110, false, 1, {{256, 0, -256, 256, 30}}},
    {120, false, 4,
     {{256, 0, -256, 256, 30}, {512, 0, -256, 256, 10}, {768, 0, -256, 256, 10},
      {1024, 0, -256, 256, 10}}},
    {200, true, 2, {{0, 256, 256, 256, 15}, {0, 246, 256, 256, 15}}},
    {210, false, 1, {{0, 0, 256, 256, 30}}},
    {220, false, 4,
     {{0, 0, 256, 256, 30}, {256, 0, 256, 256, 10}, {512, 0, 256, 256, 10},
      {768, 0, 256, 256, 10}}},
};

Ref<Vec> MakeVec(double x, double y) {
  Ref<Vec> v = new Vec;
  v->Set(x, y);
  return v;
}

// A sheet of one looping single-frame animation.
Ref<AnimeSheet> MakeOneFrameSheet(const char16_t* file, int64_t id, double srcW, double srcH,
                                  double viewX, double viewY, double viewW, double viewH) {
  Ref<AnimeSheet> sheet = new AnimeSheet;
  sheet->LoadTex(MakeStr(file).get());
  sheet->Init(1, viewX, viewY, viewW, viewH);
  sheet->SetAnime(id, true, 1);
  sheet->AddFrame(id, 0, 0, srcW, srcH, 0, 15);
  return sheet;
}

}  // namespace

void Enemy::InitLines(int64_t n) {
  lineNum = n;
  lines = new ArrayOf<int64_t>(n);
}

void Enemy::SetLineY(int64_t i, int64_t y) { (*lines)[i] = y; }

// maxHp is set before the life-bar scales because they divide by it. 78 / 100 gives 0.78 per hit
// point, so a full bar is passed as 78 wide beside the frame's 80. Every slot starts free with
// full hp.
void Enemy::Init() {
  walkSpeed = 3.0;
  runSpeed = 6.0;
  size = 50.0;
  separation = 20.0;
  hitRadius = 50.0;

  spawnPos = new Vec;
  spawnPos->Set(1000, 400);
  slotNum = 6;
  holePos = MakeVec(1000, 350);
  holeHalf = MakeVec(300, 200);

  maxHp = 100;
  hurtTime = 20;
  pushSpeed = 6.0;
  pushSlowing = 0.3;
  dieTime = 60;
  flySpeed = 6.0;
  flySlowing = 0.3;
  kills = 0;

  lifeOffsetY = -100.0;
  lifeScale = MakeVec(78.0 / static_cast<double>(maxHp), 4);
  lifeAnime = 100;
  lifeFrameOffsetY = lifeOffsetY;
  lifeFrameScale = MakeVec(80.0 / static_cast<double>(maxHp), 5);
  lifeFrameAnime = 100;

  ai = new EnemyAi;
  ai->Init(slotNum);
  aiInterval = 30;

  body = new RefArray<Body>(slotNum);
  state = new ArrayOf<int64_t>(slotNum);
  dir = new ArrayOf<int64_t>(slotNum);
  knockSide = new ArrayOf<int64_t>(slotNum);
  lineMove = new ArrayOf<int64_t>(slotNum);
  prevLineMove = new ArrayOf<int64_t>(slotNum);
  counter = new ArrayOf<int64_t>(slotNum);
  lineY = new ArrayOf<int64_t>(slotNum);
  alive = new ArrayOf<bool>(slotNum);
  animeId = new ArrayOf<int64_t>(slotNum);
  lineIdx = new ArrayOf<int64_t>(slotNum);
  hp = new ArrayOf<int64_t>(slotNum);
  aiTimer = new ArrayOf<int64_t>(slotNum);

  for (int64_t i = 0; i < slotNum; ++i) {
    Ref<Body> b = new Body;
    (*body)[i] = b;
    b->Init();
    (*state)[i] = EnemyState::Walk;
    (*dir)[i] = EnemyDir::Right;
    (*knockSide)[i] = 1;
    (*lineMove)[i] = LineMove::Down;
    (*prevLineMove)[i] = LineMove::Down;
    (*counter)[i] = 0;
    (*animeId)[i] = 0;
    (*lineY)[i] = 0;
    (*aiTimer)[i] = 0;
    (*lineIdx)[i] = 0;
    (*hp)[i] = maxHp;
    (*alive)[i] = false;
  }
}

void Enemy::LoadTex(double viewX, double viewY, double viewW, double viewH) {
  lifeSheet = MakeOneFrameSheet(u"life.lmtex", lifeAnime, 32, 32, viewX, viewY, viewW, viewH);
  lifeFrameSheet =
      MakeOneFrameSheet(u"gauge.lmtex", lifeFrameAnime, 256, 32, viewX, viewY, viewW, viewH);
  holeAnime = 100;
  holeSheet =
      MakeOneFrameSheet(u"generate_hole.lmtex", holeAnime, 512, 368, viewX, viewY, viewW, viewH);

  rockSheet = new AnimeSheet;
  rockSheet->LoadTex(MakeStr(u"rock_enemy.lmtex").get());
  rockSheet->Init(6, viewX, viewY, viewW, viewH);
  for (const RockAnime& a : kRockAnimes) {
    rockSheet->SetAnime(a.id, a.loop, a.frameNum);
    for (int64_t k = 0; k < a.frameNum; ++k) {
      const RockFrame& f = a.frames[k];
      rockSheet->AddFrame(a.id, f.srcX, f.srcY, f.srcW, f.srcH, 0, f.ticks);
    }
  }
}

// Fills the first free slot and stops, so with every slot alive the call does nothing. The enemy
// starts at spawnPos with a downward line change and a vertical walk speed already set, so Act
// walks it to lineY before it first thinks.
void Enemy::Generate(int64_t lineIdx, int64_t lineY, int64_t kind) {
  for (int64_t i = 0; i < slotNum; ++i) {
    if ((*alive)[i]) continue;
    // Facing, push-back side and the decision entry stay those of the slot's last enemy.
    (*alive)[i] = true;
    (*state)[i] = EnemyState::Walk;
    (*lineMove)[i] = LineMove::Down;
    (*counter)[i] = 0;
    (*hp)[i] = maxHp;
    Body& b = *(*body)[i];
    b.SetPos(spawnPos->GetX(), spawnPos->GetY());
    b.SetMove(0, walkSpeed);
    (*this->lineY)[i] = lineY;
    (*aiTimer)[i] = 0;
    (*this->lineIdx)[i] = lineIdx;
    ai->SetType(i, kind);
    return;
  }
}

void Enemy::SetLine(int64_t i, int64_t n) { (*lineIdx)[i] = n; }
int64_t Enemy::GetLine(int64_t i) { return (*lineIdx)[i]; }
int64_t Enemy::GetNum() { return slotNum; }

void Enemy::Separate(int64_t i) {
  Body& self = *(*body)[i];
  for (int64_t j = 0; j < slotNum; ++j) {
    if (!(*alive)[j] || j == i || (*lineY)[j] != (*lineY)[i]) continue;
    Body& other = *(*body)[j];
    const double d = engine.Hypot(other.GetX() - self.GetX(), other.GetY() - self.GetY());
    if (!std::isgreater(d, 2 * separation)) continue;
    if (((*dir)[i] == EnemyDir::Right && std::isless(other.GetX(), self.GetX())) ||
        ((*dir)[i] == EnemyDir::Left && std::isgreater(other.GetX(), self.GetX()))) {
      self.SetMove(0, 0);
    }
    return;
  }
}

// A circle test: a hit is when the centres are closer than hitRadius + r, e.g. closer than 80 for
// r 30. A slot in Hurt or Die, or on another line, cannot be hit.
bool Enemy::ChkHit(int64_t i, int64_t lineY, double x, double y, double r) {
  if (!(*alive)[i]) return false;
  if ((*hp)[i] <= 0) return false;
  if ((*this->lineY)[i] != lineY) return false;
  if ((*state)[i] == EnemyState::Hurt || (*state)[i] == EnemyState::Die) return false;
  Body& b = *(*body)[i];
  return std::isless(engine.Hypot(b.GetX() - x, b.GetY() - y), hitRadius + r);
}

// hp is floored at 0, and counter restarts so that the state's timer counts from this hit. A hit
// toward the right records knock side 0 and a positive x move; a hit toward the left records side
// 1 and a negative one.
void Enemy::Damage(int64_t i, int64_t dmg, bool towardRight) {
  int64_t left = (*hp)[i] - dmg;
  if (left < 0) left = 0;
  (*hp)[i] = left;
  (*counter)[i] = 0;
  Body& b = *(*body)[i];
  if ((*hp)[i] > 1) {
    (*state)[i] = EnemyState::Hurt;
    if (towardRight) {
      (*knockSide)[i] = 0;
      b.SetMove(pushSpeed, 0);
    } else {
      (*knockSide)[i] = 1;
      b.SetMove(-pushSpeed, 0);
    }
    return;
  }
  kills = kills + 1;
  (*state)[i] = EnemyState::Die;
  if (towardRight) {
    (*knockSide)[i] = 0;
    b.SetMove(flySpeed, flySpeed);
  } else {
    (*knockSide)[i] = 1;
    b.SetMove(-flySpeed, flySpeed);
  }
}

// The timer climbs from 0 to 31 over the slot's eligible frames, and the 32nd call thinks and then
// restarts it. The table is given both x values and both lines, and its direction, state and line
// move replace the slot's.
void Enemy::ActAi(double playerX, int64_t playerLineY, int64_t i) {
  if ((*aiTimer)[i] > aiInterval) {
    const int64_t s = (*state)[i];
    if (s != EnemyState::Hurt && s != EnemyState::Die && (*lineMove)[i] == LineMove::None) {
      ai->SetPlayer(playerX, playerLineY, i);
      ai->SetEnemy((*body)[i]->GetX(), (*lineY)[i], i);
      ai->Think(i);
      (*dir)[i] = ai->GetDir(i);
      (*state)[i] = ai->GetState(i);
      (*lineMove)[i] = ai->GetLineMove(i);
    }
    (*aiTimer)[i] = 0;
  } else {
    (*aiTimer)[i] = (*aiTimer)[i] + 1;
  }
}

void Enemy::ActStand(int64_t i) { (*body)[i]->SetMove(0, 0); }

void Enemy::ActWalk(int64_t i) {
  (*body)[i]->SetMove((*dir)[i] == EnemyDir::Right ? walkSpeed : -walkSpeed, 0);
}

void Enemy::ActRun(int64_t i) {
  (*body)[i]->SetMove((*dir)[i] == EnemyDir::Right ? runSpeed : -runSpeed, 0);
}

// A knocked enemy slows by slowing a frame against the way it was sent (knock side 0 sends
// it right, 1 left), with rise added to its vertical speed, and stops once its way turns.
void Enemy::SlowKnock(int64_t i, double slowing, double rise) {
  Body& b = *(*body)[i];
  if ((*knockSide)[i] == 0) {
    if (std::isgreater(b.GetMoveX(), 0.0)) {
      // With pushSpeed 6 and pushSlowing 0.3, the x speed reaches zero in about 20 frames, and the
      // next frame sets the move to 0.
      b.AddMove(-slowing, rise);
    } else {
      b.SetMove(0, 0);
    }
  } else if ((*knockSide)[i] == 1) {
    if (std::isless(b.GetMoveX(), 0.0)) {
      b.AddMove(slowing, rise);
    } else {
      b.SetMove(0, 0);
    }
  }
}

// The slot goes back to Stand once counter exceeds hurtTime (20), at the earliest on the 22nd Act
// frame after Damage reset it.
void Enemy::ActHurt(int64_t i) {
  if ((*counter)[i] > hurtTime) {
    (*state)[i] = EnemyState::Stand;
    (*counter)[i] = 0;
  }
  SlowKnock(i, pushSlowing, 0);
}

int64_t Enemy::GetKills() { return kills; }

bool Enemy::ChkAnyAlive() {
  for (int64_t i = 0; i < slotNum; ++i) {
    if ((*alive)[i]) return true;
  }
  return false;
}

// The slot is freed once counter exceeds dieTime (60), but it still moves on that frame. rise is
// -flySlowing, so a fly move of (6, 6) loses 0.3 on each axis per frame.
void Enemy::ActDie(int64_t i) {
  if ((*counter)[i] > dieTime) (*alive)[i] = false;
  SlowKnock(i, flySlowing, -flySlowing);
}

// Only the target changes here; MoveDown walks the body there. The index clamps at the last line:
// with 4 lines, index 2 and index 3 both become 3.
void Enemy::LineDown(int64_t i) {
  int64_t& idx = (*lineIdx)[i];
  idx = idx >= lineNum - 2 ? lineNum - 1 : idx + 1;
  (*lineY)[i] = (*lines)[idx];
}

// The index clamps at 0: 1 and 0 both give 0, and 3 gives 2.
void Enemy::LineUp(int64_t i) {
  int64_t& idx = (*lineIdx)[i];
  idx = idx < 2 ? 0 : idx - 1;
  (*lineY)[i] = (*lines)[idx];
}

// Walks at walkSpeed until y has passed lineY, then Arrive snaps y onto it. A body already past
// the target ends the change at its first check.
void Enemy::MoveDown(int64_t i) {
  Body& b = *(*body)[i];
  if (std::isgreater(b.GetY(), static_cast<double>((*lineY)[i]))) {
    Arrive(i);
  } else {
    b.SetMove(0, walkSpeed);
  }
}

void Enemy::MoveUp(int64_t i) {
  Body& b = *(*body)[i];
  if (std::isless(b.GetY(), static_cast<double>((*lineY)[i]))) {
    Arrive(i);
  } else {
    b.SetMove(0, -walkSpeed);
  }
}

void Enemy::Arrive(int64_t i) {
  (*lineMove)[i] = LineMove::None;
  // A slot hit on its way keeps Hurt or Die, so its timer still ends it and frees a dead
  // slot; only an unhurt slot stands on arrival.
  const int64_t s = (*state)[i];
  if (s == EnemyState::Stand || s == EnemyState::Walk || s == EnemyState::Run) {
    (*state)[i] = EnemyState::Stand;
  }
  Body& b = *(*body)[i];
  b.SetMove(0, 0);
  b.SetPos(b.GetX(), static_cast<double>((*lineY)[i]));
}

// While a line change is under way, a slot neither thinks nor runs its state, so a Hurt or Die
// slot is only checked against its timer after Arrive. The target line is picked on the frame the
// table asks for it. Step moves the body by the set move; MoveUp and MoveDown then set the move
// for the next Step. counter grows every frame and also serves as Draw's frame number.
void Enemy::Act(double playerX, int64_t playerLineY) {
  for (int64_t i = 0; i < slotNum; ++i) {
    if (!(*alive)[i]) continue;
    (*prevLineMove)[i] = (*lineMove)[i];
    if ((*lineMove)[i] == LineMove::None) {
      const int64_t s = (*state)[i];
      if (s != EnemyState::Hurt && s != EnemyState::Die) {
        ActAi(playerX, playerLineY, i);
        const bool wasOnLine = (*prevLineMove)[i] == LineMove::None;
        if ((*lineMove)[i] == LineMove::Down && wasOnLine) {
          LineDown(i);
        } else if ((*lineMove)[i] == LineMove::Up && wasOnLine) {
          LineUp(i);
        }
      }
      switch ((*state)[i]) {
        case EnemyState::Stand:
          ActStand(i);
          break;
        case EnemyState::Walk:
          ActWalk(i);
          break;
        case EnemyState::Run:
          ActRun(i);
          break;
        case EnemyState::Hurt:
          ActHurt(i);
          break;
        case EnemyState::Die:
          ActDie(i);
          break;
        default:
          break;
      }
    }
    (*body)[i]->Step();
    if ((*lineMove)[i] == LineMove::Up) {
      MoveUp(i);
    } else if ((*lineMove)[i] == LineMove::Down) {
      MoveDown(i);
    }
    (*counter)[i] = (*counter)[i] + 1;
  }
}

void Enemy::DrawHole(double viewX, double viewY) {
  holeSheet->Draw(holeAnime, 0, holePos->GetX(), holePos->GetY(), holeHalf->GetX(),
                  holeHalf->GetY(), 0, 1.0, viewX, viewY);
}

// Draws only the slots on lineY, so the caller draws line by line. The life bar is passed hp times
// 0.78 wide, e.g. 39 at hp 50, against the frame's 80, and both are drawn lifeOffsetY (-100) from
// the body.
void Enemy::Draw(double viewX, double viewY, int64_t lineY) {
  for (int64_t i = 0; i < slotNum; ++i) {
    if (!(*alive)[i] || (*this->lineY)[i] != lineY) continue;
    int64_t id = (*dir)[i] == EnemyDir::Right ? 100 : 200;
    if ((*state)[i] == EnemyState::Hurt) id += 10;
    if ((*state)[i] == EnemyState::Die) id += 20;
    (*animeId)[i] = id;

    Body& b = *(*body)[i];
    const double x = b.GetX();
    const double y = b.GetY();
    rockSheet->Draw(id, (*counter)[i], x, y, 2 * size, 2 * size, 0, 1.0, viewX, viewY);
    lifeSheet->Draw(lifeAnime, 0, x, y + lifeOffsetY,
                    lifeScale->GetX() * static_cast<double>((*hp)[i]), lifeScale->GetY() * 2, 0,
                    1.0, viewX, viewY);
    lifeFrameSheet->Draw(lifeFrameAnime, 0, x, y + lifeFrameOffsetY,
                         lifeFrameScale->GetX() * static_cast<double>(maxHp),
                         lifeFrameScale->GetY() * 2, 0, 1.0, viewX, viewY);
  }
}

}  // namespace varno
