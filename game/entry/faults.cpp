#include "entry/faults.h"

#include <signal.h>
#include <ucontext.h>
#include <xmmintrin.h>

#include <cstdint>
#include <initializer_list>

#include "toolkit/engine.h"

namespace varno {
namespace {

// The faulting instruction unwinds like a call that raised: every frame compiled with
// non-call exceptions releases its references on the way to the entry.
void OnFault(int sig, siginfo_t*, void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
  const auto where = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
  throw quarlo::Error{quarlo::kFaultBase | sig, nullptr, where ? where : 1};
}

}  // namespace

void SetGameFpMode() { _mm_setcsr(kGameMxcsr); }

void InstallFaultHandlers() {
  struct sigaction sa {};
  sa.sa_sigaction = OnFault;
  sa.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGFPE, SIGSEGV, SIGBUS, SIGILL}) sigaction(sig, &sa, nullptr);
}

}  // namespace varno
