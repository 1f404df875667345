#include "file/pack.h"

namespace quarlo {

// The pack reader is not part of the runtime yet: there is nothing to open or close.
void InitPack() {}
void FreePack() {}

}  // namespace quarlo
