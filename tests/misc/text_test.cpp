// Numbers to text and back, string comparison, the stable sort, reversed and shuffled
// copies and random permutations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "misc/fp_mode.h"
#include "misc/random.h"
#include "quarlo/exports_decl.h"
#include "support/support.h"

namespace quarlo::test {
namespace {

// A number-to-text result: the caller holds its one reference and frees it.
std::u16string Take(Str* s) {
  // Take checks for a count of exactly one because it frees the block right afterwards, so no
  // other holder may be left when it does.
  EXPECT_EQ(s->count, 1);
  // The unit at index len must be a NUL, so the block holds len + 1 units even though len does not
  // count the terminator.
  EXPECT_EQ(StrUnits(s)[s->len], u'\0');
  // The text is copied out before FreeMem, because the block cannot be read once it is freed.
  std::u16string text = Units(s);
  FreeMem(s);
  return text;
}

// Items copies the array's len items as values of T, so T must have the item size the array was
// built with, or the copy reads the bytes in the wrong groups.
template <typename T>
std::vector<T> Items(Array* a) {
  return std::vector<T>(ArrayItems<T>(a), ArrayItems<T>(a) + a->len);
}

// Checks the error a body raises, its text included (nullopt: no text).
void ExpectError(const std::function<void()>& body, int64_t code,
                 std::optional<std::u16string> text) {
  // Catch runs the body and returns the error it raised, or an empty optional when it returned
  // normally, which fails the assertion below.
  auto raised = Catch(body);
  ASSERT_TRUE(raised.has_value()) << "expected error " << code;
  EXPECT_EQ(raised->code, code);
  // Comparing the optionals means a nullopt expectation passes only when the error has no text at
  // all, and a text expectation needs an exact match.
  EXPECT_EQ(raised->text, text);
}

// The kind chooses the conversion: 0 gives signed decimal, 1 the low 16 bits as one unit, 2 the
// low byte as false or true, and 3 to 6 the low 8, 16, 32 or 64 bits as unsigned decimal; 0x1234
// under kind 3 keeps 0x34, which is 52.
TEST(IToS, EachKind) {
  struct Case {
    int64_t value, kind;
    std::u16string want;
  };
  const Case cases[] = {
      {-1, 0, u"-1"},
      {INT64_MIN, 0, u"-9223372036854775808"},
      {INT64_MAX, 0, u"9223372036854775807"},
      {65, 1, u"A"},
      {0x10041, 1, u"A"},          // the low 16 bits only
      {0x3042, 1, u"\u3042"},
      {0, 1, std::u16string(1, u'\0')},  // still one unit
      {256, 2, u"false"},          // the low byte is 0
      {1, 2, u"true"},
      {-1, 2, u"true"},
      {-1, 3, u"255"},
      {0x1234, 3, u"52"},
      {-1, 4, u"65535"},
      {-1, 5, u"4294967295"},
      {-1, 6, u"18446744073709551615"},
      {INT64_MIN, 6, u"9223372036854775808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Take(IToS(c.value, c.kind)), c.want) << c.value << " kind " << c.kind;
  }
}

// The valid kinds are 0 to 6, so 7, -1 and INT64_MAX all fall outside, and the Internal error they
// raise carries no text.
TEST(IToS, KindOutsideTheTableRaisesInternal) {
  for (int64_t kind : {int64_t{7}, int64_t{-1}, INT64_MAX}) {
    ExpectError([&] { IToS(1, kind); }, ErrCode::Internal, std::nullopt);
  }
}

// The expected texts follow C's %g with precision 6: 1234567 rounds to six digits in the exponent
// form, 1e-5 takes the exponent form because its exponent is below -4, and 100000 stays fixed
// because its exponent 5 is below 6.
TEST(FToS, ShortestGeneralForm) {
  struct Case {
    double value;
    std::u16string want;
  };
  const Case cases[] = {
      {0.5, u"0.5"},          {100000, u"100000"}, {1234567, u"1.23457e+06"},
      {-0.0, u"-0"},          {1e-5, u"1e-05"},    {-1.7976931348623157e308, u"-1.79769e+308"},
      {INFINITY, u"inf"},     {2.0 / 3.0, u"0.666667"},
  };
  for (const Case& c : cases) EXPECT_EQ(Take(FToS(c.value)), c.want) << c.value;
}

TEST(FToS, UnderTheProgramsModeRoundsToNearestAndNeverTraps) {
  // GameFpScope puts the program's floating-point mode in force until the end of the scope, and
  // the results must still round to nearest.
  GameFpScope mode;
  EXPECT_EQ(Take(FToS(2.0 / 3.0)), u"0.666667");
  // Only the substring "nan" is checked, so a sign or other decoration in the text of the NaN does
  // not fail the test.
  const std::u16string nan = Take(FToS(NAN));
  EXPECT_NE(nan.find(u"nan"), std::u16string::npos);
}

// Patterns use C's printf syntax without the percent sign: flags, then a width, then one of the
// letters d, x or X; the width is the whole text length, so "+5d" on 5 gives three spaces before
// "+5", and "64d" gives the largest text allowed.
TEST(IToSF, FormatsByPattern) {
  struct Case {
    int64_t value;
    std::u16string pattern, want;
  };
  const Case cases[] = {
      {255, u"04X", u"00FF"},
      {-5, u"+5d", u"   -5"},
      {5, u"+5d", u"   +5"},
      {7, u"-3d", u"7  "},
      {5, u" d", u" 5"},
      {-5, u"05d", u"-0005"},
      {42, u"007d", u"0000042"},  // leading zeros of the width are the zero flag, as in C
      {5, u"+-4d", u"+5  "},
      {255, u"x", u"ff"},
      {-1, u"x", u"ffffffffffffffff"},
      {-1, u"X", u"FFFFFFFFFFFFFFFF"},
      {INT64_MIN, u"d", u"-9223372036854775808"},
      {3, u"64d", std::u16string(63, u' ') + u"3"},
      {5, std::u16string(27, u'0') + u"d", u"5"},  // 28 units: a format of 32
  };
  for (const Case& c : cases) {
    // TestStr holds the pattern as the library's string for as long as the case runs.
    TestStr pattern(c.pattern);
    EXPECT_EQ(Take(IToSF(c.value, pattern)), c.want) << c.value;
  }
}

// Three error codes appear: BadArg for a pattern that cannot be read and Limit for one whose
// format or result is too long, both carrying the pattern as text, and Internal with no text when
// units follow the type letter.
TEST(IToSF, PatternErrors) {
  struct Case {
    std::u16string pattern;
    int64_t code;
    bool patternAsText;
  };
  const Case cases[] = {
      {u"", ErrCode::BadArg, true},
      {u"5", ErrCode::BadArg, true},      // no type letter
      {u"q", ErrCode::BadArg, true},
      {u"-+5d", ErrCode::BadArg, true},   // the sign flag comes first
      {u".2d", ErrCode::BadArg, true},    // no precision for integers
      {u"e", ErrCode::BadArg, true},
      {u"5 d", ErrCode::BadArg, true},
      {u"dd", ErrCode::Internal, false},  // units after the letter
      {u"5x ", ErrCode::Internal, false},
      {std::u16string(28, u'0') + u"d", ErrCode::Limit, true},  // 29 units: a format of 33
      {std::u16string(33, u'q'), ErrCode::Limit, true},         // too long before any reading
      {u"65d", ErrCode::Limit, true},     // the text would pass 64 units
      {u"070d", ErrCode::Limit, true},
      {u"99999999999999999999d", ErrCode::Limit, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern.begin(), c.pattern.end()));
    TestStr pattern(c.pattern);
    ExpectError([&] { IToSF(1, pattern); }, c.code,
                c.patternAsText ? std::optional<std::u16string>(c.pattern) : std::nullopt);
  }
}

// For floats the letters f, e and g take an optional precision; ".f" means precision zero, as in
// C, so 1 prints as "1".
TEST(FToSF, FormatsByPattern) {
  struct Case {
    double value;
    std::u16string pattern, want;
  };
  // The 64-unit limit applies to the text produced, not to the precision: g with a huge precision
  // passes because it drops trailing zeros, while the same precision with e fails below.
  const Case cases[] = {
      {3.14159, u".2f", u"3.14"},
      {2.5, u"08.3f", u"0002.500"},
      {1, u".f", u"1"},
      {1.5, u"e", u"1.500000e+00"},
      {-2.25, u"+.1e", u"-2.2e+00"},
      {0.0001, u"g", u"0.0001"},
      {1234567, u"g", u"1.23457e+06"},
      {2, u"+g", u"+2"},
      {2, u" -6g", u" 2    "},
      {1, u".100g", u"1"},  // trailing zeros go, so a long precision can fit
      // The exact value of the double nearest 0.1, at any precision beyond its digits.
      {0.1, u".2000000000g", u"0.1000000000000000055511151231257827021181583404541015625"},
      {1, u"." + std::u16string(28, u'9') + u"g", u"1"},
      {1, std::u16string(30, u'0') + u"f", u"1.000000"},  // 31 units: a format of 32
      {1, u".62f", u"1." + std::u16string(62, u'0')},      // exactly 64 units
  };
  for (const Case& c : cases) {
    TestStr pattern(c.pattern);
    EXPECT_EQ(Take(FToSF(c.value, pattern)), c.want) << c.value;
  }
}

TEST(FToSF, PatternErrors) {
  struct Case {
    double value;
    std::u16string pattern;
    int64_t code;
    bool patternAsText;
  };
  // Only the lower-case letters f, e and g are accepted for floats, so E and d are unreadable; a
  // value alone can reach Limit, as 1e300 under f needs 301 digits.
  const Case cases[] = {
      {1, u"", ErrCode::BadArg, true},
      {1, u"5.2", ErrCode::BadArg, true},
      {1, u"E", ErrCode::BadArg, true},
      {1, u"d", ErrCode::BadArg, true},
      {1, u"..2f", ErrCode::BadArg, true},
      {1, u"f5", ErrCode::Internal, false},
      {1, u"ff", ErrCode::Internal, false},
      {1, std::u16string(31, u'0') + u"f", ErrCode::Limit, true},  // 32 units: a format of 33
      {1, std::u16string(33, u'f'), ErrCode::Limit, true},
      {1, u"70f", ErrCode::Limit, true},
      {1, u".70f", ErrCode::Limit, true},
      {1, u".2000000000e", ErrCode::Limit, true},
      {1e300, u"f", ErrCode::Limit, true},  // 301 digits
      {1, u".63f", ErrCode::Limit, true},   // "1." and 63 zeros: 65 units
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern.begin(), c.pattern.end()));
    TestStr pattern(c.pattern);
    ExpectError([&] { FToSF(c.value, pattern); }, c.code,
                c.patternAsText ? std::optional<std::u16string>(c.pattern) : std::nullopt);
  }
}

