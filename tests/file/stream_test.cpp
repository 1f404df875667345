// Byte streams over pack entries and plain files: reads, writes, seek, tell and end.
#include <gtest/gtest.h>

#include <thread>

#include "fixture.h"

namespace quarlo::test {
namespace {

// A ten-byte entry whose bytes are their own offsets as digits, so the bytes a read returns show
// where it started.
const std::string kTen = "0123456789";
// 300 bytes, where offset i holds the low byte of i*7+3; neighbouring bytes always differ by 7
// modulo 256, so a read shifted by one offset compares unequal.
const std::string kLong = [] {
  std::string s;
  for (int i = 0; i < 300; ++i) s += static_cast<char>(i * 7 + 3);
  return s;
}();

// The small entries before and after the test data sit next to it, so a read that overran an
// entry's bounds would pick up their bytes.
std::vector<pack::Resource> Resources() {
  return {{u"before", "xyz"},
          {u"ten.bin", kTen},
          {u"long.bin", kLong},
          {u"Tavu/0009.lmd", "fx"},
          {u"after", "!"}};
}

// Opens an entry by name with no caller type; the returned StreamRef tests false when the name is
// not found.
StreamRef OpenPack(std::u16string_view name) {
  TestStr s(name);
  return StreamRef(LoadPackStream(nullptr, s));
}

// Resource streams behave the same over the pack (release) and over loose files (debug).
class ResourceStream : public testing::TestWithParam<bool> {
 protected:
  // true runs release mode, reading from the pack, and false runs debug mode, reading loose files,
  // as the instance names below show.
  ResourceRuntime r{GetParam(), Resources()};
};

TEST_P(ResourceStream, ReadsSeeksTellsAndEndsWithinItsEntry) {
  StreamRef s = OpenPack(u"ten.bin");
  ASSERT_TRUE(s);
  // Even in debug mode, where the bytes come from a loose file, a resource stream reports isPack 1
  // and mode 0.
  EXPECT_EQ(s->isPack, 1u);
  EXPECT_EQ(s->mode, 0);
  EXPECT_EQ(TellStream(s.get()), 0);
  EXPECT_FALSE(ChkEndStream(s.get()));

  EXPECT_EQ(Take(ReadStream(s.get(), 3)), "012");
  EXPECT_EQ(TellStream(s.get()), 3);
  // A zero-length read returns an empty array, not null, and leaves the position at 3; a negative
  // length is refused.
  EXPECT_EQ(Take(ReadStream(s.get(), 0)), "");
  EXPECT_EQ(TellStream(s.get()), 3);
  EXPECT_RAISES(ErrCode::BadArg, ReadStream(s.get(), -1));

  // Offsets from End count from the entry's own length: 0 gives 10, and -4 from Cur then gives 6,
  // which reads "6789".
  SeekStream(s.get(), 0, SeekOrigin::End);
  EXPECT_EQ(TellStream(s.get()), 10);
  EXPECT_TRUE(ChkEndStream(s.get()));
  SeekStream(s.get(), -4, SeekOrigin::Cur);
  EXPECT_EQ(Take(ReadStream(s.get(), 4)), "6789");
  SeekStream(s.get(), 2, SeekOrigin::Begin);
  EXPECT_EQ(Take(ReadStream(s.get(), 2)), "23");
  // 3 is none of the three origins.
  EXPECT_RAISES(ErrCode::BadArg, SeekStream(s.get(), 0, 3));

  // -2 from End is offset 8; the raw read asks for 16 but copies only the 2 bytes left, then 0 at
  // the end, whereas ReadStream returns all or nothing.
  SeekStream(s.get(), -2, SeekOrigin::End);
  char buf[16];
  EXPECT_EQ(ReadStreamRaw(s.get(), buf, 16), 2);
  EXPECT_EQ(std::string(buf, 2), "89");
  EXPECT_EQ(ReadStreamRaw(s.get(), buf, 16), 0);
  EXPECT_TRUE(ChkEndStream(s.get()));
}

TEST_P(ResourceStream, WritingToAResourceIsMisuse) {
  StreamRef s = OpenPack(u"Tavu/0009.lmd");
  ASSERT_TRUE(s);
  TestArray bytes = TestArray::Bytes("no");
  // The refused write leaves the position at 0, so the next read still starts at the entry's first
  // byte.
  EXPECT_RAISES(ErrCode::Internal, WriteStream(s.get(), bytes));
  EXPECT_EQ(Take(ReadStream(s.get(), 2)), "fx");
}

TEST_P(ResourceStream, AnyRangeReadsLikeTheSameRangeOfTheWhole) {
  StreamRef s = OpenPack(u"long.bin");
  ASSERT_TRUE(s);
  // Starts cover the first bytes, the middle and the last byte, with lengths of 1, 13 and the
  // rest; pairs such as 299+13 that run past 300 are skipped, while 300-start always fits.
  for (int64_t start : {0, 1, 2, 127, 255, 299}) {
    for (int64_t len : {int64_t{1}, int64_t{13}, 300 - start}) {
      if (start + len > 300) continue;
      SCOPED_TRACE(testing::Message() << start << "+" << len);
      SeekStream(s.get(), start, SeekOrigin::Begin);
      EXPECT_EQ(Take(ReadStream(s.get(), len)),
                kLong.substr(static_cast<size_t>(start), static_cast<size_t>(len)));
    }
  }
}

TEST_P(ResourceStream, MissingResourceGivesNoStream) {
  // Names match exactly: a change of letter case alone finds nothing, in either mode.
  EXPECT_FALSE(OpenPack(u"TEN.bin"));
  EXPECT_FALSE(OpenPack(u"none"));
}

INSTANTIATE_TEST_SUITE_P(BothModes, ResourceStream, testing::Bool(),
                         [](const auto& info) { return info.param ? "Release" : "Debug"; });

// Release mode only.
TEST(PackStream, RefusalsLeaveThePositionWhereItWas) {
  ResourceRuntime r(true, Resources());
  StreamRef s = OpenPack(u"ten.bin");
  ASSERT_TRUE(s);
  SeekStream(s.get(), 3, SeekOrigin::Begin);
  // With 7 bytes left, a read of 8 returns null and consumes nothing, unlike the file stream in
  // WriteThenReadBack, which moves to the end.
  EXPECT_EQ(ReadStream(s.get(), 8), nullptr);
  EXPECT_EQ(TellStream(s.get()), 3);
  // From position 3 in a 10-byte entry only targets 0 to 10 are valid: 1 from End is 11, -11 from
  // End is -1, 8 from Cur is 11, -4 from Cur is -1, and the INT64 extremes would overflow a plain
  // 3 + offset sum.
  const std::vector<std::pair<int64_t, int64_t>> outside = {
      {1, SeekOrigin::End},         {-11, SeekOrigin::End},      {-1, SeekOrigin::Begin},
      {11, SeekOrigin::Begin},      {8, SeekOrigin::Cur},        {-4, SeekOrigin::Cur},
      {INT64_MAX, SeekOrigin::Cur}, {INT64_MIN, SeekOrigin::Cur}};
  for (const auto& seek : outside) {
    SCOPED_TRACE(testing::Message() << seek.first << " from " << seek.second);
    EXPECT_RAISES(ErrCode::BadArg, SeekStream(s.get(), seek.first, seek.second));
    // Each refusal keeps the position at 3, which the final read of "3456789" confirms.
    EXPECT_EQ(TellStream(s.get()), 3);
  }
  EXPECT_EQ(Take(ReadStream(s.get(), 7)), "3456789");
}

TEST(PackStream, StreamsKeepTheirOwnPositions) {
  ResourceRuntime r(true, Resources());
  // Two streams on the same entry each start at 0 and move apart; a whole-entry read in between
  // must not shift either of them.
  StreamRef a = OpenPack(u"ten.bin"), b = OpenPack(u"ten.bin");
  EXPECT_EQ(Take(ReadStream(a.get(), 4)), "0123");
  EXPECT_EQ(Take(ReadStream(b.get(), 2)), "01");
  TestStr name(u"long.bin");
  EXPECT_EQ(Take(ReadPackAll(name)), kLong);
  EXPECT_EQ(Take(ReadStream(a.get(), 2)), "45");
}

TEST(PackStream, AThreadAndTheMainThreadReadThePackSideBySide) {
  ResourceRuntime r(true, Resources());
  StreamRef s = OpenPack(u"long.bin");
  // The worker reads its stream the way a sound decoder does while the main thread
  // keeps reading other entries; neither may see the other's bytes.
  int workerWrong = 0, mainWrong = 0;
  std::thread worker([&] {
    char buf[300];
    for (int round = 0; round < 2000; ++round) {
      // Offsets 0 to 199 plus 100 bytes stay inside the 300-byte entry, so every read should
      // return exactly 100 bytes.
      SeekStream(s.get(), round % 200, SeekOrigin::Begin);
      int64_t got = ReadStreamRaw(s.get(), buf, 100);
      if (got != 100 ||
          std::string(buf, 100) != kLong.substr(static_cast<size_t>(round % 200), 100))
        ++workerWrong;
    }
  });
  TestStr ten(u"ten.bin");
  for (int round = 0; round < 2000; ++round) {
    // The main thread's whole-entry reads of another entry interleave with the worker's seeks and
    // reads.
    if (Take(ReadPackAll(ten)) != kTen) ++mainWrong;
  }
  worker.join();
  EXPECT_EQ(workerWrong, 0);
  EXPECT_EQ(mainWrong, 0);
}

TEST(PackStream, CarriesTheCallersTypeAndReleasesItself) {
  const TypeInfo type{0};
  ResourceRuntime r(true, Resources());
  TestStr name(u"ten.bin");
  // The stream's header keeps the given type pointer and starts its count at 0, its dtor is
  // ReleaseStream, and copying it raises Unsupported.
  StreamRef s(LoadPackStream(&type, name));
  EXPECT_EQ(s->header.count, 0);
  EXPECT_EQ(s->header.type, &type);
  EXPECT_EQ(s->header.dtor, &ReleaseStream);
  EXPECT_RAISES(ErrCode::Unsupported, s->header.copy(s.get()));
}

// The pack closes with the runtime: a pack stream kept past Free raises 9999 when it is
// used, however it is read, and is released cleanly. A debug-mode one is a file of its own
// and keeps working.
TEST(PackStream, KeptPastFreeItRaises9999WhenUsedAndIsReleased) {
  for (const bool release : {true, false}) {
    SCOPED_TRACE(release ? "release" : "debug");
    ResourceRuntime r(release, Resources());
    StreamRef s = OpenPack(u"ten.bin");
    ASSERT_TRUE(s);
    EXPECT_EQ(Take(ReadStream(s.get(), 2)), "01");
    // Free closes the pack while s still holds its stream.
    r.rt().Free();
    if (release) {
      char buf[4];
      EXPECT_RAISES(ErrCode::Internal, ReadStream(s.get(), 2));
      EXPECT_RAISES(ErrCode::Internal, ReadStreamRaw(s.get(), buf, 2));
      EXPECT_RAISES(ErrCode::Internal, ReadStreamChar(s.get()));
      EXPECT_RAISES(ErrCode::Internal, SeekStream(s.get(), 0, SeekOrigin::Begin));
      EXPECT_RAISES(ErrCode::Internal, TellStream(s.get()));
      EXPECT_RAISES(ErrCode::Internal, ChkEndStream(s.get()));
    } else {
      // The debug stream carries on from offset 2.
      EXPECT_EQ(Take(ReadStream(s.get(), 3)), "234");
      EXPECT_EQ(TellStream(s.get()), 5);
    }
    // Releasing the stream after Free must work in both modes.
    s.reset();
  }
}

class FileStream : public testing::Test {
 protected:
  // Paths are UTF-8 here and converted to UTF-16 for LoadFileStream; they are relative to the
  // runtime's folder, where the tests read them back as rt / name.
  StreamRef Open(const std::string& path, int64_t mode) {
    TestStr s(pack::FromUtf8(path));
    return StreamRef(LoadFileStream(nullptr, s, mode));
  }
  Runtime rt;
};

TEST_F(FileStream, ShortWritesRaise3005WithThePath) {
  StreamRef w = Open("full.bin", StreamMode::Write);
  ASSERT_TRUE(w);
  TestArray first = TestArray::Bytes(std::string(600, 'a'));
  TestArray second = TestArray::Bytes(std::string(600, 'b'));
  TestStr text(u"more");
  std::optional<Raised> raised, textRaised;
  {
    // Under a 1000-byte cap the first 600 bytes fit, and the second 600 would reach 1200, so that
    // write and the text write after it both raise.
    ScopedFileSizeLimit limit(1000);
    WriteStream(w.get(), first);
    raised = Catch([&] { WriteStream(w.get(), second); });
    textRaised = Catch([&] { WriteStreamStr(w.get(), text); });
  }
  for (const auto& r : {raised, textRaised}) {
    ASSERT_TRUE(r);
    // The raised error carries the file's path as its text.
    EXPECT_EQ(r->code, ErrCode::NoFile);
    EXPECT_EQ(r->text, u"full.bin");
  }
  // A null array is refused as a bad argument.
  EXPECT_RAISES(ErrCode::BadArg, WriteStream(w.get(), nullptr));
}

TEST_F(FileStream, WriteThenReadBack) {
  {
    StreamRef w = Open("f.bin", StreamMode::Write);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->isPack, 0u);
    TestArray bytes = TestArray::Bytes("hello");
    WriteStream(w.get(), bytes);
    // After 5 bytes are written a write stream stands at 5 and reports its end; reading from it is
    // misuse.
    EXPECT_EQ(TellStream(w.get()), 5);
    EXPECT_TRUE(ChkEndStream(w.get()));
    EXPECT_RAISES(ErrCode::Internal, ReadStream(w.get(), 1));
  }
  // The stream is released at the closing brace, after which the file holds exactly the written
  // bytes.
  EXPECT_EQ(ReadFile(rt / "f.bin"), "hello");

