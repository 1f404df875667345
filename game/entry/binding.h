// Loading the runtime library and binding its entry points by name.
#pragma once

namespace varno {

// Loads "Data/Quarlo.lmd" from the program's own folder and binds every export in order.
// Raises 3001 at the first failure; cells bound before it stay bound.
void BindEngine();
// Unloads the library when it was loaded.
void UnloadEngine();

}  // namespace varno
