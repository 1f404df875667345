// The program's entry: binds the runtime, starts it, runs the game, and is the one place
// that catches an error. Closing the window (error 500) is the normal end, exit code 0;
// any other error is reported on standard error and ends with exit code 1.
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

void NoteFailure(const quarlo::Error& e) {
  if (e.code == quarlo::ErrCode::Quit || failure) return;
  failure = "varno: error " + std::to_string(Code32(e.code));
  if (e.text && Code32(e.code) < quarlo::kFaultBase) failure->append(": ").append(
      quarlo::ToUtf8(std::u16string_view(quarlo::StrUnits(e.text), static_cast<size_t>(e.text->len))));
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
