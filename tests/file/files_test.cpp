// Whole resources and whole plain files, in both modes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <functional>
#include <set>

#include "fixture.h"

namespace quarlo::test {
namespace {

// The cases show a name that begins with "Tavu/" being looked up under Data/ and any other name
// under Res/. So "title.lmtex" returns the Res/ copy, and the Data/ file holding "wrong folder" is
// never reached.
TEST(ReadPackAll, DebugModeReadsLooseFilesByTheirFolderRule) {
  Runtime rt;
  std::filesystem::create_directories(rt / "Data/Tavu");
  std::filesystem::create_directories(rt / "Res/sub");
  WriteFile(rt / "Data/Tavu/0001.lmd", "effect one");
  WriteFile(rt / "Res/title.lmtex", "title");
  // A file named just "Tavu", with no slash, is looked for under Res/, because only the "Tavu/"
  // prefix selects Data/.
  WriteFile(rt / "Res/Tavu", "four units");
  WriteFile(rt / "Res/sub/日本.bin", "nested");
  WriteFile(rt / "Res/empty", "");
  WriteFile(rt / "Data/title.lmtex", "wrong folder");
  std::filesystem::create_directories(rt / "Res/folder");

  // Each case pairs a name with the bytes expected, or with nullopt where ReadPackAll must return
  // null. A folder under a resource's name counts as missing, and an empty file comes back as an
  // empty array, not as null.
  const std::vector<std::pair<std::u16string, std::optional<std::string>>> cases = {
      {u"Tavu/0001.lmd", "effect one"},
      {u"title.lmtex", "title"},
      {u"Tavu", "four units"},
      {u"sub/日本.bin", "nested"},
      {u"empty", ""},
      {u"tavu/0001.lmd", std::nullopt},  // "Tavu/" is matched exactly: looked for under Res/
      {u"missing.lmtex", std::nullopt},
      {u"folder", std::nullopt},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(ToUtf8(name));
    TestStr s(name);
    // Take frees the returned array and maps null to nullopt, so one comparison covers both found
    // and missing names.
    EXPECT_EQ(Take(ReadPackAll(s)), bytes);
  }
}

// In release mode the loose Res/loose.lmtex exists on disk yet is not found: only names stored in
// Data/Res.lmd are.
TEST(ReadPackAll, ReleaseModeReadsOnlyThePack) {
  ResourceRuntime r(true, {{u"title.lmtex", "packed"}});
  WriteFile(r / "Res/loose.lmtex", "loose");
  TestStr packed(u"title.lmtex"), loose(u"loose.lmtex");
  EXPECT_EQ(Take(ReadPackAll(packed)), "packed");
  EXPECT_EQ(ReadPackAll(loose), nullptr);
}

// Plain paths are taken from the runtime folder in both modes, with no Data/ or Res/ prefix, so
// "saved.bin" lands at the folder's root.
TEST(PlainFiles, ReadAndWriteWholeFilesInEitherMode) {
  for (bool release : {false, true}) {
    SCOPED_TRACE(release ? "release" : "debug");
    ResourceRuntime r(release, {});
    TestStr rel(u"saved.bin");
    // The explicit length keeps the leading NUL and the final 0xFF byte; built from the bare
    // literal, the string would stop at its first byte.
    std::string bytes("\0\x01\x02 plain \xFF", 11);
    TestArray data = TestArray::Bytes(bytes);
    WriteFileAll(rel, data);
    EXPECT_EQ(ReadFile(r / "saved.bin"), bytes);
    EXPECT_EQ(Take(ReadFileAll(rel)), bytes);

    // Writing empties what was there.
    TestArray shorter = TestArray::Bytes("ab");
    // Two bytes written over eleven must leave exactly two, so an earlier, longer content never
    // shows through.
    WriteFileAll(rel, shorter);
    EXPECT_EQ(Take(ReadFileAll(rel)), "ab");

    // Absolute and non-ASCII paths are opened as they are.
    std::filesystem::create_directory(r / "日本");
    TestStr absolute(pack::FromUtf8(r / "日本/abs.bin"));
    WriteFileAll(absolute, data);
    EXPECT_EQ(ReadFile(r / "日本/abs.bin"), bytes);
    EXPECT_EQ(Take(ReadFileAll(absolute)), bytes);
  }
}

// Reads of a missing file, a folder or an empty path return null, while an existing empty file
// gives an empty array. The same kinds of path raise BadArg on a write.
TEST(PlainFiles, WhatCannotBeOpened) {
  Runtime rt;
  std::filesystem::create_directory(rt / "folder");
  WriteFile(rt / "empty.bin", "");
  for (std::u16string path : {u"missing.bin", u"folder", u""}) {
    SCOPED_TRACE(ToUtf8(path));
    TestStr s(path);
    EXPECT_EQ(ReadFileAll(s), nullptr);
  }
  TestStr empty(u"empty.bin");
  EXPECT_EQ(Take(ReadFileAll(empty)), "");

  TestArray data = TestArray::Bytes("x");
  for (std::u16string path : {u"no/such/folder.bin", u"folder", u""}) {
    SCOPED_TRACE(ToUtf8(path));
    TestStr s(path);
    EXPECT_RAISES(ErrCode::BadArg, WriteFileAll(s, data));
  }
}

TEST(PlainFiles, PathsEndAtTheirFirstNul) {
  Runtime rt;
  WriteFile(rt / "a.bin", "A");
  // The length of 10 keeps the NUL and "junk" inside the u16string. The read still opens "a.bin",
  // which shows the path is cut at its first NUL.
  TestStr path(std::u16string(u"a.bin\0junk", 10));
  EXPECT_EQ(Take(ReadFileAll(path)), "A");
}

// Every export tried here raises BadArg with no text when given a null argument, whichever of its
// arguments is the null one.
TEST(PlainFiles, NullArgumentsRaise1000WithoutText) {
  Runtime rt;
  TestStr path(u"x.bin");
  TestArray data = TestArray::Bytes("x");
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"ReadPackAll", [] { ReadPackAll(nullptr); }},
      {"ReadFileAll", [] { ReadFileAll(nullptr); }},
      {"WriteFileAll path", [&] { WriteFileAll(nullptr, data); }},
      {"WriteFileAll bytes", [&] { WriteFileAll(path, nullptr); }},
      {"LoadPackStream", [] { LoadPackStream(nullptr, nullptr); }},
      {"LoadFileStream", [] { LoadFileStream(nullptr, nullptr, StreamMode::Write); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    auto raised = Catch(call);
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->code, ErrCode::BadArg);
    EXPECT_EQ(raised->text, std::nullopt);
  }
  // The write given null bytes must not have created its target file.
  EXPECT_FALSE(std::filesystem::exists(rt / "x.bin"));
}

// The names directly inside dir, held in a sorted set so that comparisons ignore listing order.
std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

TEST(PlainFiles, ShortWriteRaises3005AndKeepsTheOldFile) {
  for (bool release : {false, true}) {
    SCOPED_TRACE(release ? "release" : "debug");
    ResourceRuntime r(release, {});
    std::filesystem::create_directory(r / "out");
    TestStr path(u"out/keep.bin");
    TestArray old = TestArray::Bytes("old");
    WriteFileAll(path, old);
    TestArray big = TestArray::Bytes(std::string(5000, 'n'));
    std::optional<Raised> raised;
    {
      // The limit object lives only inside this block, so the reads and the listing that follow
      // run without it.
      ScopedFileSizeLimit limit(1000);
      raised = Catch([&] { WriteFileAll(path, big); });
    }
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->code, ErrCode::NoFile);
    // Texts are for debug mode only.
    EXPECT_EQ(raised->text, release ? std::nullopt : std::optional<std::u16string>(u"out/keep.bin"));
    EXPECT_EQ(ReadFile(r / "out/keep.bin"), "old");
    // Only keep.bin remains, so the failed write left no temporary file behind in out/.
    EXPECT_EQ(Entries(r / "out"), std::set<std::string>{"keep.bin"});
  }
}

