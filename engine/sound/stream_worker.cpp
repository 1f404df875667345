// The worker of a streamed sound: its 2-second buffer is two halves of one second, and each
// half is refilled once the play cursor has moved into the other, checked five times in the
// time a half plays. The worker alone decodes: PlaySnd only asks it to restart, so the
// caller never waits for a decoder, and the worker's lock is never held while it decodes.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/fp.h"
#include "sound/sound.h"

namespace quarlo {


struct SndWorker {
  std::thread thread;  // none for a stepped worker
  std::mutex lock;     // guards the fields up to `asked`; held only for moments
  std::condition_variable wake;
  bool stop = false;
  bool poked = false;      // asked to look again: a restart, a new frequency, the stop
  uint64_t asked = 0;      // restarts asked for so far
  int64_t askedFrame = 0;  // where the last one starts
  bool playAsked = false;  // the last restart plays once its halves are in
  // The worker's own, untouched by others.
  uint64_t done = 0;  // restarts carried out
  bool primed = false;
  bool firstRefilled = false;  // half 0 was refilled last, so half 1 is next
};

namespace {

// Five checks while a half plays: at the sound's own rate a half is one second.
constexpr int64_t kChecksPerHalf = 5;
constexpr int64_t kMicrosPerHalfAtOwnRate = 1'000'000;

std::atomic<bool> stepped{false};
std::atomic<SndWorkerHook> hook{nullptr};

void Report(const SndData* snd, SndWorkerEvent e, int64_t sleepMicros = 0) {
  if (SndWorkerHook h = hook.load()) h(snd, e, sleepMicros);
}

// One pass: a restart asked for, or else the first fill, or else the refill of a half the
// cursor has left. Returns the sleep until the next, following the buffer's frequency.
int64_t Pass(SndData* snd, SndWorker* w) {
  uint64_t restart = 0;
  int64_t frame = 0;
  {
    std::lock_guard<std::mutex> hold(w->lock);
    if (w->asked != w->done) {
      restart = w->asked;
      frame = w->askedFrame;
    }
  }
  if (restart != 0) {
    RestartSndStream(snd, frame);
    w->primed = true;
    w->firstRefilled = false;
    w->done = restart;
    bool played = false;
    {
      // A newer restart or a StopSnd since then keeps the buffer stopped.
      std::lock_guard<std::mutex> hold(w->lock);
      if (w->asked == restart && w->playAsked) {
        mixer::Play(snd->buffer, true);
        w->playAsked = false;
        played = true;
      }
    }
    if (played) Report(snd, SndWorkerEvent::Restarted);
  } else if (!w->primed) {
    FillSndHalf(snd, 0);
    FillSndHalf(snd, 1);
    w->primed = true;
  } else {
    const auto half = static_cast<uint32_t>(snd->bytesPerSec);
    const uint32_t cursor = mixer::GetCurrentPosition(snd->buffer);
    if (!w->firstRefilled && cursor >= half) {
      FillSndHalf(snd, 0);
      w->firstRefilled = true;
    } else if (w->firstRefilled && cursor < half) {
      FillSndHalf(snd, 1);
      w->firstRefilled = false;
    }
  }
  // A half plays in (own rate / frequency) seconds; integers only, under any caller's mode.
  const int64_t hz = mixer::GetFrequency(snd->buffer);
  return hz > 0 ? kMicrosPerHalfAtOwnRate * snd->freq / (kChecksPerHalf * hz)
                : kMicrosPerHalfAtOwnRate / kChecksPerHalf;
}

void StreamSndThread(SndData* snd, SndWorker* w) noexcept {
  try {
    for (;;) {
      const int64_t sleep = Pass(snd, w);
      std::unique_lock<std::mutex> hold(w->lock);
      if (w->stop) break;
      bool slept = false, asked = true;
      if (!w->poked) {
        // Reported without the lock, which whoever watches may be waiting for.
        hold.unlock();
        Report(snd, SndWorkerEvent::Sleeping, sleep);
        hold.lock();
        slept = true;
        asked = w->wake.wait_for(hold, std::chrono::microseconds(sleep), [w] { return w->poked; });
      }
      w->poked = false;
      const bool stop = w->stop;
      hold.unlock();
      if (slept) Report(snd, asked ? SndWorkerEvent::Woken : SndWorkerEvent::TimedOut);
      if (stop) break;
    }
  } catch (...) {
    // Nothing may leave a thread: the sound keeps what its buffer holds.
  }
  Report(snd, SndWorkerEvent::Ended);
}

}  // namespace

void FillSndHalf(SndData* snd, int64_t h) {
  const int64_t half = snd->bytesPerSec;
  mixer::LockedRange r;
  if (!mixer::Lock(snd->buffer, static_cast<uint32_t>(h * half), static_cast<uint32_t>(half), &r)) {
    return;
  }
  const int64_t loopPos = snd->loopPos.load();
  snd->decode(snd->decoder, static_cast<uint8_t*>(r.ptr1), r.bytes1, loopPos);
  if (r.ptr2) snd->decode(snd->decoder, static_cast<uint8_t*>(r.ptr2), r.bytes2, loopPos);
  mixer::Unlock(snd->buffer, r);
}

void RestartSndStream(SndData* snd, int64_t frame) {
  SeekOgg(snd->decoder, frame);
  FillSndHalf(snd, 0);
  FillSndHalf(snd, 1);
}

void StartSndWorker(SndData* snd) {
  auto* w = new SndWorker;
  if (!stepped.load()) {
    try {
      w->thread = platform::StartThread([snd, w] { StreamSndThread(snd, w); });
    } catch (...) {
      delete w;
      throw;
    }
  }
  snd->thread = w;
}

void StopSndWorker(SndData* snd) {
  SndWorker* w = snd->thread;
  if (!w) return;
  {
    std::lock_guard<std::mutex> hold(w->lock);
    w->stop = true;
    w->poked = true;
  }
  w->wake.notify_all();
  if (w->thread.joinable()) w->thread.join();
  delete w;
  snd->thread = nullptr;
}

void AskSndRestart(SndData* snd, int64_t frame) {
  SndWorker* w = snd->thread;
  if (!w) return;
  {
    std::lock_guard<std::mutex> hold(w->lock);
    // Stopped under the worker's lock, so that a finishing restart cannot start it again.
    mixer::Stop(snd->buffer);
    mixer::SetCurrentPosition(snd->buffer, 0);
    ++w->asked;
    w->askedFrame = frame;
    w->playAsked = true;
    w->poked = true;
  }
  w->wake.notify_all();  // after the lock, which the woken worker takes at once
}

void CancelSndPlay(SndData* snd) {
  SndWorker* w = snd->thread;
  if (!w) return;
  std::lock_guard<std::mutex> hold(w->lock);
  w->playAsked = false;
}

bool SndPlayPending(const SndData* snd) {
  SndWorker* w = snd->thread;
  if (!w) return false;
  std::lock_guard<std::mutex> hold(w->lock);
  return w->playAsked;
}

void WakeSndWorker(SndData* snd) {
  SndWorker* w = snd->thread;
  if (!w) return;
  {
    std::lock_guard<std::mutex> hold(w->lock);
    w->poked = true;
  }
  w->wake.notify_all();
}

void SetSndWorkersStepped(bool on) { stepped = on; }

int64_t StepSndWorker(SndData* snd) {
  SndWorker* w = snd->thread;
  if (!w || w->thread.joinable()) return 0;  // a worker with a thread runs by itself
  w->poked = false;
  return Pass(snd, w);
}

void SetSndWorkerHook(SndWorkerHook h) { hook = h; }

}  // namespace quarlo
