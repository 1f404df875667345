// The enemies' decision table: one entry per enemy slot, holding what the slot last saw,
// what it decided and its kind of behaviour.
#pragma once

#include <cstdint>

#include "game_types.h"
#include "toolkit/object.h"

namespace varno {

class EnemyAi : public RootObject {
 public:
  virtual void Init(int64_t n);
  virtual void SetPlayer(double x, int64_t lineY, int64_t i);
  virtual void SetEnemy(double x, int64_t lineY, int64_t i);
  virtual void SetType(int64_t i, int64_t type);
  virtual int64_t GetDir(int64_t i);
  virtual int64_t GetState(int64_t i);
  virtual int64_t GetLineMove(int64_t i);
  virtual void Think(int64_t i);

  bool Engaged(int64_t i) { return (*engaged)[i]; }
  int64_t Type(int64_t i) { return (*type)[i]; }

 private:
  int64_t num = 0;
  double range = 0;
  Ref<ArrayOf<double>> playerX;
  Ref<ArrayOf<int64_t>> playerLineY;
  Ref<ArrayOf<double>> enemyX;
  Ref<ArrayOf<int64_t>> enemyLineY;
  Ref<ArrayOf<int64_t>> state;
  Ref<ArrayOf<int64_t>> dir;
  Ref<ArrayOf<int64_t>> lineMove;
  Ref<ArrayOf<bool>> engaged;
  Ref<ArrayOf<int64_t>> type;
};

}  // namespace varno
