// The hash text: SHA-1 against published vectors and padding edges, seen through the
// 32-letter text and its bit order.
#include <gtest/gtest.h>

#include <string>

#include "quarlo/exports_decl.h"
#include "savedata/hash.h"
#include "support/support.h"

namespace quarlo::test {
namespace {

// Byte i is i mod 256, so each length gives a known input with no need for a file.
std::string Counting(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i & 0xFF);
  return s;
}

// Hashes the bytes into a new string, copies out its units and frees the string, so the cases
// compare plain text.
std::u16string HashText(std::string_view bytes) {
  TestArray a = TestArray::Bytes(bytes);
  Str* s = MakeHash(a);
  std::u16string text = Units(s);
  FreeMem(s);
  return text;
}

TEST(Hash, PublishedVectorsAndPaddingEdges) {
  // SHA-1 appends 0x80 and an 8-byte length: 55 bytes + 9 fill one 64-byte block while 56 need
  // two; 119 and 120 are the same edge one block later, and 63, 64 and 65 sit on a block boundary.
  struct Case {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"", u"YLV9UWAVPLEUJ7FFS2SCTRZRBS3JXR4L"},     // da39a3ee...
      {"abc", u"9LFWME8PYKGPQ2U248NJRSP6X6Q3FGLF"},  // a9993e36...
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       u"W2KW5ELJGPGX8BH9BBNLZJCBK9WENLRW"},  // 84983e44...
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmno"
       "ijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       u"2PKALFLNT2XR7LK7K6WEVC8ZTLAB2XN6"},  // a49b2446...
      {std::string(1000000, 'a'), u"N8HGBPL8YJXBCFMS9BDRXPEXHD2AML78"},  // 34aa973c...
      // Around the lengths where the length field needs a second last block.
      {Counting(55), u"BTTAFKDK9BYZAMZTX59TGHXP4QQEFMF5"},
      {Counting(56), u"SNKX4RFEGEL8J6DVHXW7X7LED84TMGJE"},
      {Counting(63), u"68AV4CQFABF6KP69UBWS7ACYX7T8AKM9"},
      {Counting(64), u"HCNUSBSSGYHDMJAZ8QYKDAV39QZ4TNTC"},
      {Counting(65), u"QQ47RY8FKZVGFY6W93TVZAXL8UPL592Q"},
      {Counting(119), u"2J3UB69A9WFPNPG5WMZX6UU8AJDFG88W"},
      {Counting(120), u"XXNEXFHUMUKGVDQJBNFN2V86C4AFGWB4"},
  };
  for (const Case& c : cases) {
    // Traced by length, since the million-byte input is too long to print.
    SCOPED_TRACE(c.bytes.size());
    EXPECT_EQ(HashText(c.bytes), c.text);
  }
}

TEST(Hash, DigestBytesAreBigEndianWords) {
  uint8_t digest[20];
  Sha1(digest, "abc", 3);
  // Each 32-bit state word is stored most significant byte first.
  const uint8_t expected[20] = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                                0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
  EXPECT_TRUE(std::equal(digest, digest + 20, expected));
}

TEST(Hash, NewStringIsCountZeroOfTheAlphabetOnly) {
  // Lengths 0 to 441 in steps of 7, crossing several block boundaries.
  for (int n = 0; n < 64; ++n) {
    std::string bytes = Counting(static_cast<size_t>(n * 7));
    TestArray a = TestArray::Bytes(bytes);
    Str* s = MakeHash(a);
    EXPECT_EQ(s->count, 0);
    ASSERT_EQ(s->len, 32);
    EXPECT_EQ(StrUnits(s)[32], u'\0');
    std::u16string text = Units(s);
    FreeMem(s);
    // 32 symbols carry 5 bits each, and 32 × 5 = 160 bits, the size of a SHA-1 digest.
    EXPECT_EQ(text.find_first_not_of(u"23456789ABCDEFGHJKLMNPQRSTUVWXYZ"), std::u16string::npos)
        << n;
  }
}

TEST(Hash, FourGibibytesOrMoreAndNullAreRefused) {
  // Only the length is looked at: the refusal comes before any byte is read.
  struct {
    Array header;
    // Only eight real bytes stand behind a header claiming 2^32, so the refusal has to come before
    // any read.
    uint8_t bytes[8];
  } big{{1, int64_t{1} << 32}, {}};
  auto raised = Catch([&] { MakeHash(&big.header); });
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->code, ErrCode::BadArg);
  EXPECT_EQ(raised->text, std::nullopt);
  // A negative length is refused as well as a large one.
  big.header.len = -1;
  EXPECT_RAISES(ErrCode::BadArg, MakeHash(&big.header));
  EXPECT_RAISES(ErrCode::BadArg, MakeHash(nullptr));
  uint8_t digest[20];
  // Sha1 itself refuses a length of 2^32, exactly 4 GiB.
  EXPECT_RAISES(ErrCode::BadArg, Sha1(digest, big.bytes, uint64_t{1} << 32));
}

}  // namespace
}  // namespace quarlo::test
