/*
 * Checks a 2D vector type, its free functions and a body holding position, velocity and move
 * vectors plus an angle and speed. Vectors are shared through Ref, so every holder sees changes,
 * and the body hands out its own vectors. Step adds the move to the position. The polar form, the
 * velocity and the move angle are each refreshed only by their own Upd call.
 */
#include <cmath>
#include <numbers>

#include "support/fake_engine.h"
#include "toolkit/body.h"
#include "toolkit/vec.h"

namespace varno::test {
namespace {

using VecTest = ToolkitTest;
using BodyTest = ToolkitTest;

Ref<Vec> MakeVec(double x, double y) {
  Ref<Vec> v = new Vec;
  v->Set(x, y);
  return v;
}

TEST_F(VecTest, LengthsAndNormalize) {
  Ref<Vec> v = MakeVec(3, 4);
  EXPECT_EQ(v->GetLenSq(), 25);
  EXPECT_EQ(v->GetLen(), 5);
  EXPECT_DOUBLE_EQ(GetVecLen(*v), 5);  // the power function may round toward zero
  v->Normalize();
  EXPECT_DOUBLE_EQ(v->GetX(), 0.6);
  EXPECT_DOUBLE_EQ(v->GetY(), 0.8);

  // A zero vector divides by nothing (the trapped mode would stop the test) and stays zero.
  Ref<Vec> zero = new Vec;
  zero->Normalize();
  EXPECT_EQ(zero->GetX(), 0);
  EXPECT_EQ(zero->GetY(), 0);
}

TEST_F(VecTest, ComponentOperations) {
  Ref<Vec> v = MakeVec(1, 2);
  // (1, 2) + (10, 20) = (11, 22). Adding 0.5 to x and -1 to y gives (11.5, 21), which doubles to
  // (23, 42) before x is set.
  v->Add(10, 20);
  v->AddX(0.5);
  v->AddY(-1);
  EXPECT_EQ(v->GetX(), 11.5);
  EXPECT_EQ(v->GetY(), 21);
  v->Mul(2);
  v->SetX(-3);
  EXPECT_EQ(v->GetX(), -3);
  EXPECT_EQ(v->GetY(), 42);
  v->SetY(7);
  EXPECT_EQ(v->GetY(), 7);
}

TEST_F(VecTest, FreeFunctionsMakeNewVectors) {
  Ref<Vec> a = MakeVec(0, -2);
  // MakeUnitVec returns a new vector and leaves its argument unchanged.
  Ref<Vec> unit = MakeUnitVec(*a);
  EXPECT_NE(unit.get(), a.get());
  EXPECT_EQ(unit->GetX(), 0);
  EXPECT_EQ(unit->GetY(), -1);
  EXPECT_EQ(a->GetY(), -2);

  Ref<Vec> zero = new Vec;
  Ref<Vec> unitZero = MakeUnitVec(*zero);
  EXPECT_NE(unitZero.get(), zero.get());
  EXPECT_EQ(unitZero->GetX(), 0);
  EXPECT_EQ(unitZero->GetY(), 0);

  Ref<Vec> b = MakeVec(5, 7);
  Ref<Vec> same = SubVec(*b, *b);
  EXPECT_NE(same.get(), b.get());
  EXPECT_EQ(same->GetX(), 0);
  EXPECT_EQ(same->GetY(), 0);
  Ref<Vec> d = SubVec(*b, *a);
  EXPECT_EQ(d->GetX(), 5);
  EXPECT_EQ(d->GetY(), 9);

  Ref<Vec> p = MakeVec(2, 4);
  Ref<Vec> q = MakeVec(1, 2);
  // The cross product is x1 * y2 - y1 * x2. Parallel vectors give 0, and (2, 4) with (3, -1) gives
  // -2 - 12 = -14, with the sign flipped for the other order.
  EXPECT_EQ(CrossVec(*p, *q), 0);
  Ref<Vec> r = MakeVec(3, -1);
  EXPECT_EQ(CrossVec(*p, *r), -14);
  EXPECT_EQ(CrossVec(*r, *p), 14);
}

TEST_F(VecTest, HoldersShareOneVector) {
  Ref<Vec> one = new Vec;
  // Copying the Ref shares the vector rather than copying it.
  Ref<Vec> other = one;
  one->Set(8, 9);
  EXPECT_EQ(other->GetX(), 8);
  EXPECT_EQ(other->GetY(), 9);
}

TEST_F(BodyTest, FreshBodyIsAtRest) {
  Ref<Body> b = new Body;
  b->Init();
  EXPECT_EQ(b->GetX(), 0);
  EXPECT_EQ(b->GetY(), 0);
  EXPECT_EQ(b->GetVX(), 0);
  EXPECT_EQ(b->GetVY(), 0);
  EXPECT_EQ(b->GetMoveX(), 0);
  EXPECT_EQ(b->GetMoveY(), 0);
  EXPECT_EQ(b->GetAngle(), 0);
  EXPECT_EQ(b->GetSpeed(), 0);
  EXPECT_EQ(b->GetMoveAngle(), 0);
}

TEST_F(BodyTest, StepsByItsMoveVector) {
  Ref<Body> b = new Body;
  b->Init();
  b->SetPos(10, 10);
  b->SetMove(3, -2);
  b->SetVel(100, 100);  // the velocity takes no part in a step
  b->Step();
  EXPECT_EQ(b->GetX(), 13);
  EXPECT_EQ(b->GetY(), 8);
  EXPECT_EQ(b->GetMoveX(), 3);
  EXPECT_EQ(b->GetMoveY(), -2);
  b->Step();
  EXPECT_EQ(b->GetX(), 16);
  EXPECT_EQ(b->GetY(), 6);

  b->AddMove(1, 0.5);
  EXPECT_EQ(b->GetMoveX(), 4);
  EXPECT_EQ(b->GetMoveY(), -1.5);
  b->SetMove(3, 4);
  EXPECT_DOUBLE_EQ(b->GetMoveLenSq(), 25);
  EXPECT_DOUBLE_EQ(b->GetMoveLen(), 5);
  EXPECT_EQ(b->GetMoveAngle(), 0);  // until UpdMoveAngle
  b->SetMove(0, -1);
  b->UpdMoveAngle();
  // A downward move gives 3 pi / 2 rather than a negative angle.
  EXPECT_DOUBLE_EQ(b->GetMoveAngle(), 3 * std::numbers::pi / 2);
}

TEST_F(BodyTest, PolarFormFollowsOnlyWhenAsked) {
  struct Case {
    double vx, vy, angle, speed;
  };
  // A zero velocity gives angle and speed 0, and a downward velocity gives an angle above pi.
  const Case cases[] = {
      {0, 0, 0, 0},
      {0, -1, 3 * std::numbers::pi / 2, 1},
      {-1, 0, std::numbers::pi, 1},
      {3, 4, std::atan2(4.0, 3.0), 5},
  };
  Ref<Body> b = new Body;
  b->Init();
  for (const Case& c : cases) {
    b->SetAngle(9);
    b->SetSpeed(9);
    b->SetVel(c.vx, c.vy);
    EXPECT_EQ(b->GetAngle(), 9);  // SetVel leaves the polar form
    EXPECT_EQ(b->GetSpeed(), 9);
    b->UpdAngle();
    b->UpdSpeed();
    EXPECT_DOUBLE_EQ(b->GetAngle(), c.angle) << c.vx << "," << c.vy;
    EXPECT_DOUBLE_EQ(b->GetSpeed(), c.speed) << c.vx << "," << c.vy;
  }

  // Set takes a position and a velocity and refreshes the angle and speed from the velocity: (2,
  // 0) gives 2 and 0.
  b->Set(1, 2, 2, 0);
  EXPECT_EQ(b->GetX(), 1);
  EXPECT_EQ(b->GetY(), 2);
  EXPECT_DOUBLE_EQ(b->GetSpeed(), 2);
  EXPECT_EQ(b->GetAngle(), 0);

  // SetPolar takes a position, an angle and a speed and derives the velocity: angle 0 at speed 2
  // gives (2, 0).
  b->SetPolar(0, 0, 0, 2);
  EXPECT_EQ(b->GetVX(), 2);
  EXPECT_EQ(b->GetVY(), 0);
  EXPECT_EQ(b->GetAngle(), 0);
  EXPECT_EQ(b->GetSpeed(), 2);

  b->SetAngle(std::numbers::pi / 2);
  b->SetSpeed(3);
  EXPECT_EQ(b->GetVX(), 2);  // until UpdVel
  b->UpdVel();
  EXPECT_NEAR(b->GetVX(), 0, 1e-15);
  EXPECT_DOUBLE_EQ(b->GetVY(), 3);

  b->SetVel(0, -4);
  b->NormalizeVel();
  EXPECT_EQ(b->GetVY(), -1);
  EXPECT_EQ(b->GetSpeed(), 3);  // the polar form stays
}

TEST_F(BodyTest, AngleGrowsWithoutWrapping) {
  Ref<Body> b = new Body;
  b->Init();
  // Forty steps of 0.25 reach 10, which is past 2 pi.
  for (int i = 0; i < 40; ++i) b->AddAngle(0.25);
  EXPECT_DOUBLE_EQ(b->GetAngle(), 10);
}

TEST_F(BodyTest, HandedOutVectorsAreTheBodysOwn) {
  Ref<Body> b = new Body;
  b->Init();
  Ref<Vec> pos = b->GetPos();
  b->SetPos(5, 6);
  b->SetMove(1, 1);
  b->Step();
  // Step moved the handed-out vector itself: (5, 6) + (1, 1) = (6, 7).
  EXPECT_EQ(pos->GetX(), 6);
  EXPECT_EQ(pos->GetY(), 7);

  Ref<Vec> vel = b->GetVel();
  b->SetVel(3, 0);
  b->NormalizeVel();  // the body takes a new velocity; the old one lives on in its holder
  EXPECT_EQ(vel->GetX(), 3);
  EXPECT_DOUBLE_EQ(b->GetVX(), 1);

  // Init gives the body a new position vector, so the earlier holder keeps (6, 7).
  b->Init();
  b->SetPos(50, 50);
  EXPECT_EQ(pos->GetX(), 6);
  EXPECT_EQ(b->GetX(), 50);
}

TEST_F(BodyTest, InitOfABodyReplacesTheMoversEverywhere) {
  Ref<Body> body = new Body;
  Mover& asMover = *body;
  asMover.Init();  // must make the move vector too
  body->SetMove(2, 3);
  body->Step();
  EXPECT_EQ(body->GetX(), 2);
  EXPECT_EQ(body->GetY(), 3);

  Ref<Mover> plain = new Mover;
  plain->Init();
  // Set refreshes the speed for a plain mover too: (3, 4) gives 5.
  plain->Set(1, 1, 3, 4);
  EXPECT_DOUBLE_EQ(plain->GetSpeed(), 5);
}

}  // namespace
}  // namespace varno::test
