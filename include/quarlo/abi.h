// The binary layouts shared by the runtime library and every program that loads it.
// Both sides are built by the same compiler for x86-64 Linux; the static_asserts pin
// every size and offset so a change to a layout cannot slip through unnoticed.
#pragma once

#include <cstddef>
#include <cstdint>

#define QUARLO_VISIBLE __attribute__((visibility("default")))

namespace quarlo {

// Type information: the self-relative offset from a class's record to its parent's.
// 0 marks the root class. The creating exports take the caller's record (or null) as their
// `type` argument and store it in the new object's header, so the caller's own type tests
// work on the runtime's objects too; the runtime itself never reads it.
struct TypeInfo {
  int32_t parentOffset;
};

// Every object of both sides starts with this header: a reference count, the class's
// type information and six operation slots in a fixed order. A runtime object arrives with
// count 0 and belongs to the caller, who releases it by calling dtor(object), then FreeMem
// on the block; the other slots of a runtime object only raise 3007.
struct ObjectHeader {
  int64_t count;
  const TypeInfo* type;
  void (*ctor)(void* self);
  void (*dtor)(void* self);
  int64_t (*cmp)(void* self, void* other);
  void* (*copy)(void* self);
  void* (*toBins)(void* self);
  void* (*fromBins)(void* self, void* bins);
};

// A string: count, length in UTF-16 units, the units, then a NUL unit. A program makes one
// in a block of AllocMem of StrBytes(len) bytes and frees it with FreeMem; the runtime only
// reads the strings it is given and returns new ones.
struct Str {
  int64_t count;
  int64_t len;
};

// An array: count, element count, then the elements packed at their natural width (1 byte
// for bytes and flags, 2 for characters, 8 for integers, doubles and references), made and
// freed like a string.
struct Array {
  int64_t count;
  int64_t len;
};

inline char16_t* StrUnits(Str* s) { return reinterpret_cast<char16_t*>(s + 1); }
inline const char16_t* StrUnits(const Str* s) { return reinterpret_cast<const char16_t*>(s + 1); }
// Bytes a string of len units takes: header, units and the terminating NUL.
inline constexpr uint64_t StrBytes(int64_t len) {
  return sizeof(Str) + (static_cast<uint64_t>(len) + 1) * sizeof(char16_t);
}

template <typename T>
inline T* ArrayItems(Array* a) {
  return reinterpret_cast<T*>(a + 1);
}
template <typename T>
inline const T* ArrayItems(const Array* a) {
  return reinterpret_cast<const T*>(a + 1);
}

// The start-up record a program passes to Init: six 8-byte fields. Init copies what it
// keeps, so the record and its title may go once Init returns.
// - packKey: the key Data/Res.lmd was written with (another key fails Init with 3006); it
//   also keys the save data and names its folder.
// - releaseMode, low byte: nonzero reads the resources from Data/Res.lmd; 0 is debug mode,
//   which reads them as loose files (Data/Tavu/..., Res/...), keeps saves in Save/, gives
//   errors their texts, writes the log Dbg.txt with a leak report and shows a debug window
//   for DbgLog.
// - errCell: the program's 64-bit error cell, 0 at start. The program stores the place of
//   its own first raise there; the runtime writes its code over a value that is not 0.
struct InitParam {
  int64_t packKey;      // keys the resource pack and the save data
  uint64_t releaseMode; // only the low byte counts: nonzero = release mode
  void* instance;       // the program's module (an address inside it), or null
  const void* icon;     // an IconSet, or null: the window's icon
  int64_t* errCell;     // the program's error cell
  Str* title;           // the window's title, 0 to 64 units (null raises 3006); the caller's
};

// The program's window icon: several sizes of the same picture, RGBA bytes row by row.
struct IconImage {
  int64_t width;
  int64_t height;
  const uint8_t* rgba;
};
struct IconSet {
  int64_t count;
  const IconImage* images;
};

static_assert(sizeof(TypeInfo) == 4);
static_assert(sizeof(ObjectHeader) == 64);
static_assert(offsetof(ObjectHeader, count) == 0);
static_assert(offsetof(ObjectHeader, type) == 8);
static_assert(offsetof(ObjectHeader, ctor) == 16);
static_assert(offsetof(ObjectHeader, dtor) == 24);
static_assert(offsetof(ObjectHeader, cmp) == 32);
static_assert(offsetof(ObjectHeader, copy) == 40);
static_assert(offsetof(ObjectHeader, toBins) == 48);
static_assert(offsetof(ObjectHeader, fromBins) == 56);
static_assert(sizeof(Str) == 16 && offsetof(Str, count) == 0 && offsetof(Str, len) == 8);
static_assert(sizeof(Array) == 16 && offsetof(Array, count) == 0 && offsetof(Array, len) == 8);
static_assert(sizeof(InitParam) == 48);
static_assert(offsetof(InitParam, packKey) == 0);
static_assert(offsetof(InitParam, releaseMode) == 8);
static_assert(offsetof(InitParam, instance) == 16);
static_assert(offsetof(InitParam, icon) == 24);
static_assert(offsetof(InitParam, errCell) == 32);
static_assert(offsetof(InitParam, title) == 40);
static_assert(sizeof(IconImage) == 24 && sizeof(IconSet) == 16);
static_assert(sizeof(char16_t) == 2 && sizeof(bool) == 1 && sizeof(double) == 8);

// Opaque library objects; each starts with an ObjectHeader and is released through it.
struct Tex;
struct Font;
struct Obj;
struct Stream;
struct SndData;
struct RndGen;

}  // namespace quarlo
