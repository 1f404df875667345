// Every enemy of the stage: six slots of rock enemies kept as parallel arrays by slot
// number, their spawning, hits, per-frame behaviour, line changes and drawing.
#pragma once

#include <cstdint>

#include "enemy_ai.h"
#include "game_types.h"
#include "toolkit/anime_sheet.h"
#include "toolkit/body.h"
#include "toolkit/object.h"
#include "toolkit/vec.h"

namespace varno {

// Holds slotNum enemies. Every array below has one entry per slot, indexed the same way as the
// EnemyAi entries, and a slot is in play only while alive is true. The methods take a slot index i
// without checking its range.
class Enemy : public RootObject {
 public:
  virtual void InitLines(int64_t n);
  virtual void SetLineY(int64_t i, int64_t y);
  virtual void Init();
  virtual void LoadTex(double viewX, double viewY, double viewW, double viewH);
  virtual void Generate(int64_t lineIdx, int64_t lineY, int64_t kind);
  virtual void SetLine(int64_t i, int64_t n);
  virtual int64_t GetLine(int64_t i);
  virtual int64_t GetNum();
  virtual void Separate(int64_t i);
  virtual bool ChkHit(int64_t i, int64_t lineY, double x, double y, double r);
  virtual void Damage(int64_t i, int64_t dmg, bool towardRight);
  virtual void ActAi(double playerX, int64_t playerLineY, int64_t i);
  virtual void ActStand(int64_t i);
  virtual void ActWalk(int64_t i);
  virtual void ActRun(int64_t i);
  virtual void ActHurt(int64_t i);
  virtual int64_t GetKills();
  virtual bool ChkAnyAlive();
  virtual void ActDie(int64_t i);
  virtual void LineDown(int64_t i);
  virtual void LineUp(int64_t i);
  virtual void MoveDown(int64_t i);
  virtual void MoveUp(int64_t i);
  virtual void Act(double playerX, int64_t playerLineY);
  virtual void DrawHole(double viewX, double viewY);
  virtual void Draw(double viewX, double viewY, int64_t lineY);

  // Plain reads of a slot for tests and frame traces.
  bool Alive(int64_t i) { return (*alive)[i]; }
  double X(int64_t i) { return (*body)[i]->GetX(); }
  double Y(int64_t i) { return (*body)[i]->GetY(); }
  double MoveX(int64_t i) { return (*body)[i]->GetMoveX(); }
  double MoveY(int64_t i) { return (*body)[i]->GetMoveY(); }
  int64_t State(int64_t i) { return (*state)[i]; }
  int64_t Dir(int64_t i) { return (*dir)[i]; }
  int64_t KnockSide(int64_t i) { return (*knockSide)[i]; }
  int64_t LineMoveOf(int64_t i) { return (*lineMove)[i]; }
  int64_t LineYOf(int64_t i) { return (*lineY)[i]; }
  int64_t Hp(int64_t i) { return (*hp)[i]; }
  int64_t Counter(int64_t i) { return (*counter)[i]; }
  int64_t AiTimer(int64_t i) { return (*aiTimer)[i]; }
  int64_t AnimeId(int64_t i) { return (*animeId)[i]; }
  EnemyAi& Ai() { return *ai; }
  // A slot's body, for tests that place slots where the game's own moves would not.
  Body& BodyOf(int64_t i) { return *(*body)[i]; }

 private:
  // Puts slot i onto its target line and ends the change.
  void Arrive(int64_t i);
  void SlowKnock(int64_t i, double slowing, double rise);

  int64_t lineNum = 0;
  // The y of each line by index; lineIdx indexes into it, and lineY holds the value read.
  Ref<ArrayOf<int64_t>> lines;
  double walkSpeed = 0;
  double runSpeed = 0;
  double size = 0;
  double hitRadius = 0;
  double separation = 0;
  int64_t hurtTime = 0;
  double pushSpeed = 0;
  double pushSlowing = 0;
  int64_t dieTime = 0;
  double flySpeed = 0;
  double flySlowing = 0;
  Ref<Vec> spawnPos;
  // The number of slots, 6 after Init; every per-slot array is sized to it.
  int64_t slotNum = 0;
  int64_t maxHp = 0;
  // Counts slots sent to Die since Init, which resets it.
  int64_t kills = 0;
  Ref<AnimeSheet> holeSheet;
  int64_t holeAnime = 0;
  Ref<Vec> holePos;
  Ref<Vec> holeHalf;
  Ref<RefArray<Body>> body;
  Ref<ArrayOf<int64_t>> state;
  Ref<ArrayOf<int64_t>> dir;
  // 0 when the slot was last sent right and 1 when sent left; SlowKnock brakes against this side.
  Ref<ArrayOf<int64_t>> knockSide;
  Ref<ArrayOf<int64_t>> lineMove;
  // The slot's line move at the start of its last Act frame.
  Ref<ArrayOf<int64_t>> prevLineMove;
  // Frames since spawn or the last hit. It times Hurt and Die and numbers the drawn animation
  // frame.
  Ref<ArrayOf<int64_t>> counter;
  Ref<ArrayOf<int64_t>> lineY;
  Ref<ArrayOf<bool>> alive;
  // The id Draw last used for the slot, read only through AnimeId.
  Ref<ArrayOf<int64_t>> animeId;
  Ref<ArrayOf<int64_t>> lineIdx;
  Ref<ArrayOf<int64_t>> hp;
  Ref<EnemyAi> ai;
  int64_t aiInterval = 0;
  // Eligible frames since the slot last thought; ActAi thinks once it passes aiInterval.
  Ref<ArrayOf<int64_t>> aiTimer;
  Ref<AnimeSheet> rockSheet;
  Ref<AnimeSheet> lifeSheet;
  double lifeOffsetY = 0;
  Ref<Vec> lifeScale;
  int64_t lifeAnime = 0;
  Ref<AnimeSheet> lifeFrameSheet;
  double lifeFrameOffsetY = 0;
  Ref<Vec> lifeFrameScale;
  int64_t lifeFrameAnime = 0;
};

}  // namespace varno
