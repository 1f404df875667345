// The debug log: the file "Dbg.txt" (UTF-8 with a byte-order mark, CR LF line ends) and
// the list box of the debug window.
#pragma once

#include <string_view>

namespace quarlo {

// Creates or empties "Dbg.txt" in the working directory; false when it cannot.
bool OpenDbgFile();
// Debug mode: each line of the ASCII text goes to the debug log as DbgLog writes one. Release
// mode keeps no log: nothing happens.
void WriteDbgLines(std::string_view ascii);

// Writes the closing line "Tavu: OK.", closes the file; false when none was open.
bool CloseDbgFile();

}  // namespace quarlo
