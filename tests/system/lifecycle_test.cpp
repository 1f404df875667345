// Start-up, shut-down and the debug log file of a whole run.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "misc/random.h"
#include "quarlo/exports_decl.h"
#include "system/runtime.h"
#include "support/support.h"

namespace quarlo::test {
namespace {

// The log is expected to begin with these three bytes, the UTF-8 byte order mark, before its first
// line.
const std::string kBom = "\xEF\xBB\xBF";

// Every log line ends in a carriage return and line feed, so expected text is built with this
// helper and not with a bare "\n".
std::string Line(const std::string& text) { return text + "\r\n"; }

TEST(Lifecycle, DebugRunWritesLogFromStartToEnd) {
  std::string log;
  {
    Runtime rt;
    rt.Free();
    // The path is built from rt, so the file is read inside the block while rt still exists.
    log = ReadFile(rt / "Dbg.txt");
  }
  // The expected order is the start line, the leak check heading, the icon notice, the normal end
  // and the closing OK, with no leak lines because nothing was left allocated.
  EXPECT_EQ(log, kBom + Line("Tavu: 起動しました。") + Line("Tavu: メモリリークをチェック中…。") +
                     Line("Tavu: アイコンが設定されていません。") + Line("Tavu: 正常終了しました。") +
                     Line("Tavu: OK."));
}

TEST(Lifecycle, TitleLengths) {
  struct Case {
    const char* name;
    std::optional<std::u16string> title;
    bool accepted;
  };
  // The limit is 64 UTF-16 units: 64 passes, 65 fails, an empty title passes, and an absent title
  // fails.
  const Case cases[] = {
      {"empty", u"", true},
      {"64 units", std::u16string(64, u'a'), true},
      {"65 units", std::u16string(65, u'a'), false},
      {"none", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime::Options o;
    o.title = c.title;
    // With init off, the constructor does not start the runtime, so Init can be called here under
    // Catch to see what it raises.
    o.init = false;
    Runtime rt(o);
    auto raised = Catch([&] { rt.Init(); });
    if (c.accepted) {
      EXPECT_FALSE(raised);
    } else {
      ASSERT_TRUE(raised);
      EXPECT_EQ(raised->code, ErrCode::InitFail);
      // Both rejected cases, the 65-unit title and no title at all, expect this same message text.
      EXPECT_EQ(raised->text, u"タイトル名が短すぎます。");
    }
  }
}

TEST(Lifecycle, FreeAfterAFailedStartClosesTheLogAndShowsIt) {
  Runtime::Options o;
  o.title = std::nullopt;
  o.init = false;
  Runtime rt(o);
  // ViewerRequests is shared across runtimes, so it is emptied first and only this test's requests
  // are compared.
  Runtime::ViewerRequests().clear();
  EXPECT_RAISES(ErrCode::InitFail, rt.Init());
  // A failed Init leaves no main window.
  EXPECT_EQ(MainWindow(), 0u);
  rt.Free();
  // No allocation list was made yet, so there is no leak report.
  EXPECT_EQ(ReadFile(rt / "Dbg.txt"), kBom + Line("Tavu: 起動しました。") +
                                          Line("Tavu: アイコンが設定されていません。") +
                                          Line("Tavu: 正常終了しました。") + Line("Tavu: OK."));
  // Free hands exactly one file to the viewer, the log of this run.
  EXPECT_EQ(Runtime::ViewerRequests(), std::vector<std::string>{rt / "Dbg.txt"});
}

TEST(Lifecycle, FreeWithoutInitDoesNothingVisible) {
  Runtime::Options o;
  o.init = false;
  Runtime rt(o);
  Runtime::ViewerRequests().clear();
  rt.Free();
  // Without Init, Free creates no log file and asks the viewer for nothing.
  EXPECT_FALSE(std::filesystem::exists(rt / "Dbg.txt"));
  EXPECT_TRUE(Runtime::ViewerRequests().empty());
}

TEST(Lifecycle, DebugReportNamesTheDefaultTitleAndAMissingIcon) {
  // Only the address of this set is passed, as a non-null icon.
  static const IconSet kIcon{0, nullptr};
  struct Case {
    std::u16string title;
    const void* icon;
    bool noTitle, noIcon;
  };
  // The first title makes the report name the title as unset; one extra character is enough to
  // clear that line, and a non-null icon clears the icon line.
  const Case cases[] = {
      {u"Nel.Ro Tavu [Dbg]", nullptr, true, true},
      {u"Nel.Ro Tavu [Dbg]x", &kIcon, false, false},
  };
  for (const Case& c : cases) {
    Runtime::Options o;
    o.title = c.title;
    o.icon = c.icon;
    Runtime rt(o);
    rt.Free();
    const std::string log = ReadFile(rt / "Dbg.txt");
    EXPECT_EQ(log.find("タイトル名が設定されていません。") != std::string::npos, c.noTitle);
    EXPECT_EQ(log.find("アイコンが設定されていません。") != std::string::npos, c.noIcon);
  }
}

TEST(Lifecycle, ReleaseModeWritesNoLog) {
  Runtime::Options o;
  o.release = true;
  Runtime rt(o);
  // A frame is run in release mode before Free, and still no log file may appear.
  Act();
  rt.Free();
  EXPECT_FALSE(std::filesystem::exists(rt / "Dbg.txt"));
}

TEST(Lifecycle, StartingTwiceIsRefused) {
  Runtime rt;
  // The default Runtime has already started, so a second Init is refused with Internal.
  EXPECT_RAISES(ErrCode::Internal, rt.Init());
}

TEST(Lifecycle, WorkingDirectoryIsTheProgramFolder) {
  Runtime rt;
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(rt.dir()));
}

TEST(Lifecycle, FreeRefusesAReferencedGeneratorBeforeReleasingAnything) {
  Runtime rt;
  ASSERT_NE(SysRnd(), nullptr);
  // With the system generator's count at 1, Free must raise before releasing anything, which the
  // still-open main window shows; after the count is reset to 0, Free completes and clears the
  // generator.
  SysRnd()->header.count = 1;
  EXPECT_RAISES(ErrCode::Internal, rt.Free());
  EXPECT_NE(MainWindow(), 0u);
  SysRnd()->header.count = 0;
  rt.Free();
  EXPECT_EQ(SysRnd(), nullptr);
}

}  // namespace
}  // namespace quarlo::test
