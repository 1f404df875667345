// The sword fighter: its tuning, the three-step combo table, its sprites and smog, the
// commands the stage gives it, and its per-frame motion, timers and drawing.
#pragma once

#include <cstdint>

#include "game_types.h"
#include "toolkit/anime_sheet.h"
#include "toolkit/body.h"
#include "toolkit/key_anime.h"
#include "toolkit/object.h"
#include "toolkit/particle_pool.h"
#include "toolkit/vec.h"

namespace varno {

// Every per-step value is read through comboStep, so InitCombo must run before any combo getter,
// CountTime or Draw. InitSmog and LoadSmog must also run before the first frame, because CountTime
// and Draw use the smog pool and sheet.
class Player : public RootObject {
 public:
  // Set-up, in the order the stage calls them.
  virtual void Init();
  virtual void InitCombo();
  virtual void InitSmog();
  virtual void LoadAnime(double viewX, double viewY, double viewW, double viewH);
  virtual void LoadSmog(double viewX, double viewY, double viewW, double viewH);

  // Commands and queries.
  virtual double GetX();
  virtual double GetY();
  virtual double GetMoveX();
  virtual double GetMoveY();
  virtual void SetMove(double x, double y);
  virtual void SetAngle(double angle);
  virtual void SetLine(int64_t i);
  virtual void AddLine(int64_t d);
  virtual int64_t GetLine();
  virtual void SetState(int64_t s);
  virtual void SetAnimeTime(int64_t t);
  virtual int64_t GetState();
  virtual void SetDir(int64_t d);
  virtual int64_t GetDir();
  virtual void SetGround(bool f);
  virtual bool ChkGround();
  virtual void SetCmd(bool f);
  virtual bool ChkCmd();
  virtual void SetLineMove(int64_t m);
  virtual int64_t GetLineMove();
  virtual void AddMove(double dx, double dy);
  virtual double GetWalkSpeed();
  virtual double GetRunSpeed();
  virtual double GetAngle();
  virtual double GetHalfSize();
  virtual int64_t GetAnimeTime();
  virtual int64_t GetAtkTime();
  virtual double GetJumpSpeed();
  virtual int64_t GetLineY();
  virtual double GetHitRadius();
  virtual bool ChkVulnerable();
  virtual double GetSwordX();
  virtual double GetSwordY();
  virtual double GetSwordHalfW();
  virtual double GetSwordHalfH();
  virtual double GetStrikeX();
  virtual double GetStrikeY();
  virtual double GetStrikeRadius();
  virtual bool ChkStrike();
  virtual int64_t GetSwordAnime();
  virtual int64_t GetStrikeStart();
  virtual int64_t GetStrikeEnd();
  virtual int64_t GetAtkLen();
  virtual int64_t GetAtkDamage();
  virtual int64_t GetHitScore();
  virtual void Damage();
  virtual void NextCombo();

  // Once a frame.
  virtual void Move(int64_t lineY);
  virtual void CountTime();
  virtual bool ChkNearLine(Vec& a, Vec& b, Vec& p, double r);
  virtual void Draw(double camX, double camY, int64_t lineY);

  // Plain reads for tests and frame traces.
  int64_t ComboStep() const { return comboStep; }
  bool Visible() const { return visible; }
  int64_t InvTime() const { return invTime; }
  ParticlePool& Smog() { return *smogPool; }

 private:
  using IntTable = Ref<ArrayOf<int64_t>>;
  using RealTable = Ref<ArrayOf<double>>;

  void SetWalkMove(double speed);
  bool KeepGait();

  // Holds position, move and angle; the position and move getters read through it.
  Ref<Body> body;
  double walkSpeed = 0;
  double runSpeed = 0;
  double halfSize = 0;
  double hitRadius = 0;
  bool vulnerable = false;
  // Counts down in Move while not vulnerable and is reset to invTimeMax once it goes below zero.
  int64_t invTime = 0;
  int64_t invTimeMax = 0;
  double gravity = 0;
  double jumpSpeed = 0;
  double knockSpeed = 0;
  bool visible = false;
  int64_t blinkPeriod = 0;
  int64_t lifeMax = 0;
  int64_t life = 0;
  // One of PlayerState. The stage's commands, Damage and CountTime set it, and Move and Draw read
  // it.
  int64_t state = PlayerState::Stand;
  int64_t dir = PlayerDir::Right;
  int64_t animeTime = 0;
  bool ground = false;
  // The stage sets it on command frames and clears it at the end of each stage frame.
  bool cmd = false;
  int64_t lineMove = LineMove::None;
  // lineY is the target y passed to Move; line is the index the stage uses to look that y up.
  int64_t lineY = 0;
  int64_t line = 0;
  int64_t comboSteps = 0;
  // Index 0..comboSteps-1 into every table below. Damage, the end of an attack and command frames
  // set it back to 0.
  int64_t comboStep = 0;
  int64_t atkTime = 0;
  IntTable atkDamage;
  IntTable hitScore;
  IntTable strikeLen;
  IntTable strikeStart;
  IntTable atkLen;
  IntTable strikeEnd;
  IntTable swordAnime;
  RealTable swordX;
  RealTable swordY;
  RealTable swordHalfW;
  RealTable swordHalfH;
  // True while the current step can hit; NextCombo advances the step only while it is set.
  bool strikeOpen = false;
  RealTable strikeX;
  RealTable strikeY;
  RealTable strikeRadius;
  Ref<AnimeSheet> bodySheet;
  Ref<AnimeSheet> swordSheet;
  // Both are recomputed on each Draw before they are used.
  int64_t bodyAnime = 0;
  int64_t swordAnimeBase = 0;
  Ref<KeyAnime> trail;
  int64_t spare = 0;
  Ref<ParticlePool> smogPool;
  Ref<AnimeSheet> smogSheet;
  int64_t smogInterval = 0;
  Ref<ParticlePool> smogPool2;
  Ref<AnimeSheet> smogSheet2;
  Ref<AnimeSheet> bulletSheet;
};

}  // namespace varno
