#include "toolkit/camera.h"

#include "toolkit/int_math.h"

namespace varno {

void Camera::Init(int64_t n) {
  count = WrapAdd(n, 1);
  move = new Vec;
  multi = count > 1;
  Ref<RefArray<Vec>> entries = new RefArray<Vec>(multi ? count : 2);
  for (int64_t i = 0; i < entries->Len(); ++i) {
    Ref<Vec> v = new Vec;
    v->Set(0, 0);
    (*entries)[i] = v;
  }
  history = entries;
}

// An entry takes its neighbour's vector itself, not a copy of it: after a push the newest
// entries share one vector, so the movement reads (0, 0) once the history is full of the
// shared vector. The stage relies on that: its scenery stands still while it scrolls.
void Camera::Push(double x, double y) {
  RefArray<Vec>& h = *history;
  if (multi) {
    for (int64_t i = 0; i <= count - 2; ++i) h[count - 1 - i] = h[count - 2 - i];
    h[0]->Set(x, y);
    move->Set(h[count - 2]->GetX() - h[count - 1]->GetX(),
              h[count - 2]->GetY() - h[count - 1]->GetY());
  } else {
    h[1] = h[0];
    h[0]->Set(x, y);
    move->Set(h[1]->GetX() - h[0]->GetX(), h[1]->GetY() - h[0]->GetY());
  }
}

double Camera::GetX() { return (*history)[0]->GetX(); }
double Camera::GetY() { return (*history)[0]->GetY(); }
double Camera::GetDX() { return move->GetX(); }
double Camera::GetDY() { return move->GetY(); }

}  // namespace varno