TEST(FToSF, UnderTheProgramsMode) {
  // Under the program's mode, .3f on two thirds still rounds to nearest and gives 0.667, and
  // formatting NaN with g raises nothing.
  GameFpScope mode;
  TestStr pattern(u".3f");
  EXPECT_EQ(Take(FToSF(2.0 / 3.0, pattern)), u"0.667");
  TestStr general(u"g");
  EXPECT_NO_THROW(FreeMem(FToSF(NAN, general)));
}

// SToI skips leading whitespace, takes an optional sign only when it comes right before the
// digits, and reads ASCII digits up to the first other unit; no digits give 0, values past the
// range clamp to INT64_MAX or INT64_MIN, and leading zeros do not count toward the overflow.
TEST(SToI, DecimalPrefix) {
  struct Case {
    std::u16string text;
    int64_t want;
  };
  const Case cases[] = {
      {u"  42abc", 42},
      {u"abc", 0},
      {u"", 0},
      {u"+17", 17},
      {u"\t\n\v\f\r -5", -5},
      {u"12 34", 12},
      {u"- 5", 0},
      {u"0x10", 0},
      {u"\uFF11\uFF12", 0},  // only ASCII digits count
      {u"9223372036854775807", INT64_MAX},
      {u"9223372036854775808", INT64_MAX},
      {u"99999999999999999999", INT64_MAX},
      {u"-9223372036854775808", INT64_MIN},
      {u"-9223372036854775809", INT64_MIN},
      {u"-99999999999999999999999999", INT64_MIN},
      {u"000000000000000000000000000012", 12},
  };
  for (const Case& c : cases) {
    TestStr text(c.text);
    EXPECT_EQ(SToI(text), c.want) << std::string(c.text.begin(), c.text.end());
  }
}

