/*
 * Raises runtime errors as thrown Error values that carry the code, the message as a Str in debug
 * mode, and the caller's return address. Also gives library objects headers whose unsupported
 * operations raise errors.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "system/runtime.h"
#include "system/state.h"

namespace quarlo {

namespace {

[[noreturn]] void Raise(int64_t code, const char16_t* text, uint64_t where) {
  Runtime& rt = State();
  if (rt.errCell && *rt.errCell != 0) *rt.errCell = code;
  Str* copy = nullptr;
  // The text becomes a new untagged Str; release mode and a null text leave the Error without one.
  if (!ReleaseMode() && text) copy = NewStr(std::u16string_view(text), nullptr);
  throw Error{code, copy, where};
}

}  // namespace

// The raise location is where these were called from.
[[noreturn]] __attribute__((noinline)) void ThrowErr(int64_t code, const char16_t* text) {
  Raise(code, text, reinterpret_cast<uint64_t>(__builtin_return_address(0)));
}

// Prints "Quarlo: what" to stderr, plus ": reason" when a reason is given, before raising;
// noinline keeps the return address that of the caller.
[[noreturn]] __attribute__((noinline)) void ThrowExplained(int64_t code, const char16_t* text,
                                                          std::string_view what,
                                                          std::string_view reason) {
  std::string line = "Quarlo: ";
  line.append(what);
  if (!reason.empty()) line.append(": ").append(reason);
  line.push_back('\n');
  std::fputs(line.c_str(), stderr);
  Raise(code, text, reinterpret_cast<uint64_t>(__builtin_return_address(0)));
}

namespace {
[[noreturn]] void CtorStub(void*) { ThrowErr(ErrCode::Unsupported, u"Ctor"); }
[[noreturn]] int64_t CmpStub(void*, void*) { ThrowErr(ErrCode::Unsupported, u"Cmp"); }
[[noreturn]] void* CopyStub(void*) { ThrowErr(ErrCode::Unsupported, u"Copy"); }
[[noreturn]] void* ToBinsStub(void*) { ThrowErr(ErrCode::Unsupported, u"ToBins"); }
[[noreturn]] void* FromBinsStub(void*, void*) { ThrowErr(ErrCode::Unsupported, u"FromBins"); }
}  // namespace

// Only the destructor is the caller's; each other operation is a stub that raises an unsupported
// error naming it, such as "Cmp".
void InitLibHeader(ObjectHeader* header, const TypeInfo* type, void (*dtor)(void*)) {
  header->count = 0;
  header->type = type;
  header->ctor = CtorStub;
  header->dtor = dtor;
  header->cmp = CmpStub;
  header->copy = CopyStub;
  header->toBins = ToBinsStub;
  header->fromBins = FromBinsStub;
}

void ReleaseHeldObject(ObjectHeader** holder) {
  ObjectHeader* obj = *holder;
  if (!obj) return;
  // An object still counted raises an internal error and stays held; otherwise it is destroyed,
  // freed, and the holder cleared.
  if (obj->count != 0) ThrowErr(ErrCode::Internal);
  if (obj->dtor) obj->dtor(obj);
  FreeBlock(obj);
  *holder = nullptr;
}

}  // namespace quarlo
