/*
 * Checks a fixed-size particle pool. Init sets the spin and fade per update, the life, the size,
 * the acceleration and the number of slots. Spawn fills the lowest dead slot, and Update advances
 * each live particle. A particle lives through life + 1 updates, and the next update kills it
 * without advancing it. GetTime throws Internal for an index outside the pool.
 */
#include "support/fake_engine.h"
#include "quarlo/error.h"
#include "toolkit/particle_pool.h"

namespace varno::test {
namespace {

using ParticlePoolTest = ToolkitTest;

TEST_F(ParticlePoolTest, LifeEndsAfterLifePlusTwoUpdates) {
  for (int64_t life : {int64_t{60}, int64_t{0}, int64_t{3}}) {
    Ref<ParticlePool> pool = new ParticlePool;
    pool->Init(0, 0, life, 30, 0, 0, 1);
    pool->Spawn(0, 0);
    // Each of the first life + 1 updates adds one to the time, so even life 0 lives through one
    // update.
    for (int64_t u = 1; u <= life + 1; ++u) {
      pool->Update();
      ASSERT_TRUE(pool->ChkAlive(0)) << "life " << life << " update " << u;
      EXPECT_EQ(pool->GetTime(0), u);
    }
    pool->Update();
    EXPECT_FALSE(pool->ChkAlive(0)) << "life " << life;
    EXPECT_EQ(pool->GetTime(0), life + 1);  // the dead particle keeps its last values
  }
}

TEST_F(ParticlePoolTest, SpinFadeAndAcceleration) {
  Ref<ParticlePool> pool = new ParticlePool;
  // The arguments are spin 0.5, fade 0.25, life 10, size 30, acceleration (1, 0) and two slots.
  pool->Init(0.5, 0.25, 10, 30, 1, 0, 2);
  pool->Spawn(0, 0);
  const double alphas[] = {1.0, 0.75, 0.5, 0.25, 0.0, -0.25};  // not clamped
  for (int u = 0; u <= 5; ++u) {
    EXPECT_EQ(pool->GetAlpha(0), alphas[u]) << u;
    EXPECT_EQ(pool->GetAngle(0), 0.5 * u) << u;
    if (u == 1) {
      // The acceleration adds to the move before the move adds to the position: move 1 gives x 1,
      // then move 2 gives x 3.
      EXPECT_EQ(pool->GetX(0), 1);
    }
    if (u == 2) {
      EXPECT_EQ(pool->GetX(0), 3);
    }
    pool->Update();
  }
  EXPECT_EQ(pool->GetY(0), 0);
  EXPECT_EQ(pool->GetSize(), 30);
  EXPECT_EQ(pool->GetNum(), 2);
  EXPECT_FALSE(pool->ChkAlive(1));  // dead particles are skipped
  EXPECT_EQ(pool->GetTime(1), 0);
}

TEST_F(ParticlePoolTest, ReuseKeepsAngleAndMove) {
  Ref<ParticlePool> pool = new ParticlePool;
  pool->Init(0.25, 0, 2, 30, 0, 1, 1);
  pool->Spawn(10, 10);
  for (int u = 0; u < 4; ++u) pool->Update();  // three advancing updates, then death
  ASSERT_FALSE(pool->ChkAlive(0));
  // Respawning resets the time, alpha and position but keeps the angle and move from the earlier
  // life. Three spins of 0.25 give 0.75, because the killing update adds none.
  pool->Spawn(100, 200);
  EXPECT_TRUE(pool->ChkAlive(0));
  EXPECT_EQ(pool->GetTime(0), 0);
  EXPECT_EQ(pool->GetAlpha(0), 1.0);
  EXPECT_EQ(pool->GetX(0), 100);
  EXPECT_EQ(pool->GetAngle(0), 0.75);  // (life + 1) spins
  pool->Update();
  EXPECT_EQ(pool->GetY(0), 204);  // the move vector went on from 3 to 4
}

TEST_F(ParticlePoolTest, FullPoolDropsSpawnsAndLowestDeadIsReused) {
  Ref<ParticlePool> pool = new ParticlePool;
  pool->Init(0, 0, 100, 30, 0, 0, 10);
  for (int i = 0; i < 10; ++i) pool->Spawn(i, 0);
  // All ten slots are live, so no dead slot is left and the spawn is dropped.
  pool->Spawn(99, 99);  // the 11th is lost
  for (int i = 0; i < 10; ++i) EXPECT_EQ(pool->GetX(i), i);

  // Particles 3 and 7 spawned later than the others die later; here 7 dies first, then 3.
  Ref<ParticlePool> p = new ParticlePool;
  p->Init(0, 0, 0, 30, 0, 0, 10);
  for (int i = 0; i < 10; ++i) p->Spawn(i, 0);
  p->Update();
  p->Update();  // all dead
  for (int i = 0; i < 10; ++i) ASSERT_FALSE(p->ChkAlive(i));
  // These three spawns fill the lowest dead slots 0, 1 and 2, so slot 3 is the next one taken.
  p->Spawn(0, 0);
  p->Spawn(0, 0);
  p->Spawn(0, 0);
  EXPECT_TRUE(p->ChkAlive(2));
  EXPECT_FALSE(p->ChkAlive(3));
  p->Spawn(42, 0);
  EXPECT_EQ(p->GetX(3), 42);
}

TEST_F(ParticlePoolTest, InitAgainStartsOverAndUninitialisedDoesNothing) {
  Ref<ParticlePool> pool = new ParticlePool;
  // Before Init there are no slots, and Spawn and Update do nothing.
  EXPECT_EQ(pool->GetNum(), 0);
  pool->Spawn(1, 1);
  pool->Update();

  pool->Init(0, 0, 60, 30, 0, 0, 4);
  pool->Spawn(1, 1);
  // A second Init replaces the slots, so the live particle from the first Init is gone.
  pool->Init(1, 0.5, 5, 12, 0, 0, 2);
  EXPECT_EQ(pool->GetNum(), 2);
  EXPECT_EQ(pool->GetSize(), 12);
  EXPECT_FALSE(pool->ChkAlive(0));
  EXPECT_FALSE(pool->ChkAlive(1));
  pool->Spawn(0, 0);
  pool->Update();
  EXPECT_EQ(pool->GetAngle(0), 1);
  EXPECT_EQ(pool->GetAlpha(0), 0.5);
}

TEST_F(ParticlePoolTest, SmogSettingsFadeBelowZeroInTheLastUpdates) {
  Ref<ParticlePool> pool = new ParticlePool;
  pool->Init(0.261799387799149, 0.0166666666666667, 60, 30.0, 0.0, 0.0, 10);
  pool->Spawn(700, 800);
  for (int u = 0; u < 61; ++u) pool->Update();
  EXPECT_TRUE(pool->ChkAlive(0));
  // A fade of 1/60 over 61 updates takes the alpha below zero while the particle still lives.
  EXPECT_LT(pool->GetAlpha(0), 0);
  EXPECT_NEAR(pool->GetAngle(0), 61 * 0.261799387799149, 1e-9);
  pool->Update();
  EXPECT_FALSE(pool->ChkAlive(0));
}

TEST_F(ParticlePoolTest, IndexOutsideThePoolIsAFaultNotAForeignRead) {
  Ref<ParticlePool> pool = new ParticlePool;
  pool->Init(0, 0, 10, 30, 0, 0, 10);
  for (int64_t i : {int64_t{-1}, int64_t{10}}) {
    try {
      pool->GetTime(i);
      ADD_FAILURE() << "no error for " << i;
    } catch (const quarlo::Error& e) {
      EXPECT_EQ(e.code, quarlo::ErrCode::Internal);
    }
  }
}

}  // namespace
}  // namespace varno::test
