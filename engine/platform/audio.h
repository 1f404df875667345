// The sound output: the system's default device, 16-bit stereo at kRate, fed from the
// device's own thread by the function OpenDevice is given (the sound module's mixer).
#pragma once

#include <cstdint>

namespace quarlo::platform::audio {

inline constexpr uint32_t kRate = 44100;

// Fills `frames` interleaved stereo frames at `rate`. Runs on the device's thread.
using MixFn = void (*)(int16_t* out, uint32_t frames, uint32_t rate);

// Opens the default output and starts calling mix; false when no device could be opened.
bool OpenDevice(MixFn mix);
// Stops the calls (waiting for one in progress) and closes the output.
void CloseDevice();
// SDL's subsystems that were running when the output last opened (SDL_INIT_* bits), before
// its thread started: every one the runtime starts is among them.
uint32_t SubsystemsAtOpen();

// Stops or resumes the device's calls into the mix (tests and fuzzing then mix
// themselves); nothing while the device is closed.
void PauseDevice(bool paused);

}  // namespace quarlo::platform::audio
