// Reading replay scripts.
#include <gtest/gtest.h>

#include <sstream>

#include "script.h"

namespace varno::replay {
namespace {

Script Parse(const std::string& text) {
  std::istringstream in(text);
  return ParseScript(in);
}

using Runs = std::vector<Script::KeyRun>;

TEST(Script, FramesKeysAndSeed) {
  // Traced: "# start" and the text after "#" are skipped, "2" is two frames with no key, "3 right
  // x" is three frames holding both keys, and the two "1 z" lines join into one run of 2, so 2 + 3
  // + 2 = 7 frames.
  Script s = Parse("# start\nseed 42\n2\n3 right x  # run\n1 z\n1 z\n");
  EXPECT_EQ(s.seed, 42u);
  EXPECT_EQ(s.FrameCount(), 7u);
  EXPECT_EQ(s.runs, (Runs{{2, {}}, {3, {0xCD, 0x2D}}, {2, {0x2C}}}));
}

TEST(Script, WrittenScriptsReadBack) {
  // The two single frames of left and c are written as one "2 left c" line and read back as one
  // run of 2.
  Script s{9, {{2, {}}, {1, {0xCB, 0x2E}}, {1, {0xCB, 0x2E}}, {1, {0x2C}}, {1, {}}}};
  EXPECT_EQ(FormatScript(s), "seed 9\n2\n2 left c\n1 z\n1\n");
  Script back = Parse(FormatScript(s));
  EXPECT_EQ(back.seed, s.seed);
  EXPECT_EQ(back.runs, (Runs{{2, {}}, {2, {0xCB, 0x2E}}, {1, {0x2C}}, {1, {}}}));
}

TEST(Script, LongRunsAreSplitIntoLinesThatReadBack) {
  // A run of twice kMaxLineFrames plus 5 is written as two full lines and a line of 5, which
  // reading joins back into the one run.
  Script s{3, {{kMaxLineFrames * 2 + 5, {0xCB}}, {1, {}}}};
  const std::string line = std::to_string(kMaxLineFrames) + " left\n";
  EXPECT_EQ(FormatScript(s), "seed 3\n" + line + line + "5 left\n1\n");
  EXPECT_EQ(Parse(FormatScript(s)).runs, s.runs);

  Script longest{1, {{kMaxScriptFrames, {}}}};
  EXPECT_EQ(Parse(FormatScript(longest)).FrameCount(), kMaxScriptFrames);
  longest.Add(1, {0x2C});
  EXPECT_THROW(FormatScript(longest), std::length_error);
}

TEST(Script, FramesAreCappedPerLineAndInAll) {
  // Refused at once, before any frame is stored.
  EXPECT_THROW(Parse("10000000 left\n"), std::runtime_error);
  EXPECT_THROW(Parse(std::to_string(kMaxLineFrames + 1) + "\n"), std::runtime_error);
  std::string all;
  for (uint64_t n = 0; n < kMaxScriptFrames / kMaxLineFrames; ++n) {
    all += std::to_string(kMaxLineFrames) + (n % 2 ? " z\n" : "\n");
  }
  EXPECT_EQ(Parse(all).FrameCount(), kMaxScriptFrames);
  try {
    Parse(all + "1 left\n");
    ADD_FAILURE() << "a frame past the cap was read";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "line 11: more than 1000000 frames in all");
  }
}

TEST(Script, MistakesNameTheirLine) {
  for (const char* bad : {"seed\n", "seed x\n", "1\nwalk 3\n", "2 jump\n", "-1\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Parse(bad), std::runtime_error);
  }
  try {
    Parse("1\n\n3 z q\n");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "line 3: \"q\" is not a key");
  }
}

}  // namespace
}  // namespace varno::replay
