#include "entry/faults.h"

#include <signal.h>
#include <ucontext.h>
#include <xmmintrin.h>

#include <atomic>
#include <cxxabi.h>
#include <initializer_list>
#include <new>
#include <typeinfo>

#include "toolkit/engine.h"

namespace varno {
namespace {

// The handler runs here, so that a fault from a used-up stack still has room to raise.
alignas(16) char faultStack[64 * 1024];

// Errors made before any fault: raising one then allocates nothing, so a fault inside the
// C library's allocator, which may hold its lock, cannot hang on the way to the entry.
// Once they are used up (faults during shut-down), the ordinary way serves.
constexpr int kReadyErrors = 8;
void* readyErrors[kReadyErrors];
std::atomic<int> readyUsed{0};

// The faulting instruction unwinds like a call that raised: every frame compiled with
// non-call exceptions releases its references on the way to the entry.
void OnFault(int sig, siginfo_t*, void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
  const auto where = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
  const quarlo::Error error{quarlo::kFaultBase | sig, nullptr, where ? where : 1};
  const int slot = readyUsed.fetch_add(1, std::memory_order_relaxed);
  if (slot < kReadyErrors && readyErrors[slot]) {
    void* made = readyErrors[slot];
    new (made) quarlo::Error(error);
    __cxxabiv1::__cxa_throw(made, const_cast<std::type_info*>(&typeid(quarlo::Error)), nullptr);
  }
  throw error;
}

}  // namespace

void SetGameFpMode() { _mm_setcsr(kGameMxcsr); }

void InstallFaultHandlers() {
  for (void*& slot : readyErrors) slot = __cxxabiv1::__cxa_allocate_exception(sizeof(quarlo::Error));
  stack_t alt{};
  alt.ss_sp = faultStack;
  alt.ss_size = sizeof faultStack;
  sigaltstack(&alt, nullptr);

  struct sigaction sa {};
  sa.sa_sigaction = OnFault;
  sa.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGFPE, SIGSEGV, SIGBUS, SIGILL}) sigaction(sig, &sa, nullptr);
}

}  // namespace varno
