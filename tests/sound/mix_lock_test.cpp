// What the audio callback waits for: the mix's lock is never held across an allocation or a
// copy of a whole buffer, and SDL's subsystems all run before its audio thread does. Every
// operator new of this program counts the allocations made while its thread held that lock.
#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "sound_fixture.h"

// The replaced operator new takes its blocks from malloc, so free is the matching release.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<int64_t> allocations{0}, allocationsUnderMixLock{0};

void* Allocate(std::size_t size) noexcept {
  ++allocations;
  if (quarlo::mixer::MixLockHeldHere()) ++allocationsUnderMixLock;
  return std::malloc(size ? size : 1);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace quarlo::test {
namespace {


TEST(MixLock, NoAllocationIsMadeWhileTheMixWaits) {
  Stepped st;
  const int64_t before = allocations, beforeUnder = allocationsUnderMixLock;
  // The device's calls one by one, and the sound module's over them.
  mixer::Buffer* b = mixer::CreateBuffer({2, 44100, 4 * 44100 * 4});
  ASSERT_NE(b, nullptr);
  mixer::LockedRange r;
  ASSERT_TRUE(mixer::Lock(b, 3 * 44100 * 4, 2 * 44100 * 4, &r));  // wraps to the start
  mixer::Unlock(b, r);
  mixer::SetVolume(b, -100);
  mixer::SetPan(b, 100);
  mixer::SetFrequency(b, 22050);
  mixer::Play(b, true);
  Stepped::Next(4096);
  mixer::ReleaseBuffer(b);

  SndRef shortOne = LoadTestSnd(st.rt(), "tone440.ogg");
  SndRef streamed = LoadTestSnd(st.rt(), "clock.ogg");
  StepSndWorker(streamed.get());
  PlaySnd(streamed.get(), 5, true, 3);
  PlaySnd(shortOne.get(), 0, true, 0);
  StepSndWorker(streamed.get());
  Stepped::Next(Stepped::Frames(1.2));
  StepSndWorker(streamed.get());  // a refill
  streamed.reset();
  shortOne.reset();

  EXPECT_GT(allocations - before, 0);
  EXPECT_EQ(allocationsUnderMixLock - beforeUnder, 0);
}

TEST(MixLock, AWholeBufferReachesTheMixAPieceAtATime) {
  Stepped st;
  const uint32_t bytes = 8 * 44100 * 4;  // as large as a sound decoded whole
  mixer::Buffer* b = mixer::CreateBuffer({2, 44100, bytes});
  ASSERT_NE(b, nullptr);
  mixer::LockedRange r;
  ASSERT_TRUE(mixer::Lock(b, 0, bytes, &r));
  auto* samples = static_cast<int16_t*>(r.ptr1);
  for (uint32_t i = 0; i < bytes / 2; ++i) samples[i] = 1000;
  const uint64_t takes = mixer::MixLockTakes();
  mixer::Unlock(b, r);
  // Another thread's mix may take the lock in between too; never fewer than the pieces.
  EXPECT_GE(mixer::MixLockTakes() - takes, bytes / mixer::kUnlockPieceBytes);
  // And all of it arrived.
  mixer::Play(b, true);
  const Mix m = Stepped::Next(Stepped::Frames(7.9));
  EXPECT_TRUE(std::all_of(m.frames.begin(), m.frames.end(), [](int16_t v) { return v == 1000; }));
  mixer::ReleaseBuffer(b);
}

TEST(MixLock, EverySdlSubsystemTheRuntimeStartsRunsBeforeTheAudioThread) {
  Runtime rt;
  const uint32_t running = SDL_WasInit(0);
  EXPECT_NE(running & SDL_INIT_GAMECONTROLLER, 0u);
  EXPECT_EQ(running & ~platform::audio::SubsystemsAtOpen(), 0u) << std::hex << running << " "
                                                       << platform::audio::SubsystemsAtOpen();
}

}  // namespace
}  // namespace quarlo::test
