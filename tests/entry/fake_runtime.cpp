// A stand-in for the runtime library, loaded by the real program in the entry tests.
// It writes what the program does with it to the file named by FAKE_LOG and behaves as
// FAKE_INIT and FAKE_ACT say.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "quarlo/error.h"
#include "quarlo/exports.h"
#include "quarlo/utf8.h"
#include "support/stack_overflow.h"

namespace {

// Init stores the program's error cell here; Throw writes a code into it only while the cell
// already holds a nonzero value.
int64_t* errCell = nullptr;
// Counts Act calls; the third one throws Quit, so a run that nothing else stops ends after three
// frames.
int frames = 0;
// Only the release of the block allocated with the "skip" tag is logged, which lets the log show
// where the error record goes relative to Free.
void* skipBlock = nullptr;

void Log(const std::string& line) {
  const char* path = std::getenv("FAKE_LOG");
  if (!path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

quarlo::Str* NewText(const char16_t* text) {
  // The units are copied with their terminator, so u"start failed" has len 12 and copies 13 units.
  size_t n = std::char_traits<char16_t>::length(text);
  auto* s = static_cast<quarlo::Str*>(std::malloc(quarlo::StrBytes(static_cast<int64_t>(n))));
  s->count = 0;
  s->len = static_cast<int64_t>(n);
  std::memcpy(quarlo::StrUnits(s), text, (n + 1) * sizeof(char16_t));
  return s;
}

// Kept out of line so the return address recorded in the error is a point in its caller.
[[noreturn]] __attribute__((noinline)) void Throw(int64_t code, const char16_t* text) {
  if (errCell && *errCell != 0) *errCell = code;
  throw quarlo::Error{code, text ? NewText(text) : nullptr,
                      reinterpret_cast<uint64_t>(__builtin_return_address(0))};
}

std::string Num(double d) {
  char buf[64];
  // 17 significant digits tell neighbouring doubles apart, so 1/10 rounded toward zero prints as
  // 0.099999999999999992 rather than 0.1.
  std::snprintf(buf, sizeof buf, "%.17g", d);
  return buf;
}

template <typename T>
T Zero() {
  // For a void export the body is empty, so the function only returns.
  if constexpr (!std::is_void_v<T>) return T{};
}

}  // namespace

// Each export that the entry tests do not exercise takes its parameters and returns a
// value-initialised result of its type.
#define FAKE_DEFAULT(name, ret, params) \
  QUARLO_VISIBLE ret name params { return Zero<ret>(); }
#pragma GCC diagnostic ignored "-Wunused-parameter"
extern "C" {
QUARLO_EXPORTS_SYSRND(FAKE_DEFAULT)
QUARLO_EXPORTS_DBGLOG(FAKE_DEFAULT)
QUARLO_EXPORTS_FILE(FAKE_DEFAULT)
QUARLO_EXPORTS_TEXTSTREAM(FAKE_DEFAULT)
QUARLO_EXPORTS_RANDOM(FAKE_DEFAULT)
QUARLO_EXPORTS_HASH(FAKE_DEFAULT)
QUARLO_EXPORTS_MATH(FAKE_DEFAULT)
QUARLO_EXPORTS_RNDORDER(FAKE_DEFAULT)
QUARLO_EXPORTS_TEXT(FAKE_DEFAULT)
QUARLO_EXPORTS_SAVEDATA(FAKE_DEFAULT)
QUARLO_EXPORTS_FRAME(FAKE_DEFAULT)
QUARLO_EXPORTS_DEVICE(FAKE_DEFAULT)
QUARLO_EXPORTS_RECT(FAKE_DEFAULT)
QUARLO_EXPORTS_LOADTEX(FAKE_DEFAULT)
QUARLO_EXPORTS_SPRITE(FAKE_DEFAULT)
QUARLO_EXPORTS_TEXSIZE(FAKE_DEFAULT)
QUARLO_EXPORTS_FONT(FAKE_DEFAULT)
QUARLO_EXPORTS_MESH(FAKE_DEFAULT)
QUARLO_EXPORTS_3D(FAKE_DEFAULT)
QUARLO_EXPORTS_SOUND(FAKE_DEFAULT)
QUARLO_EXPORTS_PAD(FAKE_DEFAULT)
QUARLO_EXPORTS_MOVIE(FAKE_DEFAULT)
QUARLO_EXPORTS_MUSIC(FAKE_DEFAULT)
QUARLO_EXPORTS_MUSIC_STOP(FAKE_DEFAULT)
QUARLO_EXPORTS_MUSIC_FADEOUT(FAKE_DEFAULT)

QUARLO_VISIBLE void Init(quarlo::InitParam* param) {
  errCell = param->errCell;
  std::string title = param->title ? quarlo::ToUtf8({quarlo::StrUnits(param->title),
                                                     static_cast<size_t>(param->title->len)})
                                   : "(null)";
  // The key is reported only as set or zero, never by its value.
  Log("Init title=" + title + " release=" + std::to_string(param->releaseMode) +
      " key=" + (param->packKey != 0 ? "set" : "zero"));
  if (Env("FAKE_INIT") == "fail") Throw(quarlo::ErrCode::InitFail, u"start failed");
}

QUARLO_VISIBLE void Free() { Log("Free"); }

QUARLO_VISIBLE void Exit() {}

QUARLO_VISIBLE void Act() {
  ++frames;
  std::string act = Env("FAKE_ACT");
  if (act == "nan") {
    // Volatile operands make the division happen at run time under the thread's floating-point
    // mode; the log line is written only if the run goes on.
    volatile double zero = 0.0;
    volatile double r = zero / zero;
    Log("nan went on " + Num(r));
  } else if (act == "overflow") {
    Log("overflow went on " + std::to_string(quarlo::test::OverflowStack(1)));
  } else if (act == "fp" && frames == 1) {
    volatile double one = 1.0, ten = 10.0, a = 0.1, b = 0.2, zero = 0.0;
    Log("fp " + Num(one / ten) + " " + Num(a + b) + " " + Num(one / zero));
  }
  if (frames >= 3) Throw(quarlo::ErrCode::Quit, nullptr);
}

QUARLO_VISIBLE double GetFPS() { return 0; }
QUARLO_VISIBLE int64_t GetSysTime() { return 0; }
QUARLO_VISIBLE int64_t GetUnixTime() { return 0; }

QUARLO_VISIBLE void* AllocMem(uint64_t size, const char16_t* tag) {
  // A size of zero is raised to one, so every call gets a block of its own.
  void* block = std::malloc(size ? size : 1);
  if (tag) {
    Log("AllocMem " + quarlo::ToUtf8(tag));
    if (quarlo::ToUtf8(tag) == "skip") skipBlock = block;
  }
  return block;
}

QUARLO_VISIBLE void FreeMem(void* block) {
  if (block && block == skipBlock) Log("FreeMem skip");
  std::free(block);
}

}  // extern "C"
