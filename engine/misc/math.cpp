// The math exports: thin wrappers over the C math library, which run under the caller's
// floating-point mode, and the runtime's own integer power, rotation and chase.
#include <cmath>
#include <cstdint>

#include "quarlo/exports_decl.h"

namespace quarlo {
namespace {

constexpr double kTwoPi = 6.283185307179586;  // the double nearest 2π
constexpr double kTwoTo63 = 9223372036854775808.0;

}  // namespace
}  // namespace quarlo

extern "C" {

double Cos(double x) { return std::cos(x); }
double Sin(double x) { return std::sin(x); }
double Tan(double x) { return std::tan(x); }
double ACos(double x) { return std::acos(x); }
double ASin(double x) { return std::asin(x); }
double ATan(double x) { return std::atan(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Exp(double x) { return std::exp(x); }
double Log(double x) { return std::log(x); }
double Pow(double x, double y) { return std::pow(x, y); }
double Mod(double x, double y) { return std::fmod(x, y); }
double Floor(double x) { return std::floor(x); }
double Ceil(double x) { return std::ceil(x); }
double Hypot(double x, double y) { return std::hypot(x, y); }

int64_t PowI(int64_t base, int64_t exp) {
  using quarlo::kTwoTo63;
  if (base == 0) return exp == 0 ? 1 : 0;
  if (exp == 0) return 1;
  if (exp == 1) return base;
  if (exp == 2) {
    const auto b = static_cast<uint64_t>(base);
    return static_cast<int64_t>(b * b);
  }
  const double p = Pow(static_cast<double>(base), static_cast<double>(exp));
  const double q = std::isgreaterequal(p, 0.0) ? p + 0.5 : p - 0.5;
  // Outside the 64-bit range the conversion has no value (and traps under the program's
  // mode): saturate instead.
  if (std::isgreaterequal(q, kTwoTo63)) return INT64_MAX;
  if (std::isless(q, -kTwoTo63)) return INT64_MIN;
  return static_cast<int64_t>(q);
}

void Rot(double* x, double* y, double centerX, double centerY, double angle) {
  const double dx = *x - centerX;
  const double dy = *y - centerY;
  const double c = Cos(angle);
  const double s = Sin(angle);
  *x = dx * c - dy * s + centerX;
  *y = dy * c + dx * s + centerY;
}

double InvRot(double x, double y) {
  double t = std::atan2(y, x);
  if (std::isless(t, 0.0)) t += quarlo::kTwoPi;
  return t;
}

bool Chase(double* value, double target, double step) {
  double v = *value;
  if (v == target) return true;
  if (std::isgreater(target, v)) {
    v += step;
    if (std::isgreaterequal(v, target)) {
      *value = target;
      return true;
    }
    *value = v;
    return false;
  }
  // Below the target, or a comparison with a not-a-number: step down.
  v -= step;
  if (std::islessequal(v, target)) {
    *value = target;
    return true;
  }
  *value = v;
  return false;
}

}  // extern "C"
