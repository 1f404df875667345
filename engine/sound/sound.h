// The sound device.
#pragma once

namespace quarlo {

void InitSnd();  // raises 3006
void FreeSnd();

}  // namespace quarlo
