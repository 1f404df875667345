// The pack's scrambling against bytes worked out apart from the code (a short script over
// the layout and the build's constants), so that a formula the reader and the writer share
// cannot be wrong in the same way in both and stay unnoticed.
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"

namespace quarlo::test {
namespace {

// Key 0x1234, one entry "a" holding "KNOWN!": header and count (XOR the count mask) as
// little-endian words, then the entry's length byte, name, size and payload, each byte XOR
// the keystream byte of its position 16 to 32.
const unsigned char kPack[] = {
    0x8B, 0x3F, 0x48, 0xB2, 0x6A, 0x5C, 0x4D, 0xC3, 0x9E, 0xA8, 0x2E, 0xDD, 0x48, 0x7F, 0xDB,
    0x97, 0x52, 0x21, 0x2C, 0x1F, 0x05, 0xF1, 0xDE, 0xCA, 0xB7, 0xA3, 0x8F, 0x37, 0x26, 0x1A,
    0x16, 0x63, 0x3B};

TEST(PackKnownAnswer, TheWriterMakesTheseBytes) {
  const std::string bytes = pack::WritePack(0x1234, {{u"a", "KNOWN!"}});
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(kPack), sizeof kPack));
}

TEST(PackKnownAnswer, TheReaderTakesTheseBytes) {
  Runtime rt(Runtime::Options{.release = true, .init = false, .effects = false});
  std::filesystem::create_directories(rt / "Data");
  // The built-in effects follow the known entry; their own bytes are the writer's.
  std::string file(reinterpret_cast<const char*>(kPack), sizeof kPack);
  const std::string full = pack::WritePack(0x1234, WithBuiltInEffects({{u"a", "KNOWN!"}}));
  ASSERT_EQ(full.substr(16, sizeof kPack - 16), file.substr(16));
  WriteFile(rt / "Data/Res.lmd", full);
  rt.Init();
  TestStr name(u"a");
  EXPECT_EQ(Take(ReadPackAll(name)), "KNOWN!");
  StreamRef s(LoadPackStream(nullptr, name));
  ASSERT_TRUE(s);
  SeekStream(s.get(), 2, SeekOrigin::Begin);
  EXPECT_EQ(Take(ReadStream(s.get(), 4)), "OWN!");
}

}  // namespace
}  // namespace quarlo::test
