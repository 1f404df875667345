#include "main_loop.h"

#include "toolkit/engine.h"

namespace varno {

void Main() {
  // The window is shown and paced until it is closed; Act then raises 500.
  for (;;) engine.Act();
}

}  // namespace varno
