// The output device over SDL2's audio: the system's default output, 16-bit stereo, fed by
// the sound module's mixer from SDL's audio thread.
#include <SDL.h>
#include <xmmintrin.h>

#include <cstring>
#include <string>

#include "platform/audio.h"
#include "platform/failure.h"
#include "platform/fp.h"

namespace quarlo::platform::audio {
namespace {

constexpr Uint16 kCallbackFrames = 1024;  // about 23 ms a callback
SDL_AudioDeviceID device = 0;
MixFn mixFn = nullptr;  // set before the device starts, read by its thread
bool controllersStarted = false;
Uint32 subsystemsAtOpen = 0;

// Runs on SDL's audio thread, which cannot carry an exception: a failure plays silence.
void Callback(void*, Uint8* stream, int len) noexcept {
  _mm_setcsr(kDefaultMxcsr);
  try {
    mixFn(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / 4, kRate);
  } catch (...) {
    std::memset(stream, 0, static_cast<size_t>(len));
  }
}

// A program that plays no sound can still start without an output by asking for SDL's
// silent driver.
bool Failed() {
  NoteFailure(std::string(SDL_GetError()) +
              " (SDL_AUDIODRIVER=dummy runs without a sound output)");
  return false;
}

}  // namespace

// SDL's subsystems share state that its audio thread reads without a lock: every one the
// runtime uses is started before that thread runs. The game controllers' start is only
// tried here; the input service, started later, reports its failure.
constexpr Uint32 kStartedBeforeAudio = SDL_INIT_GAMECONTROLLER;

bool OpenDevice(MixFn mix) {
  if (device != 0) return true;
  mixFn = mix;
  FpDefaultScope fp;
  const bool controllers = SDL_InitSubSystem(kStartedBeforeAudio) == 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (controllers) SDL_QuitSubSystem(kStartedBeforeAudio);
    return Failed();
  }
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kCallbackFrames;
  want.callback = Callback;
  SDL_AudioSpec have{};
  subsystemsAtOpen = SDL_WasInit(0);
  // No changes allowed: SDL converts to whatever the hardware takes.
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    Failed();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (controllers) SDL_QuitSubSystem(kStartedBeforeAudio);
    return false;
  }
  controllersStarted = controllers;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void CloseDevice() {
  if (device == 0) return;
  FpDefaultScope fp;
  SDL_CloseAudioDevice(device);  // waits for a callback in progress
  device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (controllersStarted) SDL_QuitSubSystem(kStartedBeforeAudio);
  controllersStarted = false;
}

void PauseDevice(bool paused) {
  if (device == 0) return;
  FpDefaultScope fp;
  SDL_PauseAudioDevice(device, paused ? 1 : 0);  // returns once no callback is running
}

uint32_t SubsystemsAtOpen() { return subsystemsAtOpen; }

}  // namespace quarlo::platform::audio
