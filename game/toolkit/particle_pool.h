// A fixed pool of short-lived particles, each moved by its own body, that spin, fade,
// accelerate and expire. The pool only simulates; its owner draws from the getters.
#pragma once

#include <cstdint>

#include "toolkit/body.h"
#include "toolkit/object.h"

namespace varno {

class ParticlePool : public RootObject {
 public:
  virtual void Init(double spin, double fade, int64_t life, double size, double ax, double ay,
                    int64_t num);
  virtual double GetSize();
  virtual int64_t GetNum();
  // Brings the first dead particle to life; dropped when all are alive.
  virtual void Spawn(double x, double y);
  virtual bool ChkAlive(int64_t i);
  virtual int64_t GetTime(int64_t i);
  virtual double GetX(int64_t i);
  virtual double GetY(int64_t i);
  virtual double GetAngle(int64_t i);
  virtual double GetAlpha(int64_t i);
  virtual void Update();

 private:
  Ref<ArrayOf<bool>> alive;
  Ref<ArrayOf<int64_t>> time;
  Ref<RefArray<Body>> bodies;
  Ref<ArrayOf<double>> alpha;
  double spin = 0;
  double fade = 0;
  double ax = 0;
  double ay = 0;
  int64_t life = 0;
  double size = 0;
  int64_t num = 0;
};

}  // namespace varno
