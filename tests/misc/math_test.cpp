// The math exports: the C-library wrappers under both modes, the integer power with its
// order of tests and its range, rotation, the angle of a vector and chasing a value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "misc/fp_mode.h"
#include "quarlo/exports_decl.h"

namespace quarlo::test {
namespace {

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Every wrapper against the C library called the same way; volatile keeps the compiler
// from working the expected value out at build time under another rounding.
void CheckWrappers(const double* args, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    volatile double x = args[i];
    volatile double y = args[(i + 1) % count];
    SCOPED_TRACE(testing::Message() << "x=" << x << " y=" << y);
    EXPECT_EQ(Bits(Cos(x)), Bits(std::cos(x)));
    EXPECT_EQ(Bits(Sin(x)), Bits(std::sin(x)));
    EXPECT_EQ(Bits(Tan(x)), Bits(std::tan(x)));
    EXPECT_EQ(Bits(ATan(x)), Bits(std::atan(x)));
    EXPECT_EQ(Bits(Exp(x)), Bits(std::exp(x)));
    EXPECT_EQ(Bits(Floor(x)), Bits(std::floor(x)));
    EXPECT_EQ(Bits(Ceil(x)), Bits(std::ceil(x)));
    EXPECT_EQ(Bits(Hypot(x, y)), Bits(std::hypot(x, y)));
    if (std::fabs(x) <= 1) {
      EXPECT_EQ(Bits(ACos(x)), Bits(std::acos(x)));
      EXPECT_EQ(Bits(ASin(x)), Bits(std::asin(x)));
    }
    if (x >= 0) {
      EXPECT_EQ(Bits(Sqrt(x)), Bits(std::sqrt(x)));
    }
    if (x > 0) {
      EXPECT_EQ(Bits(Log(x)), Bits(std::log(x)));
      EXPECT_EQ(Bits(Pow(x, y)), Bits(std::pow(x, y)));
    }
    if (y != 0) {
      EXPECT_EQ(Bits(Mod(x, y)), Bits(std::fmod(x, y)));
    }
  }
}

const double kArgs[] = {0.0, -0.0, 0.1, 0.5, 1.0, -1.0, 2.0, -2.5, 3.141592653589793,
                        1e-300, 123.456, -7.25, 1e300, 710.0, 0.7};

TEST(Math, WrappersReturnTheCLibrarysResults) { CheckWrappers(kArgs, std::size(kArgs)); }

TEST(Math, WrappersRunUnderTheProgramsMode) {
  GameFpScope mode;
  CheckWrappers(kArgs, std::size(kArgs));
}

TEST(Math, WrappersPassDomainErrorsThrough) {
  volatile double minusOne = -1.0, two = 2.0, zero = 0.0, third = 1.0 / 3.0;
  EXPECT_EQ(Bits(Sqrt(minusOne)), Bits(std::sqrt(minusOne)));
  EXPECT_TRUE(std::isnan(Sqrt(minusOne)));
  EXPECT_EQ(Bits(ACos(two)), Bits(std::acos(two)));
  EXPECT_EQ(Bits(ASin(two)), Bits(std::asin(two)));
  EXPECT_EQ(Bits(Log(minusOne)), Bits(std::log(minusOne)));
  EXPECT_EQ(Log(zero), -INFINITY);
  EXPECT_EQ(Bits(Pow(-8.0 * two, third)), Bits(std::pow(-8.0 * two, third)));
  EXPECT_EQ(Bits(Mod(two, zero)), Bits(std::fmod(two, zero)));
  EXPECT_EQ(Mod(-7.5, 2.0), -1.5);  // the sign of x
  EXPECT_EQ(Hypot(3e300, 4e300), 5e300);  // no intermediate overflow
}

struct PowCase {
  int64_t base, exp, want;
};
// Exact in any rounding mode: small powers, the wrapping square and clear overflows.
const PowCase kPowCases[] = {
    {0, 0, 1},
    {0, -3, 0},
    {0, 5, 0},
    {7, 0, 1},
    {-9, 1, -9},
    {INT64_MIN, 1, INT64_MIN},
    {-2, 2, 4},
    {-2, 3, -8},
    {-2, 4, 16},
    {2, -1, 1},  // 0.5 rounds away from zero
    {2, -2, 0},
    {-2, -1, -1},
    {3, 5, 243},
    {-7, 9, -40353607},
    {int64_t{1} << 32, 2, 0},                                 // exact multiplication, wrapping
    {int64_t{3037000500}, 2, int64_t{-9223372036709301616}},  // wraps past the top
    {3, 40, INT64_MAX},                                       // 12157665459056928801 saturates
    {-3, 41, INT64_MIN},
    {10, 400, INT64_MAX},                                     // the double is infinite
    {-10, 401, INT64_MIN},
    {int64_t{1} << 32, 3, INT64_MAX},                         // through doubles, no wrapping
};
// Beyond 2^53 the double power is exact only when the C library rounds to nearest; under
// rounding toward zero it may come out an ulp low, as the double it is.
const PowCase kPowNearestCases[] = {
    {10, 18, 1000000000000000000},
    {2, 62, int64_t{1} << 62},
    {-2, 63, INT64_MIN},
    {int64_t{1} << 21, 3, INT64_MAX},  // exactly 2^63: one too big
};

TEST(Math, PowIFollowsItsOrderOfTests) {
  for (const PowCase& c : kPowCases) {
    EXPECT_EQ(PowI(c.base, c.exp), c.want) << c.base << "^" << c.exp;
  }
  for (const PowCase& c : kPowNearestCases) {
    EXPECT_EQ(PowI(c.base, c.exp), c.want) << c.base << "^" << c.exp;
  }
}

TEST(Math, PowISaturatesQuietlyUnderTheProgramsMode) {
  GameFpScope mode;
  for (const PowCase& c : kPowCases) {
    EXPECT_EQ(PowI(c.base, c.exp), c.want) << c.base << "^" << c.exp;
  }
  for (const PowCase& c : kPowNearestCases) {
    const int64_t got = PowI(c.base, c.exp);  // must not trap
    EXPECT_LE(got > c.want ? got - c.want : c.want - got, 2048) << c.base << "^" << c.exp;
  }
}

TEST(Math, RotTurnsThePointAboutTheCenter) {
  double x = 2, y = 1;
  Rot(&x, &y, 1, 1, std::numbers::pi / 2);
  EXPECT_NEAR(x, 1, 1e-12);
  EXPECT_NEAR(y, 2, 1e-12);
  // Both written back from the old values, not the new x.
  x = 3, y = 0;
  Rot(&x, &y, 0, 0, std::numbers::pi);
  EXPECT_NEAR(x, -3, 1e-12);
  EXPECT_NEAR(y, 0, 1e-12);
  x = 5, y = -4;
  Rot(&x, &y, 2, 2, 0);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, -4);
}

