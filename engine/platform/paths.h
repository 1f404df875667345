// Where the runtime finds and keeps its files.
#pragma once

#include <string>

namespace quarlo::platform {

// The folder of the running program's own file (no trailing slash).
std::string ProgramDir();
// Tests run the runtime as if their program lay elsewhere; an empty path restores.
void SetProgramDir(const std::string& dir);

// The per-user data folder: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share; empty when the user has no home folder. Not created here.
std::string UserDataDir();

// Asks the desktop to show a file with its usual viewer, without waiting and never
// through a shell. Does nothing when there is no display to show it on.
void OpenWithViewer(const std::string& path);
// Tests watch the request instead of starting a viewer; null restores.
void SetViewerHook(void (*hook)(const std::string& path));

}  // namespace quarlo::platform
