#include "support/fake_engine.h"
#include "toolkit/camera.h"

namespace varno::test {
namespace {

using CameraTest = ToolkitTest;

TEST_F(CameraTest, StartsAtRest) {
  for (int64_t n : {int64_t{0}, int64_t{1}, int64_t{3}}) {
    Ref<Camera> c = new Camera;
    c->Init(n);
    EXPECT_EQ(c->GetX(), 0);
    EXPECT_EQ(c->GetY(), 0);
    EXPECT_EQ(c->GetDX(), 0);
    EXPECT_EQ(c->GetDY(), 0);
  }
}

TEST_F(CameraTest, PushMovesThePositionAndTheMovementStaysZero) {
  // The stage's camera: the history shares one vector after a push, so the scenery is
  // told a movement of (0, 0) whatever the camera does.
  Ref<Camera> c = new Camera;
  c->Init(0);
  c->Push(300, 0);
  EXPECT_EQ(c->GetX(), 300);
  EXPECT_EQ(c->GetY(), 0);
  EXPECT_EQ(c->GetDX(), 0);
  EXPECT_EQ(c->GetDY(), 0);
  c->Push(-250.5, 40);
  EXPECT_EQ(c->GetX(), -250.5);
  EXPECT_EQ(c->GetY(), 40);
  EXPECT_EQ(c->GetDX(), 0);
  EXPECT_EQ(c->GetDY(), 0);
}

TEST_F(CameraTest, MultiModeMovesUntilTheHistoryIsShared) {
  // Three entries: the first push sees the new position against the untouched oldest.
  Ref<Camera> c = new Camera;
  c->Init(2);
  c->Push(10, 5);
  EXPECT_EQ(c->GetX(), 10);
  EXPECT_EQ(c->GetDX(), 10);
  EXPECT_EQ(c->GetDY(), 5);
  c->Push(30, 5);
  EXPECT_EQ(c->GetX(), 30);
  EXPECT_EQ(c->GetDX(), 0);
  EXPECT_EQ(c->GetDY(), 0);

  Ref<Camera> two = new Camera;
  two->Init(1);  // the multi mode with two entries: shared from the first push
  two->Push(7, 7);
  EXPECT_EQ(two->GetX(), 7);
  EXPECT_EQ(two->GetDX(), 0);
}

TEST_F(CameraTest, StageBand) {
  // The stage pushes only while the player is outside 500..1100 from the left edge.
  struct Case {
    double playerX;
    bool pushes;
    double camX;
  };
  const Case cases[] = {{450, true, -50}, {1101, true, 1}, {500, false, 0}, {1100, false, 0}};
  for (const Case& k : cases) {
    Ref<Camera> c = new Camera;
    c->Init(0);
    const double d = k.playerX - c->GetX();
    if (d < 500) c->Push(k.playerX - 500, 0);
    else if (d > 1100) c->Push(k.playerX - 1100, 0);
    EXPECT_EQ(c->GetX(), k.camX) << k.playerX;
  }
}

}  // namespace
}  // namespace varno::test
