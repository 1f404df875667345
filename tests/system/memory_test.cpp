// The allocator and the leak report of debug mode.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "quarlo/exports_decl.h"
#include "support/support.h"

namespace quarlo::test {
namespace {

// The address is formatted as "16#" and 16 zero-padded uppercase hex digits, as the report writes
// it; for example, 0x1A0 gives "16#00000000000001A0".
std::string Addr(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "16#%016" PRIX64, reinterpret_cast<uint64_t>(p));
  return buf;
}

// Each leaked block gets one line with this prefix, its address, ", tag" when it has a tag, and a
// closing "]".
const std::string kLeak = "Tavu: メモリリークを検出しました。[";

// The lines of the leak report, between its heading and the closing status lines.
std::string LeakLines(const std::string& log) {
  const std::string head = "Tavu: メモリリークをチェック中…。\r\n";
  size_t from = log.find(head);
  // A missing heading returns a marker string, so every comparison against expected lines fails
  // visibly instead of matching an empty report.
  if (from == std::string::npos) return "(no report)";
  from += head.size();
  // The report ends where the icon notice starts; if that notice is absent, to stays npos and
  // substr takes the rest of the log.
  size_t to = log.find("Tavu: アイコン", from);
  return log.substr(from, to - from);
}

// Only a tag equal to "skip" is left out, and the match is exact and case-sensitive, so "skipper"
// and "SKIP" are still listed; a null tag lists the address alone.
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
  // The report only lists blocks, so the test still frees them itself.
  for (void* p : {a, skip, plain, longer, upper}) FreeMem(p);
}

TEST(Memory, FreeingTheNewestBlockKeepsTheListInOrder) {
  Runtime rt;
  void* a = AllocMem(8, u"a");
  void* b = AllocMem(8, u"b");
  FreeMem(b);
  void* c = AllocMem(8, u"c");
  void* d = AllocMem(8, u"d");
  // After the newest block and then a middle block are removed, the survivors a and d still come
  // out oldest first.
  FreeMem(c);  // from the middle
  // A null pointer is accepted and leaves the list unchanged.
  FreeMem(nullptr);
  rt.Free();
  EXPECT_EQ(LeakLines(ReadFile(rt / "Dbg.txt")),
            kLeak + Addr(a) + ", a]\r\n" + kLeak + Addr(d) + ", d]\r\n");
  FreeMem(a);
  FreeMem(d);
}

TEST(Memory, AnyThreadMayAllocateWhileTheListIsKept) {
  Runtime rt;
  // Each thread frees every pair it makes and keeps 3 blocks, so exactly 4 × 3 = 12 leak lines are
  // expected.
  constexpr int kThreads = 4, kRounds = 20000, kKept = 3;
  std::vector<std::vector<void*>> kept(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&kept, t] {
      for (int i = 0; i < kRounds; ++i) {
        void* a = AllocMem(24, u"worker");
        void* b = AllocMem(8, nullptr);
        FreeMem(a);
        FreeMem(b);
      }
      for (int k = 0; k < kKept; ++k) kept[t].push_back(AllocMem(8, u"kept"));
    });
  }
  for (std::thread& th : threads) th.join();
  rt.Free();
  // Exactly the blocks still held are reported, each once.
  const std::string lines = LeakLines(ReadFile(rt / "Dbg.txt"));
  size_t reported = 0;
  // Searching from at + 1 finds each prefix once and counts it without overlap.
  for (size_t at = lines.find(kLeak); at != std::string::npos; at = lines.find(kLeak, at + 1)) {
    ++reported;
  }
  EXPECT_EQ(reported, static_cast<size_t>(kThreads * kKept));
  for (const auto& blocks : kept) {
    for (void* p : blocks) {
      EXPECT_NE(lines.find(Addr(p) + ", kept]"), std::string::npos);
      FreeMem(p);
    }
  }
}

TEST(Memory, LongTagsAreCutTo63Units) {
  Runtime rt;
  const std::u16string tag(70, u'x');
  void* p = AllocMem(1, tag.c_str());
  rt.Free();
  // The 70-unit tag is cut to its first 63 units in the report.
  EXPECT_EQ(LeakLines(ReadFile(rt / "Dbg.txt")),
            kLeak + Addr(p) + ", " + std::string(63, 'x') + "]\r\n");
  FreeMem(p);
}

// A list that outlived its runtime would be the next debug runtime's, and its blocks would
// show in that runtime's report.
TEST(Memory, NoListInReleaseModeOrAfterTheReport) {
  // The release-mode block is never listed, and neither is the block made after the report; the
  // third runtime's report must therefore be empty even though both blocks are still live.
  void* inRelease = nullptr;
  {
    Runtime::Options o;
    o.release = true;
    Runtime rt(o);
    inRelease = AllocMem(16, u"in release");
  }
  void* late = nullptr;
  {
    Runtime rt;
    void* listed = AllocMem(16, u"listed");
    rt.Free();
    EXPECT_EQ(LeakLines(ReadFile(rt / "Dbg.txt")), kLeak + Addr(listed) + ", listed]\r\n");
    FreeMem(listed);
    late = AllocMem(16, u"late");  // plain allocation from here on
  }
  Runtime rt;
  rt.Free();
  EXPECT_EQ(LeakLines(ReadFile(rt / "Dbg.txt")), "");
  FreeMem(late);
  FreeMem(inRelease);
}

TEST(Memory, ZeroBytesIsAValidBlockOfItsOwn) {
  // Two zero-byte requests return distinct non-null blocks that must each be freed.
  void* a = AllocMem(0, nullptr);
  void* b = AllocMem(0, nullptr);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a, b);
  FreeMem(a);
  FreeMem(b);
}

TEST(Memory, ExhaustedHeapRaisesLimit) {
  // A request this large cannot be met, and the allocator raises Limit instead of returning null.
  EXPECT_RAISES(ErrCode::Limit, AllocMem(UINT64_MAX - 64, nullptr));
}

}  // namespace
}  // namespace quarlo::test
