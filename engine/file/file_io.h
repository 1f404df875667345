// Names, paths and opened files of the file module.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "quarlo/abi.h"

namespace quarlo {

// A name or path as the platform's interface always read it: up to its first NUL unit.
std::u16string_view NameUnits(const Str* s);

// A plain path of the program, as UTF-8 for the file system; opened as it is.
std::string FilePath(const Str* path);
// A null name, path, array or stream raises 1000 with no text, as in every export.
void RequireArg(const void* arg);
// A path as the text of an error.
std::u16string PathText(const Str* path);

// Where debug mode keeps a resource: "Tavu/" names under "Data/", all others under "Res/".
std::string ResourcePath(const Str* name);

struct CloseFile {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<FILE, CloseFile>;

// fopen that refuses folders: they open on Linux but are no file to read or write.
FileHandle OpenFile(const std::string& path, const char* mode);

// The whole of a resource, as ReadPackAll reads it; a missing one raises 3005 with its name.
// For the loaders of textures, fonts and meshes.
Array* ReadResource(Str* name);

// A new byte array of the whole of an open file, or null when it cannot be read whole.
Array* ReadWholeFile(FILE* file, const char16_t* tag);

}  // namespace quarlo
