/*
 * Serves GetClock from a monotonic system clock unless a test installs its own through SetClock,
 * where null restores the system one.
 */
#include "platform/clock.h"

#include <ctime>

namespace quarlo::platform {
namespace {

class SystemClock final : public Clock {
 public:
  int64_t NowMs() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }
  void SleepMs(int64_t ms) override {
    if (ms <= 0) return;
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep writes the time still left back into ts, so an interrupted sleep resumes for only
    // the remainder.
    while (nanosleep(&ts, &ts) != 0) {
    }
  }
  void SpinUntil(int64_t targetMs) override {
    while (NowMs() < targetMs) {
    }
  }
  int64_t UnixSeconds() override { return static_cast<int64_t>(time(nullptr)); }
};

SystemClock systemClock;
Clock* current = &systemClock;

}  // namespace

Clock& GetClock() { return *current; }
void SetClock(Clock* clock) { current = clock ? clock : &systemClock; }

}  // namespace quarlo::platform
