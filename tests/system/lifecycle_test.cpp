// Start-up, shut-down and the debug log file of a whole run.
#include <gtest/gtest.h>

#include "quarlo/exports_decl.h"
#include "support/support.h"

namespace quarlo::test {
namespace {

const std::string kBom = "\xEF\xBB\xBF";

std::string Line(const std::string& text) { return text + "\r\n"; }

TEST(Lifecycle, DebugRunWritesLogFromStartToEnd) {
  std::string log;
  {
    Runtime rt;
    rt.Free();
    log = ReadFile(rt / "Dbg.txt");
  }
  EXPECT_EQ(log, kBom + Line("Tavu: 起動しました。") + Line("Tavu: メモリリークをチェック中…。") +
                     Line("Tavu: アイコンが設定されていません。") + Line("Tavu: 正常終了しました。") +
                     Line("Tavu: OK."));
}

}  // namespace
}  // namespace quarlo::test
