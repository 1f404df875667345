// The game's main routine: runs the scenes frame by frame until an error ends the run.
#pragma once

namespace varno {

[[noreturn]] void Main();

}  // namespace varno
