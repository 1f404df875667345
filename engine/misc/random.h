// MT19937-64 generators. The exact sequence is part of the save-data format.
#pragma once

#include <cstdint>

#include "quarlo/abi.h"

namespace quarlo {

struct RndGen {
  ObjectHeader header;
  uint64_t state[312];
  int64_t index;  // the next word to temper; 312 right after seeding
};
static_assert(sizeof(RndGen) == 64 + 312 * 8 + 8);

uint64_t NextRnd(RndGen* gen);

// The library's own generator, made last by Init and dropped first by Free.
RndGen*& SysRnd();

}  // namespace quarlo
