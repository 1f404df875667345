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
  EXPECT_EQ(s->count, 1);
  EXPECT_EQ(StrUnits(s)[s->len], u'\0');
  std::u16string text = Units(s);
  FreeMem(s);
  return text;
}

template <typename T>
std::vector<T> Items(Array* a) {
  return std::vector<T>(ArrayItems<T>(a), ArrayItems<T>(a) + a->len);
}

// Checks the error a body raises, its text included (nullopt: no text).
void ExpectError(const std::function<void()>& body, int64_t code,
                 std::optional<std::u16string> text) {
  auto raised = Catch(body);
  ASSERT_TRUE(raised.has_value()) << "expected error " << code;
  EXPECT_EQ(raised->code, code);
  EXPECT_EQ(raised->text, text);
}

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

TEST(IToS, KindOutsideTheTableRaisesInternal) {
  for (int64_t kind : {int64_t{7}, int64_t{-1}, INT64_MAX}) {
    ExpectError([&] { IToS(1, kind); }, ErrCode::Internal, std::nullopt);
  }
}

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
  GameFpScope mode;
  EXPECT_EQ(Take(FToS(2.0 / 3.0)), u"0.666667");
  const std::u16string nan = Take(FToS(NAN));
  EXPECT_NE(nan.find(u"nan"), std::u16string::npos);
}

TEST(IToSF, FormatsBySpec) {
  struct Case {
    int64_t value;
    std::u16string spec, want;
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
    TestStr spec(c.spec);
    EXPECT_EQ(Take(IToSF(c.value, spec)), c.want) << c.value;
  }
}

TEST(IToSF, SpecErrors) {
  struct Case {
    std::u16string spec;
    int64_t code;
    bool specAsText;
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
    SCOPED_TRACE(std::string(c.spec.begin(), c.spec.end()));
    TestStr spec(c.spec);
    ExpectError([&] { IToSF(1, spec); }, c.code,
                c.specAsText ? std::optional<std::u16string>(c.spec) : std::nullopt);
  }
}

TEST(FToSF, FormatsBySpec) {
  struct Case {
    double value;
    std::u16string spec, want;
  };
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
    TestStr spec(c.spec);
    EXPECT_EQ(Take(FToSF(c.value, spec)), c.want) << c.value;
  }
}

TEST(FToSF, SpecErrors) {
  struct Case {
    double value;
    std::u16string spec;
    int64_t code;
    bool specAsText;
  };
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
    SCOPED_TRACE(std::string(c.spec.begin(), c.spec.end()));
    TestStr spec(c.spec);
    ExpectError([&] { FToSF(c.value, spec); }, c.code,
                c.specAsText ? std::optional<std::u16string>(c.spec) : std::nullopt);
  }
}

TEST(FToSF, UnderTheProgramsMode) {
  GameFpScope mode;
  TestStr spec(u".3f");
  EXPECT_EQ(Take(FToSF(2.0 / 3.0, spec)), u"0.667");
  TestStr general(u"g");
  EXPECT_NO_THROW(FreeMem(FToSF(NAN, general)));
}

}  // namespace
}  // namespace quarlo::test
