// The stage's scroll position, the world point drawn at the screen's top-left corner,
// with a short history of earlier positions and the movement between the two oldest.
#pragma once

#include <cstdint>

#include "toolkit/object.h"
#include "toolkit/vec.h"

namespace varno {

class Camera : public RootObject {
 public:
  // n of 1 or more keeps n + 1 positions; 0 keeps two.
  virtual void Init(int64_t n);
  virtual void Push(double x, double y);
  virtual double GetX();
  virtual double GetY();
  virtual double GetDX();
  virtual double GetDY();

 private:
  Ref<RefArray<Vec>> history;  // entry 0 is the current position
  int64_t count = 0;
  bool multi = false;
  Ref<Vec> move;
};

}  // namespace varno
