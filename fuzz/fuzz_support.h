// What the fuzz targets share: one started runtime per process, the input as a file or a
// string of the runtime, the program's floating-point mode around each call, and a leak
// check around each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "quarlo/abi.h"
#include "quarlo/exports_decl.h"

namespace quarlo::fuzz {

// Starts the runtime once, headless, in a folder of its own that becomes the current one.
// It is freed, and its folder removed, when the process exits normally.
void StartRuntime(bool release);
// Runs drop at exit before the runtime is freed: for what a target keeps for the whole
// process (a device object made once, say), which must be gone before the device is.
void BeforeFree(std::function<void()> drop);
// A target over the runtime starts it before its first input, in the mode given.
#define QUARLO_FUZZ_RUNTIME(release)                          \
  extern "C" int LLVMFuzzerInitialize(int*, char***) {        \
    ::quarlo::fuzz::StartRuntime(release);                    \
    return 0;                                                 \
  }

// Every input is run inside Input, the whole of LLVMFuzzerTestOneInput's work in its body:
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
//     quarlo::fuzz::Input([&] { ... });
//     return 0;
//   }
//
// It counts the runtime's listed blocks (debug mode only) and the live device objects
// before and after the body, and aborts naming both counts when either grew: whatever an
// input made must be gone once it is done, threads' work included (join or stop them in
// the body). Something made once and kept for the process (a cache filled on first use)
// is made before the first input instead, e.g. in the target's own initialisation.
void Input(const std::function<void()>& body);

// The counts Input compares, for a target that must check at a point of its own.
struct Live {
  uint64_t blocks;
  uint64_t deviceObjects;
};
Live CountLive();
// Aborts with a message when now holds more of either than before.
void ExpectNoGrowth(const Live& before, const Live& now);

// Writes the bytes to the path, relative to the runtime's folder.
void PutFile(const std::string& path, const uint8_t* data, size_t size);

// Runs the body under the program's floating-point mode; the runtime's errors are the
// expected answer to bad bytes and end the body quietly (their texts are given back).
void Try(const std::function<void()>& body);

// Drops what an export returned: a library object through its destructor, a block freed.
void Drop(void* object);
void DropBlock(void* block);

// A library object an export returned, dropped however the scope ends.
template <typename T>
class Held {
 public:
  explicit Held(T* object) : object_(object) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { Drop(object_); }
  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_;
};

// A string of the runtime holding the units, owned by the caller's scope.
class Text {
 public:
  explicit Text(std::u16string_view units);
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text();
  operator Str*() const { return str_; }

 private:
  Str* str_;
};

// Puts the bytes where debug mode reads the resource named file, and runs use with its name
// under Try.
void WithResource(const std::string& file, const uint8_t* data, size_t size,
                  const std::function<void(Str* name)>& use);

// Input bytes read as UTF-16 units, little-endian; an odd last byte is dropped.
std::u16string Units(const uint8_t* data, size_t size);

}  // namespace quarlo::fuzz