  StreamRef s = Open("f.bin", StreamMode::Read);
  ASSERT_TRUE(s);
  TestArray bytes = TestArray::Bytes("no");
  EXPECT_RAISES(ErrCode::Internal, WriteStream(s.get(), bytes));
  EXPECT_FALSE(ChkEndStream(s.get()));
  EXPECT_EQ(TellStream(s.get()), 0);
  EXPECT_EQ(Take(ReadStream(s.get(), 2)), "he");
  // Asking for more than is left consumes the rest and gives nothing.
  EXPECT_EQ(ReadStream(s.get(), 9), nullptr);
  EXPECT_EQ(TellStream(s.get()), 5);
  EXPECT_TRUE(ChkEndStream(s.get()));
  // -4 from End on a 5-byte file gives offset 1, so the end flag clears and "ello" follows.
  SeekStream(s.get(), -4, SeekOrigin::End);
  EXPECT_FALSE(ChkEndStream(s.get()));
  EXPECT_EQ(TellStream(s.get()), 1);
  EXPECT_EQ(Take(ReadStream(s.get(), 4)), "ello");
}

TEST_F(FileStream, OtherModesAppend) {
  WriteFile(rt / "log.txt", "ab");
  {
    // Mode 7 is kept as given, and the stream writes after the existing "ab"; it cannot be read
    // and stands at its end.
    StreamRef s = Open("log.txt", 7);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->mode, 7);
    TestArray bytes = TestArray::Bytes("cd");
    WriteStream(s.get(), bytes);
    EXPECT_RAISES(ErrCode::Internal, ReadStream(s.get(), 1));
    EXPECT_TRUE(ChkEndStream(s.get()));
  }
  {
    // Append adds "e" after "abcd", giving "abcde".
    StreamRef s = Open("log.txt", StreamMode::Append);
    TestArray bytes = TestArray::Bytes("e");
    WriteStream(s.get(), bytes);
  }
  EXPECT_EQ(ReadFile(rt / "log.txt"), "abcde");
}

