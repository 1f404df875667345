// Whole resources and whole plain files, in both modes.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.h"

namespace quarlo::test {
namespace {

TEST(ReadPackAll, DebugModeReadsLooseFilesByTheirFolderRule) {
  Runtime rt;
  std::filesystem::create_directories(rt / "Data/Tavu");
  std::filesystem::create_directories(rt / "Res/sub");
  WriteFile(rt / "Data/Tavu/0001.lmd", "effect one");
  WriteFile(rt / "Res/title.lmtex", "title");
  WriteFile(rt / "Res/Tavu", "four units");
  WriteFile(rt / "Res/sub/日本.bin", "nested");
  WriteFile(rt / "Res/empty", "");
  WriteFile(rt / "Data/title.lmtex", "wrong folder");
  std::filesystem::create_directories(rt / "Res/folder");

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
    EXPECT_EQ(Take(ReadPackAll(s)), bytes);
  }
}

TEST(ReadPackAll, ReleaseModeReadsOnlyThePack) {
  ResourceRuntime r(true, {{u"title.lmtex", "packed"}});
  WriteFile(r / "Res/loose.lmtex", "loose");
  TestStr packed(u"title.lmtex"), loose(u"loose.lmtex");
  EXPECT_EQ(Take(ReadPackAll(packed)), "packed");
  EXPECT_EQ(ReadPackAll(loose), nullptr);
}

TEST(PlainFiles, ReadAndWriteWholeFilesInEitherMode) {
  for (bool release : {false, true}) {
    SCOPED_TRACE(release ? "release" : "debug");
    ResourceRuntime r(release, {});
    TestStr rel(u"saved.bin");
    std::string bytes("\0\x01\x02 plain \xFF", 11);
    TestArray data = TestArray::Bytes(bytes);
    WriteFileAll(rel, data);
    EXPECT_EQ(ReadFile(r / "saved.bin"), bytes);
    EXPECT_EQ(Take(ReadFileAll(rel)), bytes);

    // Writing empties what was there.
    TestArray shorter = TestArray::Bytes("ab");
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
  TestStr path(std::u16string(u"a.bin\0junk", 10));
  EXPECT_EQ(Take(ReadFileAll(path)), "A");
}

}  // namespace
}  // namespace quarlo::test
