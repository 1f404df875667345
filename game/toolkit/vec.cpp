#include "toolkit/vec.h"

namespace varno {
namespace {

// The factor that scales a vector of this length to length 1. A zero length gives 0,
// so a zero vector stays zero and nothing is divided by it.
double UnitFactor(double len) { return len > 0 ? 1 / len : len; }

}  // namespace

void Vec::Set(double x, double y) {
  this->x = x;
  this->y = y;
}

void Vec::Add(double dx, double dy) {
  x = x + dx;
  y = y + dy;
}

void Vec::SetX(double x) { this->x = x; }
void Vec::SetY(double y) { this->y = y; }
void Vec::AddX(double dx) { x = x + dx; }
void Vec::AddY(double dy) { y = y + dy; }

void Vec::Mul(double k) {
  x = x * k;
  y = y * k;
}

void Vec::Normalize() {
  const double k = UnitFactor(GetLen());
  SetX(GetX() * k);
  SetY(GetY() * k);
}

double Vec::GetX() { return x; }
double Vec::GetY() { return y; }
double Vec::GetLen() { return engine.Sqrt(x * x + y * y); }
double Vec::GetLenSq() { return x * x + y * y; }

Ref<Vec> SubVec(Vec& a, Vec& b) {
  Ref<Vec> d = new Vec;
  d->Set(a.GetX() - b.GetX(), a.GetY() - b.GetY());
  return d;
}

double CrossVec(Vec& a, Vec& b) { return a.GetX() * b.GetY() - a.GetY() * b.GetX(); }

double GetVecLen(Vec& v) { return engine.Sqrt(engine.Pow(v.GetX(), 2) + engine.Pow(v.GetY(), 2)); }

Ref<Vec> MakeUnitVec(Vec& v) {
  const double k = UnitFactor(v.GetLen());
  Ref<Vec> u = new Vec;
  u->SetX(v.GetX() * k);
  u->SetY(v.GetY() * k);
  return u;
}

}  // namespace varno
