// The program's entry: binds the runtime, starts it, runs the game, and is the one place
// that catches an error. Closing the window (error 500) is the normal end, exit code 0;
// any other error is reported on standard error and ends with exit code 1.
#include <signal.h>

#include <cstdio>
#include <optional>
#include <string>

#include "quarlo/utf8.h"
#include "quarlo_build/settings.h"
#include "entry/binding.h"
#include "entry/faults.h"
#include "main_loop.h"
#include "toolkit/engine.h"
#include "toolkit/object.h"

namespace varno {

// Made at build time by the art generator.
extern const quarlo::IconSet kProgramIcon;

namespace {

// The runtime settings: just the window title.
class RuntimeConfig : public RootObject {
 public:
  StrRef title;
};

// What the entry knows of the error that ended the run.
class ExceptionInfo : public RootObject {
 public:
  int64_t code = 0;
  StrRef message;
  int64_t raiseAddr = 0;
};

Ref<RuntimeConfig> runtimeConfig;

void StartRuntime() {
  BindEngine();
  runtimeConfig = new RuntimeConfig;
  runtimeConfig->title = MakeStr(u"Tavu");
}

void InitGlobals(RuntimeConfig& config) { config.title = MakeStr(u"Varno var 0.2"); }

void InitEngine() {
  quarlo::InitParam param{};
  // The title lives for this call only; the runtime keeps its own copy.
  StrRef title = MakeStr(std::u16string_view(quarlo::StrUnits(runtimeConfig->title.get()),
                                             static_cast<size_t>(runtimeConfig->title->len)));
  param.packKey = quarlo::build::kPackKey;
  param.releaseMode = 1;
  param.instance = reinterpret_cast<void*>(&InitEngine);
  param.icon = &kProgramIcon;
  param.errCell = &errorCell;
  param.title = title.get();
  engine.Init(&param);
}

void FreeEngine() {
  runtimeConfig.reset();
  if (engine.Free) engine.Free();
}

void ErrorHook(ExceptionInfo&) {}

// The one line printed for a run that failed.
std::optional<std::string> failure;

// Codes are 32-bit; operating-system faults read as unsigned numbers with the high bit set.
int64_t Code32(int64_t code) { return static_cast<int64_t>(static_cast<uint32_t>(code)); }

// What a code means, in words a player can act on.
const char* Meaning(int64_t code) {
  switch (code) {
    case quarlo::ErrCode::BadArg: return "bad argument or bad data";
    case quarlo::ErrCode::Limit: return "a size limit was passed";
    case quarlo::ErrCode::TexFail: return "a texture could not be made";
    case quarlo::ErrCode::NoEntry: return "the runtime Data/Quarlo.lmd could not be loaded or bound";
    case quarlo::ErrCode::Convert: return "a conversion failed";
    case quarlo::ErrCode::NoFile: return "a file is missing or cannot be opened";
    case quarlo::ErrCode::InitFail: return "the runtime could not start";
    case quarlo::ErrCode::Unsupported: return "an operation the object does not have";
    case quarlo::ErrCode::NoCmp: return "a comparison that is not defined";
    case quarlo::ErrCode::Short: return "stored data too short";
    case quarlo::ErrCode::Internal: return "the runtime was misused";
    case quarlo::kFaultBase | SIGFPE: return "fault: invalid floating-point operation";
    case quarlo::kFaultBase | SIGSEGV: return "fault: bad memory access or stack overflow";
    case quarlo::kFaultBase | SIGBUS: return "fault: bad memory access (bus error)";
    case quarlo::kFaultBase | SIGILL: return "fault: illegal instruction";
    default: return "unknown error";
  }
}

// "varno: error CODE (MEANING)", then the reason when one is known: the text that travelled
// with the error (debug mode), or why the runtime could not be bound. A runtime that failed
// to start has already said why on standard error itself.
void NoteFailure(const quarlo::Error& e) {
  if (e.code == quarlo::ErrCode::Quit || failure) return;
  const int64_t code = Code32(e.code);
  failure = "varno: error " + std::to_string(code) + " (" + Meaning(code) + ")";
  if (e.text && code < quarlo::kFaultBase) {
    failure->append(": ").append(quarlo::ToUtf8(
        std::u16string_view(quarlo::StrUnits(e.text), static_cast<size_t>(e.text->len))));
  } else if (code == quarlo::ErrCode::NoEntry && !BindFailure().empty()) {
    failure->append(": ").append(BindFailure());
  }
}

// A text that travels with an error nobody records is given back to the runtime.
void DropText(const quarlo::Error& e) {
  if (e.text && engine.FreeMem) engine.FreeMem(e.text);
}

// An error raised while shutting down: recorded when it is the first, then dropped here,
// the outermost guard, after the record has gone.
void ShutdownError(const quarlo::Error& e, Ref<ExceptionInfo>& record) {
  if (errorCell == 0) errorCell = static_cast<int64_t>(e.where);
  NoteFailure(e);
  DropText(e);
  try {
    record.reset();
  } catch (const quarlo::Error& again) {
    NoteFailure(again);
    DropText(again);
  }
}

quarlo::Error AsError(std::exception_ptr p) {
  try {
    std::rethrow_exception(p);
  } catch (const quarlo::Error& e) {
    return e;
  } catch (...) {
    // Nothing else is ever thrown; anything that is still ends the run like an error.
    return quarlo::Error{quarlo::ErrCode::Internal, nullptr, 1};
  }
}

int TopLevel(const quarlo::Error& error) {
  NoteFailure(error);
  Ref<ExceptionInfo> record;
  std::exception_ptr pending;
  try {
    if (errorCell == 0) errorCell = static_cast<int64_t>(error.where);
    // The record is made only when the runtime's allocator can both make and free it.
    if (engine.AllocMem && engine.FreeMem) {
      record = new (u"skip") ExceptionInfo;
      record->code = Code32(error.code);
      if (Code32(error.code) < quarlo::kFaultBase) record->message = StrRef(error.text);
      record->raiseAddr = errorCell;
      errorCell = 0;
      ErrorHook(*record);
    } else {
      DropText(error);
    }
  } catch (...) {
    pending = std::current_exception();
  }

  try {
    FreeEngine();
  } catch (...) {
    ShutdownError(AsError(std::current_exception()), record);
  }
  if (pending) ShutdownError(AsError(pending), record);

  try {
    record.reset();
  } catch (...) {
    ShutdownError(AsError(std::current_exception()), record);
  }

  UnloadEngine();
  if (failure) {
    std::fprintf(stderr, "%s\n", failure->c_str());
    return 1;
  }
  return 0;
}

int ProgramEntry() {
  try {
    StartRuntime();
    InitGlobals(*runtimeConfig);
    InitEngine();
    Main();
  } catch (const quarlo::Error& e) {
    // Caught as it is: a fault reaches this point without allocating.
    return TopLevel(e);
  } catch (...) {
    return TopLevel(AsError(std::current_exception()));
  }
}

}  // namespace
}  // namespace varno

int main() {
  varno::SetGameFpMode();
  varno::InstallFaultHandlers();
  return varno::ProgramEntry();
}
