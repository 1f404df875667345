// The worker of a streamed sound: its 2-second buffer is two halves of one second, and each
// half is refilled once the play cursor has moved into the other, checked five times a
// second.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/fp.h"
#include "sound/sound.h"

namespace quarlo {

namespace audio = platform::audio;

struct SndWorker {
  std::thread thread;
  std::mutex lock;  // held by the worker for each pass, and by whoever holds the worker
  std::condition_variable wake;
  bool stop = false;
  bool primed = false;         // both halves hold data
  bool firstRefilled = false;  // half 0 was refilled last, so half 1 is next
};

namespace {

constexpr auto kCheckEvery = std::chrono::milliseconds(200);

void StreamSndThread(SndData* snd, SndWorker* w) noexcept {
  try {
    std::unique_lock<std::mutex> hold(w->lock);
    if (!w->primed) {
      FillSndHalf(snd, 0);
      FillSndHalf(snd, 1);
      w->primed = true;
    }
    const auto half = static_cast<uint32_t>(snd->bytesPerSec);
    while (!w->stop) {
      const uint32_t cursor = audio::GetCurrentPosition(snd->buffer);
      if (!w->firstRefilled && cursor >= half) {
        FillSndHalf(snd, 0);
        w->firstRefilled = true;
      }
      if (w->firstRefilled && cursor < half) {
        FillSndHalf(snd, 1);
        w->firstRefilled = false;
      }
      w->wake.wait_for(hold, kCheckEvery, [w] { return w->stop; });
    }
  } catch (...) {
    // Nothing may leave a thread: the sound keeps what its buffer holds.
  }
}

}  // namespace

void FillSndHalf(SndData* snd, int64_t h) {
  const int64_t half = snd->bytesPerSec;
  audio::LockedRange r;
  if (!audio::Lock(snd->buffer, static_cast<uint32_t>(h * half), static_cast<uint32_t>(half), &r)) {
    return;
  }
  const int64_t loopPos = snd->loopPos.load();
  snd->decode(snd->decoder, static_cast<uint8_t*>(r.ptr1), r.bytes1, loopPos);
  if (r.ptr2) snd->decode(snd->decoder, static_cast<uint8_t*>(r.ptr2), r.bytes2, loopPos);
  audio::Unlock(snd->buffer, r);
}

void StartSndWorker(SndData* snd) {
  auto* w = new SndWorker;
  try {
    w->thread = platform::StartThread([snd, w] { StreamSndThread(snd, w); });
  } catch (...) {
    delete w;
    throw;
  }
  snd->thread = w;
}

void StopSndWorker(SndData* snd) {
  SndWorker* w = snd->thread;
  if (!w) return;
  {
    std::lock_guard<std::mutex> hold(w->lock);
    w->stop = true;
  }
  w->wake.notify_all();
  if (w->thread.joinable()) w->thread.join();
  delete w;
  snd->thread = nullptr;
}

void RestartSndStream(SndData* snd, int64_t frame) {
  std::unique_lock<std::mutex> hold;
  if (snd->thread) hold = std::unique_lock<std::mutex>(snd->thread->lock);
  audio::Stop(snd->buffer);
  SeekOgg(snd->decoder, frame);
  FillSndHalf(snd, 0);
  FillSndHalf(snd, 1);
  if (snd->thread) {
    snd->thread->primed = true;
    snd->thread->firstRefilled = false;
  }
  audio::SetCurrentPosition(snd->buffer, 0);
}

}  // namespace quarlo