// SToF reads only a decimal prefix: inf, nan and hex give 0, an exponent with no digits after it
// is left out so "1e+" gives 1, and overflow gives an infinity of the same sign.
TEST(SToF, DecimalPrefix) {
  struct Case {
    std::u16string text;
    double want;
  };
  const Case cases[] = {
      {u"1.5e3x", 1500},  {u"abc", 0},      {u"  -2.25", -2.25}, {u".5", 0.5},
      {u"5.", 5},         {u".", 0},        {u"-.", 0},          {u"1e", 1},
      {u"1e+", 1},        {u"1E-2", 0.01},  {u"+3", 3},          {u"0x10", 0},
      {u"inf", 0},        {u"nan", 0},      {u"1e400", INFINITY}, {u"-1e400", -INFINITY},
      {u"2.5.5", 2.5},    {u"1e5e5", 1e5},  {u"", 0},            {u"12 34", 12},
  };
  for (const Case& c : cases) {
    TestStr text(c.text);
    EXPECT_EQ(SToF(text), c.want) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(SToF, NearestDoubleUnderTheProgramsMode) {
  GameFpScope mode;
  TestStr tenth(u"0.1");
  // The text must give the same double as the C++ literal 0.1, the nearest one.
  EXPECT_EQ(SToF(tenth), 0.1);
  TestStr twoThirds(u"0.66666666666666666666");
  EXPECT_EQ(SToF(twoThirds), 0.6666666666666666);  // rounded up, where truncation would not
}

// CmpStr compares units as unsigned 16-bit values and the first difference decides; if one string
// is a prefix of the other, the shorter comes first, and embedded NULs are ordinary units.
TEST(CmpStr, UnitByUnitUnsigned) {
  struct Case {
    std::u16string a, b;
    int64_t want;
  };
  const Case cases[] = {
      {u"ab", u"abc", -1},
      {u"b", u"abc", 1},
      {u"", u"", 0},
      {u"Z", u"a", -1},
      {u"abc", u"ab", 1},
      {u"abc", u"abc", 0},
      {u"", u"a", -1},
      {u"\uFFFF", u"a", 1},  // unsigned units
      {std::u16string(1, char16_t{0xD800}), u"\uFF01", -1},
      {std::u16string(u"a\0b", 3), std::u16string(u"a\0c", 3), -1},  // the length counts, not NULs
      {std::u16string(u"a\0", 2), u"a", 1},
  };
  for (const Case& c : cases) {
    TestStr a(c.a), b(c.b);
    EXPECT_EQ(CmpStr(a, b), c.want);
    // Swapping the arguments must negate the result, which checks each case in both directions.
    EXPECT_EQ(CmpStr(b, a), -c.want);
  }
}

// Orders 8-byte values by their difference; the values compared with it here are all small.
int64_t CmpWhole(const void* a, const void* b) {
  return *static_cast<const int64_t*>(a) - *static_cast<const int64_t*>(b);
}
// 8-byte items whose key is above the low byte; the low byte tells equal keys apart.
int64_t CmpKey8(const void* a, const void* b) {
  return (*static_cast<const int64_t*>(a) >> 8) - (*static_cast<const int64_t*>(b) >> 8);
}
// Keys of 2-byte items sit in the high byte, so the callers keep each key non-negative and each
// index below 256.
int64_t CmpKey2(const void* a, const void* b) {
  return (*static_cast<const uint16_t*>(a) >> 8) - (*static_cast<const uint16_t*>(b) >> 8);
}

TEST(Sort, EqualItemsKeepTheirOrder) {
  // Stable order puts the key-1 item first, then the two key-2 items in their first order, 0x200
  // before 0x202.
  const int64_t items[] = {2 << 8 | 0, 1 << 8 | 1, 2 << 8 | 2};  // 2, 1, 2'
  TestArray a(items, 3, 8);
  Sort(a, 8, CmpKey8);
  EXPECT_EQ(Items<int64_t>(a), (std::vector<int64_t>{1 << 8 | 1, 2 << 8 | 0, 2 << 8 | 2}));
}

// Each length from 0 to 70 is checked against std::stable_sort; with only five keys among up to 70
// items there are many ties, and n at most 70 keeps the index inside the low byte.
TEST(Sort, StableForEveryLength) {
  std::mt19937 random(3);
  for (int n = 0; n <= 70; ++n) {
    SCOPED_TRACE(n);
    std::vector<int64_t> wide(n);
    std::vector<uint16_t> narrow(n);
    for (int i = 0; i < n; ++i) {
      const int key = static_cast<int>(random() % 5) - 2;
      // For the 8-byte items the key is scaled by 256 and not shifted into place, so negative keys
      // from -2 to 2 come back out whole through an arithmetic right shift.
      wide[i] = int64_t{key} * 256 + i;
      narrow[i] = static_cast<uint16_t>((key + 2) << 8 | i);
    }
    TestArray a(wide.data(), n, 8), b(narrow.data(), n, 2);
    Sort(a, 8, CmpKey8);
    Sort(b, 2, CmpKey2);
    // The generic lambda gives std::stable_sort its less-than for both item widths by comparing
    // the same shifted keys that the library's comparisons use.
    auto byKey = [](auto x, auto y) { return (x >> 8) < (y >> 8); };
    std::stable_sort(wide.begin(), wide.end(), byKey);
    std::stable_sort(narrow.begin(), narrow.end(), byKey);
    EXPECT_EQ(Items<int64_t>(a), wide);
    EXPECT_EQ(Items<uint16_t>(b), narrow);
  }
}

TEST(Sort, BytesAndWholeValues) {
  const uint8_t bytes[] = {9, 3, 7, 1, 3};
  TestArray a(bytes, 5, 1);
  Sort(a, 1, [](const void* x, const void* y) -> int64_t {
    return *static_cast<const uint8_t*>(x) - *static_cast<const uint8_t*>(y);
  });
  EXPECT_EQ(Items<uint8_t>(a), (std::vector<uint8_t>{1, 3, 3, 7, 9}));
  const int64_t values[] = {5, -4, 3, -2, 1, 0};
  TestArray b(values, 6, 8);
  Sort(b, 8, CmpWhole);
  EXPECT_EQ(Items<int64_t>(b), (std::vector<int64_t>{-4, -2, 0, 1, 3, 5}));
}

// The item size must be positive and the comparison must not be null; each bad call raises BadArg
// and leaves the array as 2, 1.
TEST(Sort, BadItemSizeOrComparison) {
  const int64_t values[] = {2, 1};
  TestArray a(values, 2, 8);
  EXPECT_RAISES(ErrCode::BadArg, Sort(a, 0, CmpWhole));
  EXPECT_RAISES(ErrCode::BadArg, Sort(a, -1, CmpWhole));
  EXPECT_RAISES(ErrCode::BadArg, Sort(a, 8, nullptr));
  EXPECT_EQ(Items<int64_t>(a), (std::vector<int64_t>{2, 1}));
}

TEST(Sort, ErrorFromTheComparisonLeavesNoBlockBehind) {
  Runtime rt;
  std::vector<int64_t> values(9);
  // iota over reverse iterators fills the nine values as 8 down to 0, so the sort has to move
  // every item.
  std::iota(values.rbegin(), values.rend(), 0);
  TestArray a(values.data(), 9, 8);
  // calls is static so the comparison lambda can use it without a capture, and it is reset so each
  // run throws on its twelfth call.
  static int calls;
  calls = 0;
  EXPECT_RAISES(ErrCode::NoCmp, Sort(a, 8, [](const void* x, const void* y) -> int64_t {
                  if (++calls == 12) throw Error{ErrCode::NoCmp, nullptr, 1};
                  return CmpWhole(x, y);
                }));
  // The second Sort shows the array can still be sorted after the failed one.
  Sort(a, 8, CmpWhole);
  rt.Free();
  // After Free the debug log must not contain "16#", which the test takes to mean the failed sort
  // left no block behind.
  EXPECT_EQ(ReadFile(rt / "Dbg.txt").find("16#"), std::string::npos);
}

// With item size -1 the argument is treated as a string, and the reversed copy keeps a NUL after
// its units.
TEST(Reverse, ArraysAndStrings) {
  TestStr abc(u"abc");
  Array* r = Reverse(reinterpret_cast<Array*>(abc.get()), -1);
  // Reversed copies start with count 0, unlike the count of 1 that Take expects for number texts,
  // and the caller frees them with FreeMem.
  EXPECT_EQ(r->count, 0);
  Str* rs = reinterpret_cast<Str*>(r);
  EXPECT_EQ(Units(rs), u"cba");
  EXPECT_EQ(StrUnits(rs)[3], u'\0');
  // The source is left as it was, so Reverse returns a new block and does not work in place.
  EXPECT_EQ(Units(abc), u"abc");
  FreeMem(r);

  const int64_t values[] = {1, 2, 3, 4};
  TestArray a(values, 4, 8);
  r = Reverse(a, 8);
  EXPECT_EQ(r->count, 0);
  EXPECT_EQ(Items<int64_t>(r), (std::vector<int64_t>{4, 3, 2, 1}));
  EXPECT_EQ(Items<int64_t>(a), (std::vector<int64_t>{1, 2, 3, 4}));
  FreeMem(r);

  TestArray bytes = TestArray::Bytes("hello");
  r = Reverse(bytes, 1);
  EXPECT_EQ(Items<char>(r), (std::vector<char>{'o', 'l', 'l', 'e', 'h'}));
  FreeMem(r);

  TestStr empty(u"");
  r = Reverse(reinterpret_cast<Array*>(empty.get()), -1);
  EXPECT_EQ(r->len, 0);
  EXPECT_EQ(StrUnits(reinterpret_cast<Str*>(r))[0], u'\0');
  FreeMem(r);

  // Sizes 0 and -2 raise BadArg, so -1 is the only size below 1 that is accepted.
  EXPECT_RAISES(ErrCode::BadArg, Reverse(a, 0));
  EXPECT_RAISES(ErrCode::BadArg, Reverse(a, -2));
}

// The runtime's generator as it stands, to predict its next outputs.
RndGen Twin() { return *SysRnd(); }

// Shuffle follows a forward swap rule: for each i up to n - 2 it swaps item i with item i + r mod
// (n - i), so 20 items take 19 outputs, and at i = 18 the partner can only be 18 or 19.
TEST(Shuffle, SwapsByTheRuntimesGenerator) {
  Runtime rt;
  std::vector<int64_t> values(20);
  std::iota(values.begin(), values.end(), 100);
  TestArray a(values.data(), 20, 8);
  RndGen twin = Twin();
  Array* s = Shuffle(a, 8);
  EXPECT_EQ(s->count, 0);
  std::vector<int64_t> want = values;
  for (uint64_t i = 0; i + 1 < want.size(); ++i) {
    const uint64_t k = i + NextRnd(&twin) % (want.size() - i);
    std::swap(want[i], want[k]);
  }
  EXPECT_EQ(Items<int64_t>(s), want);
  EXPECT_EQ(Items<int64_t>(a), values);
  // The runtime's next output must equal the twin's next, which shows the shuffle drew no more
  // than the model did.
  EXPECT_EQ(NextRnd(SysRnd()), NextRnd(&twin));  // 19 outputs taken, no more
  FreeMem(s);
}

// The shuffled string keeps its NUL at index 8, and sorting its units must give back the original
// set.
TEST(Shuffle, StringsAndSmallArrays) {
  Runtime rt;
  TestStr text(u"abcdefgh");
  Array* s = Shuffle(reinterpret_cast<Array*>(text.get()), -1);
  std::u16string shuffled = Units(reinterpret_cast<Str*>(s));
  EXPECT_EQ(StrUnits(reinterpret_cast<Str*>(s))[8], u'\0');
  std::sort(shuffled.begin(), shuffled.end());
  EXPECT_EQ(shuffled, u"abcdefgh");
  FreeMem(s);

  // One item draws nothing.
  const int64_t one = 7;
  TestArray a(&one, 1, 8);
  RndGen twin = Twin();
  // One item leaves the swap loop empty, so no output is drawn.
  s = Shuffle(a, 8);
  EXPECT_EQ(Items<int64_t>(s), std::vector<int64_t>{7});
  EXPECT_EQ(NextRnd(SysRnd()), NextRnd(&twin));
  FreeMem(s);

  const uint16_t pair[] = {1, 2};
  TestArray b(pair, 2, 2);
  s = Shuffle(b, 2);
  std::vector<uint16_t> got = Items<uint16_t>(s);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<uint16_t>{1, 2}));
  FreeMem(s);

  EXPECT_RAISES(ErrCode::BadArg, Shuffle(a, 0));
}

