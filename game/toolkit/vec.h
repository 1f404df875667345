// The two-dimensional vector used for every position, size and movement of the game.
// Always held by reference: two holders of one Vec see each other's changes.
#pragma once

#include "toolkit/object.h"

namespace varno {

class Vec : public RootObject {
 public:
  virtual void Set(double x, double y);
  virtual void Add(double dx, double dy);
  virtual void SetX(double x);
  virtual void SetY(double y);
  virtual void AddX(double dx);
  virtual void AddY(double dy);
  virtual void Mul(double k);
  virtual void Normalize();
  virtual double GetX();
  virtual double GetY();
  virtual double GetLen();
  virtual double GetLenSq();

 private:
  double x = 0;
  double y = 0;
};

// a - b, as a new vector.
Ref<Vec> SubVec(Vec& a, Vec& b);
// The z component of the cross product a x b.
double CrossVec(Vec& a, Vec& b);
// The length of v, squaring through the runtime's power function.
double GetVecLen(Vec& v);
// v scaled to length 1 as a new vector; a zero vector gives a new (0, 0).
Ref<Vec> MakeUnitVec(Vec& v);

}  // namespace varno
