// Prints the linker version script that exports exactly the runtime's 123 functions.
// Names given as arguments are left out (the tests build libraries that lack one).
#include <cstdio>
#include <cstring>

#include "quarlo/exports.h"

int main(int argc, char** argv) {
  std::puts("{\n  global:");
  for (const char* name : quarlo::kExportNames) {
    bool omitted = false;
    for (int i = 1; i < argc; ++i) omitted = omitted || std::strcmp(argv[i], name) == 0;
    if (!omitted) std::printf("    %s;\n", name);
  }
  std::puts("  local: *;\n};");
  return 0;
}