TEST(PlainFiles, AWholeWriteRemovesWhatInterruptedWritesOfTheFileLeft) {
  // A process that has ended: its temporary files can only be leftovers.
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  // The parent's pid stands for a writer that is surely still running while this test runs.
  const std::string gone = std::to_string(dead), alive = std::to_string(getppid());

  Runtime rt;
  const std::set<std::string> removed = {"keep.bin." + gone + "-1.tmp",
                                         "keep.bin." + gone + "-17.tmp"};
  // Each kept name breaks exactly one part of the pattern: a live pid, this process's own pid,
  // another file's name, ".old" before the pid, no "-number", a non-digit number, an empty pid, or
  // a suffix after ".tmp".
  const std::set<std::string> kept = {
      "keep.bin." + alive + "-1.tmp",                       // a writer still running
      "keep.bin." + std::to_string(getpid()) + "-90.tmp",  // this process
      "other.bin." + gone + "-1.tmp",                       // another file's
      "keep.bin.old." + gone + "-1.tmp",
      "keep.bin." + gone + ".tmp",
      "keep.bin." + gone + "-x.tmp",
      "keep.bin.-1.tmp",
      "keep.bin." + gone + "-1.tmp.bak",
  };
  for (const auto& names : {removed, kept}) {
    for (const std::string& name : names) WriteFile(rt / name, "left");
  }
  TestStr path(u"keep.bin");
  TestArray data = TestArray::Bytes("data");
  WriteFileAll(path, data);
  EXPECT_EQ(ReadFile(rt / "keep.bin"), "data");
  for (const std::string& name : removed) EXPECT_FALSE(std::filesystem::exists(rt / name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(rt / name)) << name;
}

// Replacing an existing file keeps its 0640 mode. A new file instead follows the umask, coming out
// as 0644 under a mask of 022.
TEST(PlainFiles, ReplacingKeepsPermissionsAndNewFilesFollowTheUmask) {
  Runtime rt;
  TestStr path(u"kept.bin"), fresh(u"fresh.bin");
  TestArray data = TestArray::Bytes("data");
  WriteFile(rt / "kept.bin", "old");
  chmod((rt / "kept.bin").c_str(), 0640);
  WriteFileAll(path, data);
  struct stat st {};
  ASSERT_EQ(stat((rt / "kept.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile(rt / "kept.bin"), "data");

  // umask returns the previous mask, which is restored at once so that later tests are not
  // affected.
  const mode_t mask = umask(022);
  WriteFileAll(fresh, data);
  umask(mask);
  ASSERT_EQ(stat((rt / "fresh.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A FIFO and a symlink are written through, not replaced: the FIFO stays a FIFO, and the link
// still points at its target, which receives the new bytes.
TEST(PlainFiles, PipesAndLinksAreWrittenInPlace) {
  Runtime rt;
  TestArray data = TestArray::Bytes("through");
  ASSERT_EQ(mkfifo((rt / "pipe").c_str(), 0600), 0);
  // O_NONBLOCK lets the read end open without waiting for a writer, so the write that follows
  // finds a reader already there.
  int reader = open((rt / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  TestStr pipe(u"pipe");
  WriteFileAll(pipe, data);
  char got[16] = {};
  // Seven is the length of "through". Since got is zero-filled and larger than that,
  // std::string(got) stops at the end of the data.
  EXPECT_EQ(read(reader, got, sizeof got), 7);
  EXPECT_EQ(std::string(got), "through");
  close(reader);
  struct stat st {};
  // lstat examines the path itself rather than whatever it might point to.
  ASSERT_EQ(lstat((rt / "pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  WriteFile(rt / "target.bin", "old");
  std::filesystem::create_symlink("target.bin", rt / "link.bin");
  TestStr link(u"link.bin");
  WriteFileAll(link, data);
  EXPECT_TRUE(std::filesystem::is_symlink(rt / "link.bin"));
  EXPECT_EQ(ReadFile(rt / "target.bin"), "through");
}

}  // namespace
}  // namespace quarlo::test
