// Keyboard and controllers.
#pragma once

namespace quarlo {

void InitInput();  // raises 3006
void FreeInput();
void ActInput();   // polls the devices once a frame

}  // namespace quarlo
