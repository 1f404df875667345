// The resource pack: what the writer makes, the runtime indexes and reads back, and every
// damaged pack the runtime refuses at start-up.
#include "file/pack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "file/pack_format.h"
#include "fixture.h"

namespace quarlo::test {
namespace {

// This is a name of 32 UTF-16 units. The writer and start-up both refuse 33 units, and lookups
// with 31 or 33 units find nothing.
const std::u16string k32Units(32, u'n');

// The samples cover a Data/ effect, binary bytes with NUL and high bytes, the longest name, an
// empty payload, a non-ASCII name and a payload large enough to need several read pieces. The
// index test shows they take the first indexes, in this order.
std::vector<pack::Resource> SampleResources() {
  return {
      {u"Tavu/0007.lmd", "effect seven"},
      {u"title.lmtex", std::string("\0\x01\xFF\x80 texture", 12)},
      {k32Units, "longest name"},
      {u"empty", ""},
      {u"効果/ü.bin", std::string(3000, '\x5A')},
      {u"pieces.bin", [] {  // read in several pieces, the last one short
         // An odd length of 200001 bytes, filled with a pattern that does not repeat every 256
         // bytes, so a piece read at a wrong offset shows up.
         std::string s(200001, '\0');
         for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i * 7 + i / 251);
         return s;
       }()},
  };
}

TEST(Pack, RoundTripsEveryResourceThroughTheWriter) {
  ResourceRuntime r(true, SampleResources());
  for (const pack::Resource& res : SampleResources()) {
    SCOPED_TRACE(ToUtf8(res.name));
    TestStr name(res.name);
    EXPECT_EQ(Take(ReadPackAll(name)), res.bytes);
  }
}

// Entries are indexed from 0 in writing order. Each record is a length byte, 2 bytes per name unit
// and an 8-byte size, followed by the payload. For example, "Tavu/0007.lmd" has 13 units, so its
// payload starts at kFirstEntryPos + 1 + 26 + 8, that is kFirstEntryPos + 35.
TEST(Pack, IndexHoldsNamesSizesAndOffsetsInFileOrder) {
  ResourceRuntime r(true, SampleResources());
  int64_t pos = pack::kFirstEntryPos;
  int64_t expectedIndex = 0;
  for (const pack::Resource& res : SampleResources()) {
    SCOPED_TRACE(ToUtf8(res.name));
    int64_t index = FindPackEntry(res.name);
    EXPECT_EQ(index, expectedIndex++);
    const PackEntry& e = PackEntryAt(index);
    EXPECT_EQ(std::u16string(e.name), res.name);
    EXPECT_EQ(e.size, static_cast<int64_t>(res.bytes.size()));
    // An empty payload's offset is where the next entry's length byte lies.
    pos += 1 + 2 * static_cast<int64_t>(res.name.size()) + 8;
    EXPECT_EQ(e.offset, pos);
    pos += e.size;
  }
}

// Lookups are exact. A different case, a prefix, an extra suffix, the empty name, a backslash for
// the slash, and lengths one off the 32-unit name all miss, both in ReadPackAll and in
// LoadPackStream.
TEST(Pack, LookupIsExactAndFindsNothingElse) {
  ResourceRuntime r(true, SampleResources());
  for (const std::u16string& missing : std::vector<std::u16string>{
           u"Title.lmtex", u"title.lmte", u"title.lmtex2", u"", u"Tavu\\0007.lmd",
           std::u16string(33, u'n'), std::u16string(31, u'n')}) {
    SCOPED_TRACE(ToUtf8(missing));
    TestStr name(missing);
    EXPECT_EQ(ReadPackAll(name), nullptr);
    EXPECT_EQ(LoadPackStream(nullptr, name), nullptr);
  }
}

TEST(Pack, EmptyPackStartsAndHoldsNothing) {
  ResourceRuntime r(true, {});
  TestStr name(u"title.lmtex");
  EXPECT_EQ(ReadPackAll(name), nullptr);
  // -1 is the not-found index: even the empty name matches no entry.
  EXPECT_EQ(FindPackEntry(u""), -1);
}

// Start-up in debug mode succeeds with no pack file at all, and the index it leaves finds nothing.
TEST(Pack, DebugModeNeverOpensThePack) {
  Runtime rt;  // no Data/Res.lmd at all
  EXPECT_EQ(FindPackEntry(u"title.lmtex"), -1);
}

// A pack of one entry "ab" with a 4-byte payload: length byte at 16, name at 17..20,
// size at 21..28, payload at 29..32.
std::string OneEntry() { return pack::WritePack(kTestKey, {{u"ab", "wxyz"}}); }

// Writes v low byte first into bytes[at..at+7]; the string must already hold those eight bytes.
void PutLE64(std::string& bytes, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

// One way to damage the pack: a label for the trace, a function that builds the damaged file at
// the given path, and the code that start-up must raise.
struct Damage {
  const char* what;
  std::function<void(const std::string& packPath)> make;
  int64_t code;
};

// Each case gets its own release runtime, built with init off so the damaged file is in place
// before Init runs. Init must raise the case's code and also leave it in errCell.
TEST(Pack, StartUpRefusesEveryDamagedPack) {
  const std::vector<Damage> cases = {
      {"missing", [](const std::string&) {}, ErrCode::NoFile},
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
       ErrCode::NoFile},
      {"shorter than its header",
       [](const std::string& p) { WriteFile(p, OneEntry().substr(0, 12)); }, ErrCode::InitFail},
      {"written with another key",
       [](const std::string& p) {
         WriteFile(p, pack::WritePack(kTestKey + 1, {{u"ab", "wxyz"}}));
       },
       ErrCode::InitFail},
      {"another key, even when empty",
       [](const std::string& p) { WriteFile(p, pack::WritePack(kTestKey + 1, {})); },
       ErrCode::InitFail},
      {"negative count",
       [](const std::string& p) {
         std::string b = OneEntry();
         // The count is the 64-bit word at offset 8, stored through MaskCount; all bits set reads
         // back as -1 once taken as signed.
         PutLE64(b, 8, pack::MaskCount(static_cast<uint64_t>(-1)));
         WriteFile(p, b);
       },
       ErrCode::InitFail},
      {"count beyond what the file holds",
       [](const std::string& p) {
         std::string b = OneEntry();
         // A count of 2 while the file holds the records of only one entry.
         PutLE64(b, 8, pack::MaskCount(2));
         WriteFile(p, b);
       },
       ErrCode::InitFail},
      {"huge count",
       [](const std::string& p) {
         std::string b = OneEntry();
         PutLE64(b, 8, pack::MaskCount(uint64_t{1} << 60));
         WriteFile(p, b);
       },
       ErrCode::InitFail},
      {"name length 33",
       [](const std::string& p) {
         std::string b = pack::WritePack(kTestKey, {{k32Units, "x"}});
         // Byte 16 is the name length, stored as 32 XOR k for some keystream byte k. XOR with
         // 32^33 turns it into 33 XOR k, which decodes to 33 whatever k is.
         b[16] ^= 32 ^ 33;
         WriteFile(p, b);
       },
       ErrCode::InitFail},
      {"index ends inside a name",
       [](const std::string& p) {
         std::string b =
             pack::WritePack(kTestKey, {{u"first", std::string(40, 'p')}, {u"second", "q"}});
         // The second record is 1 + 12 + 8 + 1 = 22 bytes long, so cutting 12 bytes removes its
         // payload, its size and the last 3 bytes of "second".
         WriteFile(p, b.substr(0, b.size() - 12));
       },
       ErrCode::InitFail},
      {"negative size",
       [](const std::string& p) {
         std::string b = OneEntry();
         // Byte 28 is the top byte of the little-endian size at 21..28. Flipping its high bit
         // makes the decoded size negative, whatever keystream byte covers it.
         b[28] ^= '\x80';
         WriteFile(p, b);
       },
       ErrCode::InitFail},
      {"payload past the end of the file",
       [](const std::string& p) { WriteFile(p, OneEntry().substr(0, OneEntry().size() - 1)); },
       ErrCode::InitFail},
      {"size far past the end of the file",
       [](const std::string& p) {
         std::string b = OneEntry();
         // Byte 27 is the size's seventh byte, and XOR 0x40 flips bit 54, so the decoded size
         // becomes 4 + 2^54.
         b[27] ^= '\x40';
         WriteFile(p, b);
       },
       ErrCode::InitFail},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime rt(Runtime::Options{.release = true, .init = false, .emptyPack = false});
    std::filesystem::create_directory(rt / "Data");
    c.make(rt / "Data/Res.lmd");
    EXPECT_RAISES(c.code, rt.Init());
    EXPECT_EQ(rt.errCell, c.code);
  }
}

TEST(Pack, DamageIsReportedWithItsTextWhenTextsAreKept) {
  // Texts travel only in debug mode, where Init never reads the pack: the check itself
  // is called here the way the reader calls it.
  Runtime rt;
  // PackDamaged is called directly in debug mode, where texts are kept, so the text is checked
  // exactly as written.
  auto raised = Catch([] { PackDamaged(); });
  ASSERT_TRUE(raised.has_value());
  EXPECT_EQ(raised->code, ErrCode::InitFail);
  EXPECT_EQ(raised->text, u"リソースデータが破損しています。");
}

TEST(Pack, ScramblingDependsOnKeyAndPositionOnly) {
  const pack::Keystream a(kTestKey), b(kTestKey + 1);
  int differ = 0;
  // Keys one apart must differ at more than 3000 of the 4080 positions compared.
  for (uint64_t pos = 16; pos < 4096; ++pos) differ += a.At(pos) != b.At(pos);
  EXPECT_GT(differ, 3000);
  // Every payload byte is stored XOR the keystream byte of its own position.
  std::string bytes = pack::WritePack(kTestKey, {{u"k", std::string(64, '\0')}});
  // The payload sits after the 16-byte header, the length byte, the 2 bytes of "k" and the 8-byte
  // size, so at 27. Being all zeros, it is stored as the bare keystream.
  const size_t payload = 16 + 1 + 2 + 8;
  for (size_t i = 0; i < 64; ++i)
    EXPECT_EQ(static_cast<uint8_t>(bytes[payload + i]), a.At(payload + i));
}

// Keystream bytes worked out apart from the runtime, with 64-bit arithmetic, from the
// build's default constants: key, first position, and the bytes that follow it.
TEST(Pack, TheKeystreamMatchesKnownBytes) {
  // The expected bytes below hold only for these constants, so any other build skips this test
  // instead of failing it.
  if (build::kPackStreamMul != 0x108668C34A010A1DULL || build::kPackStreamAdd != 0xF1C04004C3004FA2ULL ||
      build::kPackStreamOffset != 0xFC405D74AC8D67BFULL) {
    GTEST_SKIP() << "the build's keystream constants are not the defaults";
  }
  struct Known {
    int64_t key;
    uint64_t pos;
    std::string hex;
  };
  const Known known[] = {
      {0x1234, 1000003,
       "f7e3cfbca895816d5a46331f0bf8e4d1bda996826f5b4734200df9e5d2beab97"
       "83705c4935220efae7d3c0ac9885715e4a36230ffce8d4c1ad9a86725f4b3824"
       "10fde9d6c2ae9b8774604c392512feead7c3b09c8975614e3a2713ffecd8c5b1"
       "9d8a7663"},
      {-0x7EADBEEF0BADF00D, 0x7FFFFF9B,
       "b99877553412f1d0ae8d6b4a2907e6c4a382603f1dfcdbb99877553412f1d0ae"
       "8d6b4a2907e6c4a382603f1efcdbb99877553412f1d0ae8d6b4a2907e6c5a382"
       "603f1efcdbb9"},
  };
  for (const Known& k : known) {
    SCOPED_TRACE(k.key);
    std::vector<uint8_t> want;
    // Each pair of hex digits becomes one expected byte.
    for (size_t i = 0; i < k.hex.size(); i += 2) {
      want.push_back(static_cast<uint8_t>(std::stoi(k.hex.substr(i, 2), nullptr, 16)));
    }
    const pack::Keystream ks(k.key);
    std::vector<uint8_t> bytes(want.size(), 0);
    // Apply XORs the range in place over zeros, leaving the keystream itself. The loop then checks
    // At against the same bytes one position at a time.
    ks.Apply(bytes.data(), bytes.size(), k.pos);
    EXPECT_EQ(bytes, want);
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(ks.At(k.pos + i), want[i]) << i;
  }
}

// Unscrambling many bytes at once gives each byte its own position's keystream byte,
// whatever the start and the length.
TEST(Pack, UnscramblingAnyRangeMatchesByteByByte) {
  const pack::Keystream ks(kTestKey);
  std::vector<uint8_t> data(200);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
  // Both lane choices are tried, at three base positions, with starts 0 to 19 and lengths around
  // 16 and 64. This makes each range begin and end at many alignments, including the empty range.
  for (bool wide : {true, false})
  for (uint64_t pos : {uint64_t{16}, uint64_t{1023}, uint64_t{0x7FFFFFF0}}) {
    const auto lanes = wide ? pack::Keystream::Lanes::Widest : pack::Keystream::Lanes::Sse2;
    for (size_t start = 0; start < 20; ++start) {
      for (size_t len : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{63},
                         size_t{64}, size_t{65}, size_t{180}}) {
        std::vector<uint8_t> bytes(data.begin() + static_cast<std::ptrdiff_t>(start),
                                   data.begin() + static_cast<std::ptrdiff_t>(start + len));
        ks.Apply(bytes.data(), bytes.size(), pos + start, lanes);
        for (size_t i = 0; i < len; ++i) {
          ASSERT_EQ(bytes[i], data[start + i] ^ ks.At(pos + start + i)) << wide << " " << pos << " " << start << " " << len << " " << i;
        }
      }
    }
  }
}