TEST(Math, InvRotGivesAnglesFromZeroToTwoPi) {
  struct Case {
    double x, y, want;
  };
  const double pi = std::numbers::pi;
  const Case cases[] = {
      {1, 0, 0},          {0, 1, pi / 2}, {-1, 0, pi},       {0, -1, 3 * pi / 2},
      {0, 0, 0},          {1, 1, pi / 4}, {1, -1, 7 * pi / 4}, {-1, -1e-300, pi},
  };
  for (const Case& c : cases) {
    const double t = InvRot(c.x, c.y);
    EXPECT_NEAR(t, c.want, 1e-12) << c.x << "," << c.y;
    EXPECT_GE(t, 0);
    EXPECT_LT(t, 2 * pi + 1e-15);
  }
  GameFpScope mode;
  EXPECT_NEAR(InvRot(0, -1), 3 * pi / 2, 1e-12);
}

TEST(Math, ChaseStepsUntilItArrives) {
  double v = 0;
  EXPECT_FALSE(Chase(&v, 1, 0.4));
  EXPECT_DOUBLE_EQ(v, 0.4);
  EXPECT_FALSE(Chase(&v, 1, 0.4));
  EXPECT_DOUBLE_EQ(v, 0.8);
  EXPECT_TRUE(Chase(&v, 1, 0.4));
  EXPECT_EQ(v, 1);
  EXPECT_TRUE(Chase(&v, 1, 0.4));
  EXPECT_EQ(v, 1);

  v = 5;
  EXPECT_TRUE(Chase(&v, 5, 1));
  EXPECT_EQ(v, 5);

  v = 3;
  EXPECT_FALSE(Chase(&v, 1, 0.5));
  EXPECT_EQ(v, 2.5);
  EXPECT_TRUE(Chase(&v, 1, 2));
  EXPECT_EQ(v, 1);
}

TEST(Math, ChaseWithANotANumberStepsDownQuietly) {
  GameFpScope mode;
  double v = 2;
  EXPECT_FALSE(Chase(&v, NAN, 0.5));
  EXPECT_EQ(v, 1.5);
  v = NAN;
  EXPECT_FALSE(Chase(&v, 1, 0.5));
  EXPECT_TRUE(std::isnan(v));
}

}  // namespace
}  // namespace quarlo::test
