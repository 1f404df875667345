// Exports called outside the span from Init to Free: those that need the started runtime
// raise 9999; the others go on working.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "quarlo/exports_decl.h"
#include "support/support.h"

namespace quarlo::test {
namespace {

// Arguments that no guarded export may look at: a string and an array of the test's own,
// somewhere to write a double, null objects and zeros.
struct Args {
  TestStr str{u"Res.bin"};
  TestArray bytes = TestArray::Bytes("ab");
  double value = 0.0;

  template <typename T>
  T Get() {
    if constexpr (std::is_same_v<T, Str*>) return str.get();
    else if constexpr (std::is_same_v<T, Array*>) return bytes.get();
    else if constexpr (std::is_same_v<T, double*>) return &value;
    else if constexpr (std::is_same_v<T, const char16_t*>) return u"tag";
    else if constexpr (std::is_pointer_v<T>) return nullptr;
    else return T{};
  }
};

template <typename Sig>
struct Caller;
template <typename R, typename... A>
struct Caller<R(A...)> {
  static void Call(R (*f)(A...), Args& args) { f(args.Get<A>()...); }
};

struct Export {
  std::string name;
  void (*call)(Args&);
};

const std::vector<Export>& AllExports() {
#define QUARLO_EXPORT_ENTRY(name, ret, params) \
  {#name, [](Args& a) { Caller<ret params>::Call(&::name, a); }},
  static const std::vector<Export> all = {QUARLO_EXPORTS(QUARLO_EXPORT_ENTRY)};
#undef QUARLO_EXPORT_ENTRY
  return all;
}

// The exports of the window and the frame, the runtime's generator, the debug log, the pack,
// the save data, and every export from Flip to SetPadKey and from PlayBGM to StopBGMFade.
std::set<std::string> NeedTheRuntime() {
  std::set<std::string> names = {"Exit",           "Act",         "Rnd",     "RndF",
                                 "DbgLog",         "ReadPackAll", "RndOrder", "Shuffle",
                                 "LoadPackStream", "SaveSaveData", "LoadSaveData"};
  bool inRun = false;
  for (const Export& e : AllExports()) {
    if (e.name == "Flip" || e.name == "PlayBGM") inRun = true;
    if (inRun) names.insert(e.name);
    if (e.name == "SetPadKey" || e.name == "StopBGMFade") inRun = false;
  }
  return names;
}

void ExpectEachRaises9999() {
  const std::set<std::string> guarded = NeedTheRuntime();
  ASSERT_EQ(AllExports().size(), 123u);
  ASSERT_EQ(guarded.size(), 66u);
  for (const Export& e : AllExports()) {
    if (!guarded.count(e.name)) continue;
    SCOPED_TRACE(e.name);
    Args args;
    auto raised = Catch([&] { e.call(args); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->code, ErrCode::Internal);
    EXPECT_EQ(raised->text, std::nullopt);
  }
}

// What needs no started runtime keeps working outside it.
void ExpectTheRestWorks() {
  EXPECT_EQ(Sqrt(16.0), 4.0);
  EXPECT_EQ(CmpStr(TestStr(u"a"), TestStr(u"b")), -1);
  RndGen* gen = MakeRndSeed(nullptr, 7);
  const int64_t drawn = GetRnd(gen, 1, 6);
  EXPECT_TRUE(drawn >= 1 && drawn <= 6);
  FreeMem(gen);
  FreeMem(AllocMem(16, u"block"));
  EXPECT_GT(GetSysTime(), 0);
  EXPECT_EQ(GetFPS(), 0.0);
  PlayMovie();
}

TEST(NotStarted, ExportsThatNeedTheRuntimeRaise9999BeforeInit) {
  ExpectEachRaises9999();
  ExpectTheRestWorks();
}

TEST(NotStarted, ExportsThatNeedTheRuntimeRaise9999AfterFree) {
  Runtime rt;
  rt.Free();
  ExpectEachRaises9999();
  ExpectTheRestWorks();
}

TEST(NotStarted, TheRuntimeStartsAfterMisusedCalls) {
  EXPECT_RAISES(ErrCode::Internal, Act());
  EXPECT_RAISES(ErrCode::Internal, Clear());
  Runtime rt;
  Clear();
  DrawRect(0, 0, 10, 10, 1, 1, 1, 1);
  Act();
  EXPECT_GE(Rnd(1, 3), 1);
}

}  // namespace
}  // namespace quarlo::test
