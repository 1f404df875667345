// The allocator and the leak report of debug mode.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "quarlo/exports_decl.h"
#include "support/support.h"
#include "system/memory.h"

namespace quarlo::test {
namespace {

std::string Addr(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "16#%016" PRIX64, reinterpret_cast<uint64_t>(p));
  return buf;
}

const std::string kLeak = "Tavu: メモリリークを検出しました。[";

// The lines of the leak report, between its heading and the closing status lines.
std::string LeakLines(const std::string& log) {
  const std::string head = "Tavu: メモリリークをチェック中…。\r\n";
  size_t from = log.find(head);
  if (from == std::string::npos) return "(no report)";
  from += head.size();
  size_t to = log.find("Tavu: アイコン", from);
  return log.substr(from, to - from);
}

TEST(Memory, LeakReportListsUnfreedBlocksOldestFirstButSkip) {
  Runtime rt;
  void* a = AllocMem(16, u"Draw@LoadTex");
  void* skip = AllocMem(16, u"skip");
  void* plain = AllocMem(16, nullptr);
  void* longer = AllocMem(16, u"skipper");
  void* upper = AllocMem(16, u"SKIP");
  rt.Free();
  EXPECT_EQ(LeakLines(ReadFile(rt / "Dbg.txt")),
            kLeak + Addr(a) + ", Draw@LoadTex]\r\n" + kLeak + Addr(plain) + "]\r\n" + kLeak +
                Addr(longer) + ", skipper]\r\n" + kLeak + Addr(upper) + ", SKIP]\r\n");
  for (void* p : {a, skip, plain, longer, upper}) FreeMem(p);
}

TEST(Memory, FreeingTheNewestBlockKeepsTheListInOrder) {
  Runtime rt;
  void* a = AllocMem(8, u"a");
  void* b = AllocMem(8, u"b");
  FreeMem(b);
  void* c = AllocMem(8, u"c");
  void* d = AllocMem(8, u"d");
  FreeMem(c);  // from the middle
  FreeMem(nullptr);
  rt.Free();
  EXPECT_EQ(LeakLines(ReadFile(rt / "Dbg.txt")),
            kLeak + Addr(a) + ", a]\r\n" + kLeak + Addr(d) + ", d]\r\n");
  FreeMem(a);
  FreeMem(d);
}

TEST(Memory, LongTagsAreCutTo63Units) {
  Runtime rt;
  const std::u16string tag(70, u'x');
  void* p = AllocMem(1, tag.c_str());
  rt.Free();
  EXPECT_EQ(LeakLines(ReadFile(rt / "Dbg.txt")),
            kLeak + Addr(p) + ", " + std::string(63, 'x') + "]\r\n");
  FreeMem(p);
}

TEST(Memory, NoListInReleaseModeOrAfterTheReport) {
  {
    Runtime::Options o;
    o.release = true;
    Runtime rt(o);
    EXPECT_FALSE(AllocListActive());
    FreeMem(AllocMem(16, u"x"));
  }
  Runtime rt;
  EXPECT_TRUE(AllocListActive());
  rt.Free();
  EXPECT_FALSE(AllocListActive());
  void* p = AllocMem(16, u"late");  // plain allocation from here on
  FreeMem(p);
}

TEST(Memory, ZeroBytesIsAValidBlockOfItsOwn) {
  void* a = AllocMem(0, nullptr);
  void* b = AllocMem(0, nullptr);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a, b);
  FreeMem(a);
  FreeMem(b);
}

TEST(Memory, ExhaustedHeapRaisesLimit) {
  EXPECT_RAISES(ErrCode::Limit, AllocMem(UINT64_MAX - 64, nullptr));
}

}  // namespace
}  // namespace quarlo::test
