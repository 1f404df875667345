// Declarations of the exports, for the library's own definitions and for tests that link
// the runtime directly. A program that loads the library binds them instead.
#pragma once

#include "quarlo/exports.h"

extern "C" {
#define QUARLO_DECLARE_ONE(name, ret, params) QUARLO_VISIBLE ret name params;
QUARLO_EXPORTS(QUARLO_DECLARE_ONE)
#undef QUARLO_DECLARE_ONE
}