TEST_F(FileStream, EmptyFileIsAtItsEnd) {
  // An empty file stands at its end from the start: a zero read gives an empty array and a
  // one-byte read gives null.
  WriteFile(rt / "empty", "");
  StreamRef s = Open("empty", StreamMode::Read);
  ASSERT_TRUE(s);
  EXPECT_TRUE(ChkEndStream(s.get()));
  EXPECT_EQ(Take(ReadStream(s.get(), 0)), "");
  EXPECT_EQ(ReadStream(s.get(), 1), nullptr);
}

TEST_F(FileStream, PositionsAreSixtyFourBit) {
  WriteFile(rt / "small", "abc");
  StreamRef s = Open("small", StreamMode::Read);
  // A file stream accepts a position of 5 GiB in a 3-byte file; tell returns it in full, which
  // needs 64 bits, and the stream reports its end.
  SeekStream(s.get(), int64_t{5} << 30, SeekOrigin::Begin);
  EXPECT_EQ(TellStream(s.get()), int64_t{5} << 30);
  EXPECT_TRUE(ChkEndStream(s.get()));
  // Moving back by 5 GiB less 1 lands on offset 1, so the next two bytes are "bc".
  SeekStream(s.get(), -(int64_t{5} << 30) + 1, SeekOrigin::Cur);
  EXPECT_EQ(Take(ReadStream(s.get(), 2)), "bc");
  // A negative target and an origin of -1 are still refused.
  EXPECT_RAISES(ErrCode::BadArg, SeekStream(s.get(), -1, SeekOrigin::Begin));
  EXPECT_RAISES(ErrCode::BadArg, SeekStream(s.get(), 0, -1));
}

