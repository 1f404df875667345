// Loading the runtime library and binding its entry points by name.
#pragma once

#include <string>

namespace varno {

// Loads "Data/Quarlo.lmd" from the program's own folder and binds every export in order.
// Raises 3001 at the first failure; cells bound before it stay bound.
void BindEngine();
// Why the binding failed, in words (the loader's reason or the missing name); empty before.
const std::string& BindFailure();
// Unloads the library when it was loaded.
void UnloadEngine();

}  // namespace varno
