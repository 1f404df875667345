// Ogg Vorbis sounds through LoadSnd: short ones decoded whole at load, long ones streamed by
// their worker while they play.
#include <chrono>
#include <thread>

#include "fuzz_support.h"
#include "sound/sound.h"

using namespace quarlo;
using namespace quarlo::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartRuntime(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PutFile("Res/in.ogg", data, size);
  Text name(u"in.ogg");
  Try([&] {
    SndData* snd = LoadSnd(nullptr, name);
    if (!snd) return;
    try {
      if (snd->streaming) {
        // Long enough for the worker to decode its first blocks.
        PlaySnd(snd, 0, false, 0);
        for (int i = 0; i < 20 && ChkPlayingSnd(snd); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        StopSnd(snd);
      }
    } catch (...) {
      Drop(snd);
      throw;
    }
    Drop(snd);
  });
  return 0;
}
