// The entry's fault handlers in this process: a fault, a stack overflow among them, is
// raised as an error, on the handler's own stack and without a call to the allocator (the
// fault may have happened inside it, holding its lock).
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "entry/faults.h"
#include "quarlo/error.h"
#include "support/stack_overflow.h"

// Every allocation of the process is counted; glibc's own allocator does the work.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}
namespace {
std::atomic<int> allocations{0};
}  // namespace
extern "C" {
void* malloc(size_t n) {
  ++allocations;
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  ++allocations;
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  ++allocations;
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}

namespace varno {
namespace {

// Calls go through pointers the compiler cannot see through, as calls into unknown code do.
int Read(volatile int* p) { return *p; }
int (*volatile readAt)(volatile int*) = Read;

class Faults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallFaultHandlers(); }
  // Runs body and returns the code of the error it raised and how many allocations were made
  // from the start until the error was caught.
  template <typename F>
  std::pair<int64_t, int> Raise(F body) {
    const int before = allocations.load();
    try {
      body();
    } catch (const quarlo::Error& e) {
      return {e.code, allocations.load() - before};
    }
    return {0, allocations.load() - before};
  }
};

TEST_F(Faults, ABadAccessIsRaisedWithoutAllocating) {
  auto [code, allocated] = Raise([] { readAt(nullptr); });
  EXPECT_EQ(code, quarlo::kFaultBase | SIGSEGV);
  EXPECT_EQ(allocated, 0);
}

TEST_F(Faults, AStackOverflowIsRaisedLikeAnyOtherFault) {
  auto [code, allocated] = Raise([] { quarlo::test::OverflowStack(1); });
  EXPECT_EQ(code, quarlo::kFaultBase | SIGSEGV);
  EXPECT_EQ(allocated, 0);
  // The stack is whole again and the next fault is raised the same way.
  EXPECT_EQ(Raise([] { readAt(nullptr); }).first, quarlo::kFaultBase | SIGSEGV);
}

}  // namespace
}  // namespace varno
