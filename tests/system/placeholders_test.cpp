// The exports the runtime does not provide yet: each raises 9999, and this list shrinks to
// nothing as the modules are built.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "quarlo/exports_decl.h"
#include "support/support.h"
#include "system/placeholders.h"

namespace quarlo::test {
namespace {

const std::set<std::string> kStillPlaceholders = {
    "LoadFont", "MakeFontTex",
    "LoadObj", "DrawObj", "MoveObjReset", "MoveObjScale", "MoveObjRotX", "MoveObjRotY",
    "MoveObjRotZ", "MoveObjTrans", "MoveObjSRT", "MoveObjTransLook", "MoveObjTransLookFix",
    "MoveObjTransLookCamera", "MoveObjTransLookCameraFix", "SetCamera", "SetProj", "SetAmbLight",
    "SetDirLight", "SetLight", "UnsetLight",
};

TEST(Placeholders, ListIsExactlyTheExportsNotYetBuilt) {
  std::set<std::string> listed(kPlaceholderNames, kPlaceholderNames + kPlaceholderCount);
  EXPECT_EQ(listed, kStillPlaceholders);
}

// Calls an export with zeroed arguments: a placeholder raises before it looks at them.
template <typename R, typename... A>
void CallWithZeros(R (*fn)(A...)) {
  std::apply(fn, std::tuple<A...>{});
}

TEST(Placeholders, EachRaisesInternalError) {
  Runtime rt;
#define QUARLO_CHECK_ONE(name, ret, params)                                         \
  if (kStillPlaceholders.count(#name)) {                                            \
    SCOPED_TRACE(#name);                                                            \
    EXPECT_RAISES(ErrCode::Internal, CallWithZeros(&::name));                       \
  }
  QUARLO_EXPORTS(QUARLO_CHECK_ONE)
#undef QUARLO_CHECK_ONE
}

}  // namespace
}  // namespace quarlo::test
