// Objects of the game: allocated through the runtime's allocator, counted by intrusive
// references, released by scope (also while an error passes through).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "quarlo/abi.h"
#include "toolkit/engine.h"

namespace varno {

// The root of every game class.
class RootObject {
 public:
  RootObject() = default;
  RootObject(const RootObject&) = delete;
  RootObject& operator=(const RootObject&) = delete;
  virtual ~RootObject() = default;

  // Blocks come zero-filled from the runtime's allocator, untagged unless a tag is given.
  static void* operator new(std::size_t size) { return Allocate(size, nullptr); }
  static void* operator new(std::size_t size, const char16_t* tag) { return Allocate(size, tag); }
  static void operator delete(void* block) { engine.FreeMem(block); }
  static void operator delete(void* block, const char16_t*) { engine.FreeMem(block); }

  void AddRef() { ++count_; }
  void Release() {
    if (--count_ == 0) delete this;
  }

 private:
  static void* Allocate(std::size_t size, const char16_t* tag) {
    void* block = engine.AllocMem(size, tag);
    std::memset(block, 0, size);
    return block;
  }

  int64_t count_ = 0;
};

// A counted reference to a game object.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : p_(p) {  // NOLINT: a new object goes straight into its first reference
    if (p_) p_->AddRef();
  }
  Ref(const Ref& o) : Ref(o.p_) {}
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~Ref() { reset(); }
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// A counted reference to a runtime string or array (count at offset 0, no destructor).
template <typename T>
class BlockRef {
 public:
  BlockRef() = default;
  // Adds a reference: the runtime hands out new blocks with a count of 0.
  explicit BlockRef(T* p) : p_(p) {
    if (p_) ++p_->count;
  }
  // Takes over a block that already carries the caller's reference (count 1).
  static BlockRef Adopt(T* p) {
    BlockRef r;
    r.p_ = p;
    return r;
  }
  BlockRef(const BlockRef& o) : BlockRef(o.p_) {}
  BlockRef(BlockRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~BlockRef() { reset(); }
  BlockRef& operator=(BlockRef o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  void reset() {
    if (T* p = std::exchange(p_, nullptr); p && --p->count == 0) engine.FreeMem(p);
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

using StrRef = BlockRef<quarlo::Str>;
using ArrayRef = BlockRef<quarlo::Array>;

// A new string of the program, held by its creator alone.
inline StrRef MakeStr(std::u16string_view text) {
  auto* s = static_cast<quarlo::Str*>(
      engine.AllocMem(quarlo::StrBytes(static_cast<int64_t>(text.size())), nullptr));
  s->count = 0;
  s->len = static_cast<int64_t>(text.size());
  if (!text.empty()) std::memcpy(quarlo::StrUnits(s), text.data(), text.size() * sizeof(char16_t));
  quarlo::StrUnits(s)[text.size()] = 0;
  return StrRef(s);
}

}  // namespace varno