// The writer throws for a 33-unit name and for a repeated name. With no entries it writes the
// 16-byte header alone.
TEST(PackWriter, RefusesNamesTheRuntimeCouldNotRead) {
  EXPECT_THROW(pack::WritePack(kTestKey, {{std::u16string(33, u'n'), ""}}), std::invalid_argument);
  EXPECT_THROW(pack::WritePack(kTestKey, {{u"a", "1"}, {u"a", "2"}}), std::invalid_argument);
  EXPECT_EQ(pack::WritePack(kTestKey, {}).size(), 16u);
}

// Valid UTF-8 of up to four bytes decodes into UTF-16, with a surrogate pair for the last
// character. Truncated, stray-continuation, overlong, surrogate and out-of-range sequences throw.
TEST(PackWriter, NamesComeFromUtf8) {
  EXPECT_EQ(pack::FromUtf8("Tavu/0000.lmd"), u"Tavu/0000.lmd");
  EXPECT_EQ(pack::FromUtf8("\xE5\x8A\xB9\xC3\xBC\xF0\x9F\x98\x80"), u"効ü\U0001F600");
  for (const char* bad :
       {"\xC3", "\xE5\x8A", "\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(pack::FromUtf8(bad), std::invalid_argument);
  }
}

}  // namespace
}  // namespace quarlo::test
