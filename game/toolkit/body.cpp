/*
 * Keeps a moving point's position and velocity vectors, with the velocity's angle and speed, and a
 * body's extra move vector that Step adds to the position. The polar pair and the vector are
 * separate state. Set derives the angle and speed from the vector, SetPolar derives the vector
 * from them, and UpdVel recomputes the vector after SetAngle, AddAngle or SetSpeed.
 */
#include "toolkit/body.h"

namespace varno {

Mover::~Mover() {
  pos.reset();
  vel.reset();
}

void Mover::Init() {
  pos = new Vec;
  vel = new Vec;
}

void Mover::Set(double x, double y, double vx, double vy) {
  pos->Set(x, y);
  vel->Set(vx, vy);
  UpdSpeed();
  UpdAngle();
}

void Mover::NormalizeVel() { vel = MakeUnitVec(*GetVel()); }

// The angle and speed are stored as given, not recomputed from the new vector.
void Mover::SetPolar(double x, double y, double angle, double speed) {
  pos->Set(x, y);
  vel->Set(speed * engine.Cos(angle), speed * engine.Sin(angle));
  SetAngle(angle);
  SetSpeed(speed);
}

void Mover::UpdAngle() { angle = engine.InvRot(GetVX(), GetVY()); }

void Mover::UpdSpeed() { speed = engine.Sqrt(engine.Pow(GetVX(), 2) + engine.Pow(GetVY(), 2)); }

void Mover::UpdVel() { vel->Set(speed * engine.Cos(angle), speed * engine.Sin(angle)); }

void Mover::SetPos(double x, double y) { pos->Set(x, y); }
void Mover::SetVel(double vx, double vy) { vel->Set(vx, vy); }
void Mover::SetAngle(double angle) { this->angle = angle; }
void Mover::AddAngle(double d) { angle = angle + d; }
void Mover::SetSpeed(double speed) { this->speed = speed; }
Ref<Vec> Mover::GetPos() { return pos; }
Ref<Vec> Mover::GetVel() { return vel; }
double Mover::GetX() { return pos->GetX(); }
double Mover::GetY() { return pos->GetY(); }
double Mover::GetVX() { return vel->GetX(); }
double Mover::GetVY() { return vel->GetY(); }
double Mover::GetAngle() { return angle; }
double Mover::GetSpeed() { return speed; }

Body::~Body() {
  // The move vector goes first, then the mover's own.
  move.reset();
}

// Mover::Init is not called; this makes pos and vel itself along with move.
void Body::Init() {
  pos = new Vec;
  vel = new Vec;
  move = new Vec;
}

void Body::SetMove(double x, double y) {
  move->SetX(x);
  move->SetY(y);
}

void Body::AddMove(double dx, double dy) {
  move->SetX(move->GetX() + dx);
  move->SetY(move->GetY() + dy);
}

void Body::UpdMoveAngle() { moveAngle = engine.InvRot(GetMoveX(), GetMoveY()); }

double Body::GetMoveLen() {
  return engine.Sqrt(engine.Pow(move->GetX(), 2) + engine.Pow(move->GetY(), 2));
}

double Body::GetMoveLenSq() { return engine.Pow(move->GetX(), 2) + engine.Pow(move->GetY(), 2); }

double Body::GetMoveX() { return move->GetX(); }
double Body::GetMoveY() { return move->GetY(); }
double Body::GetMoveAngle() { return moveAngle; }

// Nothing here sets move, so a body stays put until SetMove or AddMove gives it one.
void Body::Step() {
  pos->SetX(pos->GetX() + move->GetX());
  pos->SetY(pos->GetY() + move->GetY());
}

}  // namespace varno
