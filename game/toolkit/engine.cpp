/*
 * Holds the runtime entry table and the error cell, and raises the program's own errors.
 */
#include "toolkit/engine.h"

namespace varno {

EngineTable engine;
int64_t errorCell = 0;

[[noreturn]] __attribute__((noinline)) void Raise(int64_t code) {
  const auto where = reinterpret_cast<uint64_t>(__builtin_return_address(0));
  if (errorCell == 0) errorCell = static_cast<int64_t>(where);
  throw quarlo::Error{code, nullptr, where};
}

}  // namespace varno
