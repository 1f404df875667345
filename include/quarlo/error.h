// The one error type that crosses the boundary between the runtime and a program.
// It is thrown by value and caught only by the program's entry; every frame in between
// releases what it holds by scope. Default visibility keeps its type identity the same
// in the library and in the program.
#pragma once

#include <cstdint>

#include "quarlo/abi.h"

namespace quarlo {

namespace ErrCode {
inline constexpr int64_t Quit = 500;         // the window was closed (or Exit called)
inline constexpr int64_t BadArg = 1000;      // bad argument or bad data
inline constexpr int64_t Limit = 1001;       // a size or limit not met
inline constexpr int64_t TexFail = 1002;     // a texture or its view cannot be made
inline constexpr int64_t NoEntry = 3001;     // library or entry point missing
inline constexpr int64_t Convert = 3004;     // failed conversion
inline constexpr int64_t NoFile = 3005;      // file missing, or cannot be opened or created
inline constexpr int64_t InitFail = 3006;    // a start-up failure
inline constexpr int64_t Unsupported = 3007; // built-in operation of a library object
inline constexpr int64_t NoCmp = 3009;       // comparison not defined
inline constexpr int64_t Short = 3010;       // serialized data too short
inline constexpr int64_t Internal = 9999;    // misuse a correct program never causes
}  // namespace ErrCode

// Operating-system faults (a trapped floating-point operation, a bad access) reach the
// program's entry as errors too: their code has the high bit of 32 bits set.
inline constexpr int64_t kFaultBase = 0x80000000LL;

struct QUARLO_VISIBLE Error {
  int64_t code;
  Str* text;       // null or a string with count 0 that the receiver takes over (FreeMem);
                   // the runtime gives texts in debug mode only
  uint64_t where;  // the code address of the raise, never 0
};

}  // namespace quarlo
