/*
 * Gives each export of the font, mesh and 3D groups a C-linkage body that raises
 * ErrCode::Internal, and lists the same names in the same order in a null-ended array.
 */
#include "system/placeholders.h"

#include "quarlo/exports_decl.h"
#include "system/runtime.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

#define QUARLO_PENDING_GROUPS(X)      \
  QUARLO_EXPORTS_FONT(X)              \
  QUARLO_EXPORTS_MESH(X)              \
  QUARLO_EXPORTS_3D(X)

#define QUARLO_PLACEHOLDER(name, ret, params) \
  ret name params { quarlo::ThrowErr(quarlo::ErrCode::Internal); }
extern "C" {
QUARLO_PENDING_GROUPS(QUARLO_PLACEHOLDER)
}
#undef QUARLO_PLACEHOLDER

namespace quarlo {
#define QUARLO_PLACEHOLDER_NAME(name, ret, params) #name,
const char* const kPlaceholderNames[] = {QUARLO_PENDING_GROUPS(QUARLO_PLACEHOLDER_NAME) nullptr};
#undef QUARLO_PLACEHOLDER_NAME
// The closing nullptr is not counted: three names make four entries and a count of 3.
const int kPlaceholderCount = sizeof(kPlaceholderNames) / sizeof(kPlaceholderNames[0]) - 1;
}  // namespace quarlo