TEST_F(FileStream, WhatCannotBeOpenedGivesNoStream) {
  // A missing file, a folder and a path under missing folders each give no stream, whether for
  // reading, writing or appending.
  std::filesystem::create_directory(rt / "folder");
  EXPECT_FALSE(Open("missing", StreamMode::Read));
  EXPECT_FALSE(Open("folder", StreamMode::Read));
  EXPECT_FALSE(Open("folder", StreamMode::Write));
  EXPECT_FALSE(Open("no/such/file", StreamMode::Write));
  EXPECT_FALSE(Open("no/such/file", StreamMode::Append));
}

TEST(Streams, ReleasedStreamsLeaveNoBlockBehind) {
  std::string log;
  {
    // Debug mode, so the pack stream is a loose file, and that stream gets its own split
    // characters.
    ResourceRuntime r(false, Resources());
    {
      StreamRef a = OpenPack(u"ten.bin");
      TestStr path(u"out.bin"), chars(u";");
      StreamRef b(LoadFileStream(nullptr, path, StreamMode::Write));
      SetSplitChars(a.get(), chars);
    }
    // Free writes the debug log after both streams were released at the inner brace; the log must
    // not contain "16#".
    r.rt().Free();
    log = ReadFile(r / "Dbg.txt");
  }
  EXPECT_EQ(log.find("16#"), std::string::npos) << log;
}

}  // namespace
}  // namespace quarlo::test
