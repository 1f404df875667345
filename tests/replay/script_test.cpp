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

TEST(Script, FramesKeysAndSeed) {
  Script s = Parse("# start\nseed 42\n2\n3 right x  # run\n1 z\n");
  EXPECT_EQ(s.seed, 42u);
  ASSERT_EQ(s.frames.size(), 6u);
  EXPECT_TRUE(s.frames[0].empty());
  EXPECT_EQ(s.frames[2], (std::vector<uint8_t>{0xCD, 0x2D}));
  EXPECT_EQ(s.frames[5], std::vector<uint8_t>{0x2C});
}

TEST(Script, WrittenScriptsReadBack) {
  Script s{9, {{}, {}, {0xCB, 0x2E}, {0xCB, 0x2E}, {0x2C}, {}}};
  EXPECT_EQ(FormatScript(s), "seed 9\n2\n2 left c\n1 z\n1\n");
  Script back = Parse(FormatScript(s));
  EXPECT_EQ(back.seed, s.seed);
  EXPECT_EQ(back.frames, s.frames);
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
