/*
 * Paces frames against a millisecond clock: StartFrameClock takes the present reading, and each
 * PaceFrame waits out one frame's budget and counts frames per second.
 */
#include "lifecycle/frame_clock.h"

namespace quarlo {

void StartFrameClock(FrameClock& fc, platform::Clock& clock) {
  const int64_t t = clock.NowMs();
  fc = FrameClock{0, t, 0, 0, t};
}

void PaceFrame(FrameClock& fc, platform::Clock& clock) {
  const int64_t now = clock.NowMs();
  const int64_t budget = fc.slot == 0 ? 16 : 17;
  const int64_t wait = fc.refTime + budget - now;
  fc.slot = (fc.slot + 1) % 3;
  int64_t carry = 0;
  if (wait > 2) {
    // Sleep for all but the last millisecond, then watch the clock.
    clock.SleepMs(wait - 1);
    clock.SpinUntil(now + wait);
  } else {
    clock.SleepMs(1);
    carry = wait > -100 ? wait : 0;
  }
  const int64_t t = clock.NowMs();
  ++fc.frames;
  fc.refTime = t - carry;
  // secondStart moves by exactly 1000 rather than to t, so the counted seconds do not drift.
  if (t - fc.secondStart >= 1000) {
    fc.fps = fc.frames;
    fc.frames = 0;
    fc.secondStart += 1000;
  }
}

}  // namespace quarlo
