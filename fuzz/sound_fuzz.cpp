// Ogg Vorbis sounds through LoadSnd: short ones decoded whole at load, long ones streamed by
// their worker while they play.
#include <chrono>
#include <thread>

#include "fuzz_support.h"
#include "sound/sound.h"

QUARLO_FUZZ_RUNTIME(false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarlo::fuzz;
  WithResource("in.ogg", data, size, [](quarlo::Str* name) {
    Held snd(LoadSnd(nullptr, name));
    if (!snd || !snd.get()->streaming) return;
    // Long enough for the worker to decode its first blocks.
    PlaySnd(snd.get(), 0, false, 0);
    for (int i = 0; i < 20 && ChkPlayingSnd(snd.get()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    StopSnd(snd.get());
  });
  return 0;
}
