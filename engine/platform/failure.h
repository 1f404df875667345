// Why the platform could not give the runtime what it asked for, in words a player can act
// on (SDL's or OpenGL's own reason, or what is missing). The call that failed notes it;
// the runtime takes it when it raises the error that the failure leads to.
#pragma once

#include <string>

namespace quarlo::platform {

// The newest reason replaces any noted before it.
void NoteFailure(std::string reason);
// The reason noted since the last call, or empty; forgets it.
std::string TakeFailure();

}  // namespace quarlo::platform
