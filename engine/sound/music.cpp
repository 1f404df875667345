#include "sound/music.h"

#include "quarlo/exports_decl.h"

namespace quarlo {

// No music player yet: there is never a track to fade.
void ActBGM() {}

}  // namespace quarlo

extern "C" double StopBGM() { return 0.0; }
