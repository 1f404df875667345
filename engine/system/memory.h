// The allocation list of debug mode and the leak report made from it.
#pragma once

namespace quarlo {

// Init makes the list in debug mode; from then on every block is listed with its tag.
void StartAllocList();
// Writes every listed block but those tagged "skip" to the log, then discards the list.
void CheckLeaks();

}  // namespace quarlo
