// The generators: the MT19937-64 sequence, the drawing rules and the library's own
// generator of a started runtime.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "misc/fp_mode.h"
#include "misc/random.h"
#include "quarlo/exports_decl.h"
#include "support/support.h"
#include "system/runtime.h"

namespace quarlo::test {
namespace {

// Releases a generator the test made, as its holder would.
struct Gen {
  RndGen* g;
  explicit Gen(int64_t seed) : g(MakeRndSeed(nullptr, seed)) {}
  explicit Gen(RndGen* gen) : g(gen) {}
  ~Gen() { ReleaseHeld(g); }
  RndGen* operator->() { return g; }
  operator RndGen*() { return g; }
};

TEST(Random, Seed5489GivesTheReferenceSequence) {
  Gen g(5489);
  EXPECT_EQ(g->index, 312);
  EXPECT_EQ(NextRnd(g), 14514284786278117030ULL);
  EXPECT_EQ(NextRnd(g), 4620546740167642908ULL);
  // Across many regenerations of the state, against the standard library's engine of the
  // same parameters and seeding.
  std::mt19937_64 ref(5489);
  ref.discard(2);
  for (int i = 3; i < 10000; ++i) ASSERT_EQ(NextRnd(g), ref()) << "output " << i;
  EXPECT_EQ(NextRnd(g), 9981545732273789042ULL);  // the 10000th output
}

TEST(Random, OtherSeedsFollowTheReferenceSeeding) {
  for (int64_t seed : {int64_t{0}, int64_t{1}, int64_t{-1}, INT64_MIN, int64_t{0x123456789ABCDEF}}) {
    SCOPED_TRACE(seed);
    Gen g(seed);
    std::mt19937_64 ref(static_cast<uint64_t>(seed));
    for (int i = 0; i < 700; ++i) ASSERT_EQ(NextRnd(g), ref());
  }
}

TEST(Random, GeneratorIsALibraryObject) {
  static const TypeInfo type{0};
  Gen g(MakeRndSeed(&type, 1));
  EXPECT_EQ(g->header.count, 0);
  EXPECT_EQ(g->header.type, &type);
  auto raised = Catch([&] { g->header.cmp(g, g); });
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->code, ErrCode::Unsupported);
  EXPECT_EQ(raised->text, u"Cmp");
  g->header.dtor(g);  // the empty release: the block stays the holder's to free
}

TEST(Random, GetRndTakesOneOutputModuloTheCount) {
  struct Case {
    int64_t min, max;
  };
  const Case cases[] = {
      {3, 3}, {-5, 5}, {0, 1}, {-100, -90}, {INT64_MIN, INT64_MIN + 9}, {INT64_MAX - 2, INT64_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
    Gen g(42), twin(42);
    const uint64_t n = static_cast<uint64_t>(c.max) - static_cast<uint64_t>(c.min) + 1;
    for (int i = 0; i < 200; ++i) {
      const int64_t v = GetRnd(g, c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LE(v, c.max);
      ASSERT_EQ(v, static_cast<int64_t>(static_cast<uint64_t>(c.min) + NextRnd(twin) % n));
    }
  }
}

TEST(Random, GetRndCountThatWrapsToZeroUsesTheWholeOutput) {
  Gen g(7), twin(7);
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(GetRnd(g, 0, -1), static_cast<int64_t>(NextRnd(twin)));
    ASSERT_EQ(GetRnd(g, INT64_MIN, INT64_MAX),
              static_cast<int64_t>(static_cast<uint64_t>(INT64_MIN) + NextRnd(twin)));
    ASSERT_EQ(GetRnd(g, 5, 4), static_cast<int64_t>(5 + NextRnd(twin)));
  }
}

TEST(Random, GetRndWithMaxBelowMinWrapsTheCount) {
  // 10..0: the count is 2^64 - 9 and the result 10 + (r mod count), wrapping.
  Gen g(9), twin(9);
  const uint64_t n = 0ULL - 9;
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(GetRnd(g, 10, 0), static_cast<int64_t>(10 + NextRnd(twin) % n));
  }
}

TEST(Random, GetRndFIsTheTop53BitsScaled) {
  Gen g(11), twin(11);
  GameFpScope mode;
  for (int i = 0; i < 2000; ++i) {
    const double v = GetRndF(g);
    const uint64_t top = NextRnd(twin) >> 11;
    ASSERT_EQ(v, static_cast<double>(top) / 9007199254740992.0);
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
  }
}

// The state word that tempers to y: each tempering step undone in reverse order.
uint64_t Untemper(uint64_t y) {
  y ^= y >> 43;
  y ^= (y << 37) & 0xFFF7EEE000000000ULL;
  uint64_t x = y;
  for (int i = 0; i < 4; ++i) x = y ^ ((x << 17) & 0x71D67FFFEDA60000ULL);
  y = x;
  for (int i = 0; i < 3; ++i) x = y ^ ((x >> 29) & 0x5555555555555555ULL);
  return x;
}

TEST(Random, GetRndFExtremesAreZeroAndJustBelowOne) {
  Gen g(1);
  g->state[0] = Untemper(~0ULL);
  g->state[1] = Untemper(0x7FFULL);  // top 53 bits all 0
  g->index = 0;
  ASSERT_EQ(NextRnd(g), ~0ULL);
  ASSERT_EQ(NextRnd(g), 0x7FFULL);
  g->index = 0;
  GameFpScope mode;
  EXPECT_EQ(GetRndF(g), 1.0 - 0x1.0p-53);
  EXPECT_EQ(GetRndF(g), 0.0);
}

TEST(Random, GeneratorsAreIndependent) {
  Gen a(123), b(123);
  for (int i = 0; i < 400; ++i) ASSERT_EQ(GetRnd(a, 0, 1000000), GetRnd(b, 0, 1000000));
  // Drawing from one does not move the other.
  Gen c(5), d(5), e(6);
  for (int i = 0; i < 500; ++i) NextRnd(c);
  NextRnd(e);
  Gen fresh(5);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(NextRnd(d), NextRnd(fresh));
}

TEST(Random, MakeRndSeedsFromCalendarSecondsAndTheLow32BitsOfTheTimer) {
  ScopedFakeClock fake;
  fake.clock.unix = 1700000000;
  fake.clock.now = 0x500000007LL;  // only the low 32 bits count
  Gen g(MakeRnd(nullptr));
  Gen twin((int64_t{1700000000} << 32) + 7);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(NextRnd(g), NextRnd(twin));
}

TEST(Random, RndAndRndFDrawFromTheRuntimesGenerator) {
  ScopedFakeClock fake;
  fake.clock.unix = 1650000000;
  fake.clock.now = 123456;
  Runtime rt;
  ASSERT_NE(SysRnd(), nullptr);
  EXPECT_EQ(SysRnd()->header.count, 0);
  EXPECT_EQ(SysRnd()->header.type, nullptr);
  Gen twin((int64_t{1650000000} << 32) + 123456);
  GameFpScope mode;
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(Rnd(1, 6), GetRnd(twin, 1, 6));
    ASSERT_EQ(RndF(), GetRndF(twin));
    ASSERT_EQ(Rnd(-3, -3), GetRnd(twin, -3, -3));
  }
}

TEST(Random, RuntimeDropsItsGeneratorAtFree) {
  Runtime rt;
  ASSERT_NE(SysRnd(), nullptr);
  rt.Free();
  EXPECT_EQ(SysRnd(), nullptr);
  // Nothing of it is left behind as a leak.
  EXPECT_EQ(ReadFile(rt / "Dbg.txt").find("Rnd@Make"), std::string::npos);
}

TEST(Random, GeneratorBlocksCarryTheirTag) {
  Runtime rt;
  RndGen* leaked = MakeRndSeed(nullptr, 1);
  rt.Free();
  EXPECT_NE(ReadFile(rt / "Dbg.txt").find("Rnd@Make"), std::string::npos);
  FreeMem(leaked);
}

}  // namespace
}  // namespace quarlo::test
