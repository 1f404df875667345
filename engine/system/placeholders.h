// Exports the runtime does not provide yet. Each raises 9999 until its module is built.
#pragma once

namespace quarlo {

extern const char* const kPlaceholderNames[];
extern const int kPlaceholderCount;

}  // namespace quarlo
