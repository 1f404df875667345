// Raising errors, the built-in stubs of library objects, dropping held objects and the
// program's debug log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "misc/random.h"
#include "quarlo/exports_decl.h"
#include "support/support.h"
#include "system/runtime.h"
#include "system/state.h"

namespace quarlo::test {
namespace {

// An error cell of zero stays zero; any nonzero value, 77 here, is replaced by the raised code.
TEST(Errors, ErrorCellTakesTheCodeOnlyWhenAlreadySet) {
  Runtime rt;
  rt.errCell = 0;
  EXPECT_RAISES(ErrCode::NoFile, ThrowErr(ErrCode::NoFile, u"x"));
  EXPECT_EQ(rt.errCell, 0);
  rt.errCell = 77;
  EXPECT_RAISES(ErrCode::NoFile, ThrowErr(ErrCode::NoFile, u"x"));
  EXPECT_EQ(rt.errCell, ErrCode::NoFile);
}

// Each code must arrive without text, even when a file name was given.
TEST(Errors, ReleaseModeDropsEveryText) {
  Runtime::Options o;
  o.release = true;
  Runtime rt(o);
  for (int64_t code : {ErrCode::NoFile, ErrCode::InitFail, ErrCode::Unsupported}) {
    auto raised = Catch([&] { ThrowErr(code, u"Data/Res.lmd"); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->code, code);
    EXPECT_FALSE(raised->text.has_value());
  }
}

// Caught directly rather than through Catch, so the test can look at the string's header before
// freeing it; 12 is the length of "Data/Res.lmd", and the unit at index 12 is its terminator.
TEST(Errors, DebugModeTextIsANewStringOfCountZero) {
  Runtime rt;
  try {
    ThrowErr(ErrCode::NoFile, u"Data/Res.lmd");
  } catch (const Error& e) {
    ASSERT_NE(e.text, nullptr);
    EXPECT_EQ(e.text->count, 0);
    EXPECT_EQ(e.text->len, 12);
    EXPECT_EQ(Units(e.text), u"Data/Res.lmd");
    EXPECT_EQ(StrUnits(e.text)[12], 0);
    EXPECT_NE(e.where, 0u);
    FreeMem(e.text);
    return;
  }
  FAIL() << "nothing raised";
}

// Each header slot of the generator raises Unsupported with its own name as text; ReleaseHeld then
// frees the generator.
TEST(Errors, StubsOfLibraryObjectsRaiseWithTheirNames) {
  Runtime rt;
  RndGen* gen = MakeRndSeed(nullptr, 1);
  ObjectHeader& h = gen->header;
  struct Case {
    const char16_t* name;
    std::function<void()> call;
  };
  const Case cases[] = {
      {u"Ctor", [&] { h.ctor(gen); }},     {u"Cmp", [&] { h.cmp(gen, gen); }},
      {u"Copy", [&] { h.copy(gen); }},     {u"ToBins", [&] { h.toBins(gen); }},
      {u"FromBins", [&] { h.fromBins(gen, nullptr); }},
  };
  for (const Case& c : cases) {
    auto raised = Catch(c.call);
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->code, ErrCode::Unsupported);
    EXPECT_EQ(raised->text, std::u16string(c.name));
  }
  ReleaseHeld(gen);
}

// A count of 1 marks the object as referenced: the release raises and leaves both the holder and
// the count as they were, and once the count is 0 the holder is set to null.
TEST(Errors, ReleaseHeldRefusesAReferencedObject) {
  Runtime rt;
  RndGen* gen = MakeRndSeed(nullptr, 1);
  RndGen* holder = gen;
  gen->header.count = 1;
  EXPECT_RAISES(ErrCode::Internal, ReleaseHeld(holder));
  EXPECT_EQ(holder, gen);
  EXPECT_EQ(gen->header.count, 1);
  gen->header.count = 0;
  ReleaseHeld(holder);
  EXPECT_EQ(holder, nullptr);
}

// Kind 1 without text raises only in debug mode, which writes the log; in release mode it does
// nothing.
TEST(Errors, StatusKindWithoutTextRaisesOnlyWhereItWouldWrite) {
  {
    Runtime rt;
    EXPECT_RAISES(ErrCode::Internal, WriteDbgStatus(1));
  }
  Runtime::Options o;
  o.release = true;
  Runtime rt(o);
  EXPECT_FALSE(Catch([] { WriteDbgStatus(1); }));
}

// A null text is logged as "null", and format marks are kept verbatim, both in the list box and in
// the CRLF-ended file.
TEST(DbgLog, NullTextIsWrittenAsNull) {
  Runtime rt;
  DbgLog(nullptr);
  TestStr hello(u"hello %s %n");
  DbgLog(hello);
  EXPECT_EQ(State().dbgWnd->listBox->Lines(), (std::deque<std::u16string>{u"null", u"hello %s %n"}));
  rt.Free();
  const std::string log = ReadFile(rt / "Dbg.txt");
  EXPECT_NE(log.find("\r\nnull\r\nhello %s %n\r\n"), std::string::npos) << log;
}

// The 501st line pushes "1" out of the list box, but the file keeps every line after the start-up
// line.
TEST(DbgLog, ListBoxKeepsTheLast500LinesAndTheFileAll) {
  Runtime rt;
  for (int i = 1; i <= 501; ++i) {
    std::string n = std::to_string(i);
    DbgLog(TestStr(std::u16string(n.begin(), n.end())));
  }
  const auto& lines = State().dbgWnd->listBox->Lines();
  ASSERT_EQ(lines.size(), 500u);
  EXPECT_EQ(lines.front(), u"2");
  EXPECT_EQ(lines.back(), u"501");
  const ListBox& box = *State().dbgWnd->listBox;
  EXPECT_EQ(box.TopIndex() + box.VisibleRows(), 500);  // scrolled to the bottom
  rt.Free();
  const std::string log = ReadFile(rt / "Dbg.txt");
  EXPECT_NE(log.find("起動しました。\r\n1\r\n2\r\n"), std::string::npos);
  EXPECT_NE(log.find("\r\n500\r\n501\r\n"), std::string::npos);
}

// Besides raising, release mode leaves no Dbg.txt behind once Free has run.
TEST(DbgLog, ReleaseModeRaisesAndAddsNothing) {
  Runtime::Options o;
  o.release = true;
  Runtime rt(o);
  EXPECT_RAISES(ErrCode::Internal, DbgLog(TestStr(u"x")));
  rt.Free();
  EXPECT_FALSE(std::filesystem::exists(rt / "Dbg.txt"));
}

}  // namespace
}  // namespace quarlo::test
