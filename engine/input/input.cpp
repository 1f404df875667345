#include "input/input.h"

namespace quarlo {

// No input devices yet.
void InitInput() {}
void FreeInput() {}
void ActInput() {}

}  // namespace quarlo
