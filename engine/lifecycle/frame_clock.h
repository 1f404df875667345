// Frame pacing for Act.
#pragma once

#include "platform/clock.h"
#include "system/state.h"

namespace quarlo {

// Starts counting at the clock's present reading.
void StartFrameClock(FrameClock& fc, platform::Clock& clock);

// Waits until the frame's budget (16, 17, 17 ms in turn) has passed since the previous
// frame's reference time, then takes the new reference and counts the frame rate.
// A frame that ends less than 100 ms late moves the next target later by its lateness.
void PaceFrame(FrameClock& fc, platform::Clock& clock);

}  // namespace quarlo
