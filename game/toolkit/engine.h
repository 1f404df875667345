// The program's table of the runtime's entry points, bound by name at start. Every call
// the game makes into the runtime goes through it: engine.Act(), engine.DrawTex(...).
#pragma once

#include "quarlo/error.h"
#include "quarlo/exports.h"

namespace varno {

struct EngineTable {
#define VARNO_ENTRY_CELL(name, ret, params) quarlo::fn::name* name = nullptr;
  QUARLO_EXPORTS(VARNO_ENTRY_CELL)
#undef VARNO_ENTRY_CELL
};
static_assert(sizeof(EngineTable) == quarlo::kExportCount * sizeof(void*));

extern EngineTable engine;

// The location of the first raise of the error under way; 0 when none. The runtime is
// given its address and writes its codes over a nonzero value.
extern int64_t errorCell;

// Raises an error from the program's own code, recording where when it is the first.
[[noreturn]] void Raise(int64_t code);

}  // namespace varno
