// A moving point: position and velocity vectors with the velocity's polar form (Mover),
// and a body that steps by its move vector once a frame (Body). The game makes only
// bodies; the move vector is their working velocity.
#pragma once

#include "toolkit/object.h"
#include "toolkit/vec.h"

namespace varno {

class Mover : public RootObject {
 public:
  ~Mover() override;

  virtual void Init();
  virtual void Set(double x, double y, double vx, double vy);
  virtual void NormalizeVel();
  virtual void SetPolar(double x, double y, double angle, double speed);
  virtual void UpdAngle();
  virtual void UpdSpeed();
  virtual void UpdVel();
  virtual void SetPos(double x, double y);
  virtual void SetVel(double vx, double vy);
  virtual void SetAngle(double angle);
  virtual void AddAngle(double d);
  virtual void SetSpeed(double speed);
  virtual Ref<Vec> GetPos();
  virtual Ref<Vec> GetVel();
  virtual double GetX();
  virtual double GetY();
  virtual double GetVX();
  virtual double GetVY();
  virtual double GetAngle();
  virtual double GetSpeed();

 protected:
  Ref<Vec> pos;
  Ref<Vec> vel;
  double angle = 0;
  double speed = 0;
};

class Body : public Mover {
 public:
  ~Body() override;

  // Makes all three vectors afresh; the angles and the speed keep their values.
  void Init() override;
  virtual void SetMove(double x, double y);
  virtual void AddMove(double dx, double dy);
  virtual void UpdMoveAngle();
  virtual double GetMoveLen();
  virtual double GetMoveLenSq();
  virtual double GetMoveX();
  virtual double GetMoveY();
  virtual double GetMoveAngle();
  // Moves the position by the move vector, x first; the velocity takes no part.
  virtual void Step();

 private:
  Ref<Vec> move;
  double moveAngle = 0;
};

}  // namespace varno
