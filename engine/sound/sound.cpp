#include "sound/sound.h"

namespace quarlo {

// No sound device yet.
void InitSnd() {}
void FreeSnd() {}

}  // namespace quarlo
