// Prints the linker version script that exports exactly the runtime's 123 functions.
#include <cstdio>

#include "quarlo/exports.h"

int main() {
  std::puts("{\n  global:");
  for (const char* name : quarlo::kExportNames) std::printf("    %s;\n", name);
  std::puts("  local: *;\n};");
  return 0;
}
