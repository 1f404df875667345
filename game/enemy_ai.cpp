/*
 * Decides, one slot at a time, where an enemy heads. Enemy copies the player's and the slot's x
 * and line in with SetPlayer and SetEnemy, calls Think, then reads direction, state and line move
 * back. SetType fixes the slot's kind at spawn. Entries start standing, facing left, with no line
 * move.
 */
#include "enemy_ai.h"

#include <cmath>

namespace varno {

void EnemyAi::Init(int64_t n) {
  num = n;
  range = 500.0;
  playerX = new ArrayOf<double>(n);
  playerLineY = new ArrayOf<int64_t>(n);
  enemyX = new ArrayOf<double>(n);
  enemyLineY = new ArrayOf<int64_t>(n);
  state = new ArrayOf<int64_t>(n);
  dir = new ArrayOf<int64_t>(n);
  lineMove = new ArrayOf<int64_t>(n);
  engaged = new ArrayOf<bool>(n);
  type = new ArrayOf<int64_t>(n);
  for (int64_t i = 0; i < n; ++i) {
    (*playerX)[i] = 0;
    (*playerLineY)[i] = 0;
    (*enemyX)[i] = 0;
    (*enemyLineY)[i] = 0;
    (*state)[i] = EnemyState::Stand;
    (*dir)[i] = EnemyDir::Left;
    (*lineMove)[i] = LineMove::None;
    (*engaged)[i] = false;
    (*type)[i] = 0;
  }
}

void EnemyAi::SetPlayer(double x, int64_t lineY, int64_t i) {
  (*playerX)[i] = x;
  (*playerLineY)[i] = lineY;
}

void EnemyAi::SetEnemy(double x, int64_t lineY, int64_t i) {
  (*enemyX)[i] = x;
  (*enemyLineY)[i] = lineY;
}

void EnemyAi::SetType(int64_t i, int64_t type) { (*this->type)[i] = type; }
int64_t EnemyAi::GetDir(int64_t i) { return (*dir)[i]; }
int64_t EnemyAi::GetState(int64_t i) { return (*state)[i]; }
int64_t EnemyAi::GetLineMove(int64_t i) { return (*lineMove)[i]; }

void EnemyAi::Think(int64_t i) {
  const double px = (*playerX)[i];
  const double ex = (*enemyX)[i];
  const int64_t pLine = (*playerLineY)[i];
  const int64_t eLine = (*enemyLineY)[i];
  const int64_t kind = (*type)[i];

  // On the player's line, or for kind 0 on any line, the slot walks toward the player and any line
  // change is cancelled; equal x values face left. Kinds other than 0 and 1 keep their last
  // decision when off the player's line.
  if (pLine == eLine || kind == 0) {
    (*dir)[i] = std::isgreater(px, ex) ? EnemyDir::Right : EnemyDir::Left;
    (*lineMove)[i] = LineMove::None;
    (*state)[i] = EnemyState::Walk;
    (*engaged)[i] = false;
    return;
  }
  if (kind != 1) return;

  // Far on x: climb or descend one line toward the player's.
  if (std::isless(engine.Pow(range, 2), engine.Pow(px - ex, 2))) {
    (*lineMove)[i] = pLine < eLine ? LineMove::Up : LineMove::Down;
    return;
  }
  // Near: turn toward the player once; the line move keeps its value.
  if (!(*engaged)[i]) {
    (*dir)[i] = std::isgreater(px, ex) ? EnemyDir::Right : EnemyDir::Left;
    (*state)[i] = EnemyState::Walk;
    (*engaged)[i] = true;
  }
}

}  // namespace varno
