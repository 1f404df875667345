#include "draw/device.h"

#include "quarlo/exports_decl.h"

namespace quarlo {

// No graphics device yet: the window shows what the desktop paints.
void InitDraw() {}
void FreeDraw() {}

}  // namespace quarlo

extern "C" {
void Flip() {}
void Clear() {}
}