// RndOrder(n) places each value i at the r-th index still free, with r = output mod (n - i); the
// last value still draws once even though r must be 0, so every item takes one output, and n = 0
// gives an empty array with no draw.
TEST(RndOrder, PermutationByTheRuntimesGenerator) {
  Runtime rt;
  for (int64_t n : {0, 1, 2, 7, 50}) {
    SCOPED_TRACE(n);
    RndGen twin = Twin();
    Array* order = RndOrder(n);
    EXPECT_EQ(order->count, 0);
    ASSERT_EQ(order->len, n);
    // The i-th value goes to the r-th index still free.
    std::vector<int64_t> want(n, -1);
    for (int64_t i = 0; i < n; ++i) {
      uint64_t r = NextRnd(&twin) % static_cast<uint64_t>(n - i);
      for (auto& slot : want) {
        // The post-decrement counts down only over free slots, and r = 0 picks the first free one.
        if (slot == -1 && r-- == 0) {
          slot = i;
          break;
        }
      }
    }
    const std::vector<int64_t> got = Items<int64_t>(order);
    EXPECT_EQ(got, want);
    std::vector<int64_t> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int64_t> all(n);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
    EXPECT_EQ(NextRnd(SysRnd()), NextRnd(&twin));  // one output per item
    FreeMem(order);
  }
  // A negative count raises BadArg, while 0 is valid.
  EXPECT_RAISES(ErrCode::BadArg, RndOrder(-1));
}

