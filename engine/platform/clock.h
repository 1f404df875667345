// Milliseconds for pacing and the clock exports. Inside, time is 64-bit and monotonic,
// so pacing never meets a wrap; only GetSysTime shows the low 32 bits.
#pragma once

#include <cstdint>

namespace quarlo::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t NowMs() = 0;                // monotonic, from system start
  virtual void SleepMs(int64_t ms) = 0;
  virtual void SpinUntil(int64_t targetMs) = 0;  // read the clock until it reaches target
  virtual int64_t UnixSeconds() = 0;          // calendar time
};

Clock& GetClock();
// Tests put their own clock in place; null restores the system clock.
void SetClock(Clock* clock);

}  // namespace quarlo::platform
