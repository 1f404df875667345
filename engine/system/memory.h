// The allocation list of debug mode and the leak report made from it.
#pragma once

#include <cstdint>

namespace quarlo {

// Init makes the list in debug mode; from then on every block is listed with its tag.
void StartAllocList();
// Writes every listed block but those tagged "skip" to the log, then discards the list.
void CheckLeaks();
// How many blocks the list holds now; 0 when there is no list (release mode, or after
// CheckLeaks). Lets a harness see what one piece of work left behind.
uint64_t ListedBlocks();

}  // namespace quarlo
