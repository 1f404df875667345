// Shared helpers of the runtime's tests: temporary folders, test strings and arrays,
// error checks, a clock under the test's control and a started runtime.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack_writer.h"
#include "platform/clock.h"
#include "quarlo/abi.h"
#include "quarlo/error.h"

namespace quarlo::test {

// A fresh folder under /tmp, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);

// A string or array of the test's own, in the shared layout (count 1, never freed by the
// runtime).
class TestStr {
 public:
  explicit TestStr(std::u16string_view text);
  Str* get() { return reinterpret_cast<Str*>(buf_.data()); }
  operator Str*() { return get(); }

 private:
  std::vector<int64_t> buf_;
};

class TestArray {
 public:
  TestArray(const void* items, int64_t len, int64_t itemSize);
  static TestArray Bytes(std::string_view bytes) { return TestArray(bytes.data(), static_cast<int64_t>(bytes.size()), 1); }
  Array* get() { return reinterpret_cast<Array*>(buf_.data()); }
  operator Array*() { return get(); }

 private:
  std::vector<int64_t> buf_;
};

std::u16string Units(const Str* s);

// Runs body and returns the error it raised, if any. The error's text is freed.
struct Raised {
  int64_t code;
  std::optional<std::u16string> text;
};
std::optional<Raised> Catch(const std::function<void()>& body);

#define EXPECT_RAISES(code_, ...)                                               \
  do {                                                                          \
    auto raised_ = ::quarlo::test::Catch([&] { __VA_ARGS__; });                 \
    ASSERT_TRUE(raised_.has_value()) << "expected error " << (code_);           \
    EXPECT_EQ(raised_->code, (code_));                                          \
  } while (0)

// Files may grow only to the given size while the object lives, so that a write stops
// part-way as on a full disk; the signal the limit sends is ignored meanwhile.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(uint64_t bytes);
  ~ScopedFileSizeLimit();
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  uint64_t oldCur_;
  void (*oldSignal_)(int);
};

// A clock that moves only when slept on or spun on; every call is recorded.
class FakeClock final : public platform::Clock {
 public:
  int64_t now = 100000;
  int64_t unix = 1700000000;
  std::vector<int64_t> sleeps;  // each SleepMs argument
  std::vector<int64_t> spins;   // each SpinUntil target
  int64_t NowMs() override { return now; }
  void SleepMs(int64_t ms) override {
    sleeps.push_back(ms);
    now += ms;
  }
  void SpinUntil(int64_t target) override {
    spins.push_back(target);
    if (now < target) now = target;
  }
  int64_t UnixSeconds() override { return unix; }
};

// Puts a FakeClock in place for the life of the object.
class ScopedFakeClock {
 public:
  ScopedFakeClock() { platform::SetClock(&clock); }
  ~ScopedFakeClock() { platform::SetClock(nullptr); }
  FakeClock clock;
};

// Makes the graphics devices made from now on take the capabilities the run wants: their
// renderer's (on a software rasterizer one sample, block textures decoded at load), unless
// QUARLO_TEST_AS_ON_A_GPU is set, which runs the suite the way a GPU is run (four samples,
// block textures sampled as they are). In force from the start; a test that overrides the
// capabilities puts these back.
void UseWantedCapabilities();

// The built-in effects as the build made them ("Tavu/0000.lmd" ...), and a list of
// resources with those it does not name appended, for tests that write their own packs.
std::vector<pack::Resource> BuiltInEffects();
std::vector<pack::Resource> WithBuiltInEffects(std::vector<pack::Resource> resources);

// The runtime started as if its program lay in a temporary folder. Free runs at the end
// unless the test called it. Debug mode's viewer requests are recorded, never started.
class Runtime {
 public:
  struct Options {
    bool release = false;
    std::optional<std::u16string> title = u"Test";
    int64_t packKey = 0x1234;
    const void* icon = nullptr;
    bool init = true;
    bool emptyPack = true;  // release mode: put an empty Data/Res.lmd in place if none is there
    // The built-in effects: in debug mode as loose files (unless the test put its own
    // there), in release mode inside the pack Init puts in place.
    bool effects = true;
  };
  Runtime() : Runtime(Options{}) {}
  explicit Runtime(const Options& options);
  ~Runtime();

  void Init();
  void Free();
  const std::string& dir() const { return dir_.path(); }
  std::string operator/(const std::string& name) const { return dir_ / name; }
  int64_t errCell = 1;  // nonzero, so errors write their codes into it
  // Set by a test that leaves objects unreleased on purpose: their device objects stay.
  // Otherwise none may be alive once the runtime is gone.
  bool leaks = false;
  static std::vector<std::string>& ViewerRequests();

 private:
  Options options_;
  TempDir dir_;
  bool freed_ = true;
};

// Ends a debug-mode runtime and checks that its leak report ran and listed nothing.
void ExpectNoLeaksAtFree(Runtime& rt);

// That no device object is alive: after a runtime's end (Runtime checks it as it goes),
// a leak leaves some behind. A release too many shows as a count that wrapped
// around below zero, where the sanitizers have not caught it already.
void ExpectNoDeviceObjects();

}  // namespace quarlo::test