// The blocks are freed only after the log is read, so at Free they are still held and logged with
// their tags; seven blocks share five tags among them.
TEST(TextResults, CarryTheirTags) {
  Runtime rt;
  TestStr pattern(u"d"), fpattern(u"f");
  const int64_t values[] = {1, 2};
  TestArray a(values, 2, 8);
  std::vector<void*> blocks = {IToS(1, 0), FToS(1),      IToSF(1, pattern), FToSF(1, fpattern),
                               Reverse(a, 8), Shuffle(a, 8), RndOrder(3)};
  rt.Free();
  const std::string log = ReadFile(rt / "Dbg.txt");
  for (const char* tag : {", Tavu@ToStr]", ", Tavu@ToStrF]", ", Tavu@Reverse]",
                          ", Tavu@Shuffle]", ", Tavu@RndOrder]"}) {
    EXPECT_NE(log.find(tag), std::string::npos) << tag;
  }
  for (void* block : blocks) FreeMem(block);
}

// A null string or array raises BadArg; CmpStr is checked only with the null as its second
// argument.
TEST(TextArguments, NullIsABadArgument) {
  TestStr s(u"1");
  EXPECT_RAISES(ErrCode::BadArg, SToI(nullptr));
  EXPECT_RAISES(ErrCode::BadArg, SToF(nullptr));
  EXPECT_RAISES(ErrCode::BadArg, IToSF(1, nullptr));
  EXPECT_RAISES(ErrCode::BadArg, FToSF(1, nullptr));
  EXPECT_RAISES(ErrCode::BadArg, CmpStr(s, nullptr));
  EXPECT_RAISES(ErrCode::BadArg, Sort(nullptr, 8, CmpWhole));
  EXPECT_RAISES(ErrCode::BadArg, Reverse(nullptr, 8));
  EXPECT_RAISES(ErrCode::BadArg, Shuffle(nullptr, 8));
}

}  // namespace
}  // namespace quarlo::test
