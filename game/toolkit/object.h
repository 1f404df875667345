// Objects of the game: allocated through the runtime's allocator, counted by intrusive
// references, released by scope (also while an error passes through).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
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

// A fixed-length array of the program, of plain values or of references, every element
// zeroed when made and released in index order when the array goes. An index outside the
// array is a fault of the program and raises 9999 rather than touching foreign memory.
template <typename T>
class ArrayOf : public RootObject {
 public:
  explicit ArrayOf(int64_t n) { items_ = Make(len_ = n > 0 ? n : 0); }
  ~ArrayOf() override { Drop(items_, len_); }

  int64_t Len() const { return len_; }
  T& operator[](int64_t i) {
    if (i < 0 || i >= len_) Raise(quarlo::ErrCode::Internal);
    return items_[i];
  }

  // Grows the array by one element at its end.
  void Append(T value) {
    T* grown = Make(len_ + 1);
    for (int64_t i = 0; i < len_; ++i) grown[i] = std::move(items_[i]);
    grown[len_] = std::move(value);
    Drop(std::exchange(items_, grown), len_);
    ++len_;
  }

 private:
  static T* Make(int64_t n) {
    if (n == 0) return nullptr;
    if (static_cast<uint64_t>(n) > UINT64_MAX / sizeof(T)) Raise(quarlo::ErrCode::Internal);
    T* items = static_cast<T*>(engine.AllocMem(static_cast<uint64_t>(n) * sizeof(T), nullptr));
    for (int64_t i = 0; i < n; ++i) new (&items[i]) T();
    return items;
  }
  static void Drop(T* items, int64_t n) {
    if (!items) return;
    for (int64_t i = 0; i < n; ++i) items[i].~T();
    engine.FreeMem(items);
  }

  int64_t len_ = 0;
  T* items_ = nullptr;
};

template <typename T>
using RefArray = ArrayOf<Ref<T>>;

// The program's class records for the objects the runtime makes for it: the runtime keeps
// them in each object's header. Each record holds the self-relative offset to its parent's.
struct LibTypeInfos {
  quarlo::TypeInfo root;
  quarlo::TypeInfo tex;
};
inline constexpr LibTypeInfos kLibTypeInfos{{0}, {-static_cast<int32_t>(sizeof(quarlo::TypeInfo))}};
inline const quarlo::TypeInfo* TexType() { return &kLibTypeInfos.tex; }

// A counted reference to an object the runtime made (a texture, ...). The last holder runs
// the object's own destructor operation and frees the block.
template <typename T>
class LibRef {
 public:
  LibRef() = default;
  // Adds a reference: the runtime hands out new objects with a count of 0.
  explicit LibRef(T* p) : p_(p) {
    if (p_) ++Header(p_)->count;
  }
  LibRef(const LibRef& o) : LibRef(o.p_) {}
  LibRef(LibRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~LibRef() { reset(); }
  LibRef& operator=(LibRef o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  void reset() {
    T* p = std::exchange(p_, nullptr);
    if (!p) return;
    quarlo::ObjectHeader* h = Header(p);
    if (--h->count != 0) return;
    h->count = 2;  // the destructor operation may take and drop references of its own
    h->dtor(p);
    engine.FreeMem(p);
  }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  static quarlo::ObjectHeader* Header(T* p) { return reinterpret_cast<quarlo::ObjectHeader*>(p); }
  T* p_ = nullptr;
};

using TexRef = LibRef<quarlo::Tex>;

// Loads a texture of the program's own type; 3005 when the file is missing.
inline TexRef LoadTexture(quarlo::Str* path) { return TexRef(engine.LoadTex(TexType(), path)); }

}  // namespace varno
