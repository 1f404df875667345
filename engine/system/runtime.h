// What every module of the runtime shares: raising errors, allocating blocks, making
// strings and arrays, the headers of library objects, the mode and the status log.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/window.h"
#include "quarlo/abi.h"
#include "quarlo/error.h"

namespace quarlo {

// Raises an error with its code and, in debug mode, a copy of the text (may be null).
// Follows the error-cell rule: the program's cell takes the code only when it is nonzero.
[[noreturn]] void ThrowErr(int64_t code, const char16_t* text = nullptr);

// Raises as ThrowErr does, after writing one line on standard error: what failed and, when
// there is one, why (the platform's reason, or the system's). Release mode carries no text
// with its errors, so this line is how a player learns which device or file was missing.
[[noreturn]] void ThrowExplained(int64_t code, const char16_t* text, std::string_view what,
                                 std::string_view reason = {});

// Set by Init and cleared at the end of Free. The exports that need the started runtime
// (its windows, devices, pack, generator or log) begin with RequireStarted, so a call
// outside that span raises 9999 instead of reaching state that does not exist; one load and
// a branch that is never taken.
extern bool runtimeStarted;
[[noreturn]] void NotStarted();
inline void RequireStarted() {
  if (!runtimeStarted) [[unlikely]] NotStarted();
}

// Fills the header of a new library object: count 0, the caller's type information, the
// class's release function as destructor, and stubs that raise 3007 in the other slots.
void InitLibHeader(ObjectHeader* header, const TypeInfo* type, void (*dtor)(void*));

// Drops an object the library holds itself: its count must be 0 (else 9999); runs its
// destructor, frees the block and clears the reference.
void ReleaseHeldObject(ObjectHeader** holder);
template <typename T>
void ReleaseHeld(T*& holder) {
  ReleaseHeldObject(reinterpret_cast<ObjectHeader**>(&holder));
}

// The allocator behind AllocMem: listed with its tag in debug mode. Never returns null.
void* AllocTagged(uint64_t size, const char16_t* tag);
void FreeBlock(void* block);

// Frees a held block, if any, and forgets it.
template <typename T>
void FreeHeldBlock(T*& block) {
  FreeBlock(std::exchange(block, nullptr));
}

// A block freed however the holder's scope ends (an error passing through among them).
template <typename T>
struct HeldBlock {
  T* block = nullptr;
  HeldBlock() = default;
  explicit HeldBlock(T* b) : block(b) {}
  HeldBlock(const HeldBlock&) = delete;
  HeldBlock& operator=(const HeldBlock&) = delete;
  ~HeldBlock() {
    if (block) FreeBlock(block);
  }
};

// A library object being made: a new block listed under the tag, its header filled with
// the release function and every other byte 0 (no device objects, no blocks). Unless Done
// is called, it is released and freed, so a maker that fails part-way leaves nothing behind.
template <typename T>
class MakingObject {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  MakingObject(const TypeInfo* type, const char16_t* tag, void (*release)(void*))
      : object_(static_cast<T*>(AllocTagged(sizeof(T), tag))), release_(release) {
    std::memset(static_cast<void*>(object_), 0, sizeof(T));
    InitLibHeader(&object_->header, type, release);
  }
  ~MakingObject() {
    if (!object_) return;
    release_(object_);
    FreeBlock(object_);
  }
  MakingObject(const MakingObject&) = delete;
  MakingObject& operator=(const MakingObject&) = delete;
  T* get() const { return object_; }
  T* Done() { return std::exchange(object_, nullptr); }

 private:
  T* object_;
  void (*release_)(void*);
};

// New strings and arrays, count 0, allocated with the tag.
Str* NewStr(std::u16string_view units, const char16_t* tag);
Array* NewArray(int64_t len, int64_t itemSize, const char16_t* tag);

// The mode, the key and the windows of the running library.
bool ReleaseMode();
int64_t PackKey();
platform::WindowId MainWindow();

// Status lines of the library in the debug log.
struct DbgStatus {
  enum : int64_t { Started = 0, NoTitle = 2, NoIcon = 3, Ended = 4, CheckLeak = 5, Leak = 6 };
};
// Writes "Tavu: " and the kind's text, then "[detail]" when there is a detail, then a line
// end. Nothing in release mode or while no log file is open.
void WriteDbgStatus(int64_t kind, std::optional<std::u16string_view> detail = std::nullopt);

}  // namespace quarlo
