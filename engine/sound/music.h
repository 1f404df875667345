// Background music: one looping track at a time, with hard changes, fades and cross-fades.
#pragma once

#include <cstdint>

#include "quarlo/abi.h"

namespace quarlo {

enum class BGMState : int32_t { Stop = 0, Play = 1, Fade = 2, Cross = 3 };

void ActBGM();  // advances a fade or cross-fade by one frame

// Where the music stands: the current and pending tracks are held by the library alone.
struct BGMView {
  BGMState state;
  SndData* cur;
  SndData* next;
  int64_t count;
  int64_t len;
};
BGMView ViewBGM();

}  // namespace quarlo
