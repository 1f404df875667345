// Text streams: the token rules of the readers, number conversion and the writers.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>

#include "misc/number_text.h"
#include "fixture.h"

namespace quarlo::test {
namespace {

// The byte-order mark unit, which the readers drop.
constexpr char16_t kBom = 0xFEFF;

// Writes each unit low byte first, so u'a' (0x0061) becomes the byte 0x61 and then 0x00.
std::string Utf16(std::u16string_view units) {
  std::string bytes;
  for (char16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

class TextStream : public testing::Test {
 protected:
  // A read stream over a file holding the units (and any extra bytes).
  Stream* Over(std::u16string_view units, std::string_view extra = "") {
    // Each call rewrites text.txt and replaces the fixture's stream, so a test can open one input
    // after another.
    WriteFile(rt / "text.txt", Utf16(units) + std::string(extra));
    TestStr path(u"text.txt");
    stream.reset(LoadFileStream(nullptr, path, StreamMode::Read));
    return stream.get();
  }
  std::u16string Str(Stream* s) {
    // Copies the token's units and frees the token, so callers only compare plain strings.
    quarlo::Str* token = ReadStreamStr(s);
    std::u16string units = Units(token);
    FreeMem(token);
    return units;
  }
  void SetSplit(Stream* s, std::u16string_view chars) {
    TestStr c(chars);
    SetSplitChars(s, c);
  }
  Runtime rt;
  StreamRef stream;
};

TEST_F(TextStream, TokensEndAtDelimitersAndAtTheEnd) {
  // The comma ends 12 and the end of the file ends 34; with nothing left, a third read is refused.
  Stream* s = Over(u"12,34");
  EXPECT_EQ(ReadStreamInt(s), 12);
  EXPECT_EQ(ReadStreamInt(s), 34);
  EXPECT_RAISES(ErrCode::BadArg, ReadStreamInt(s));

  // The leading mark is dropped, and CR LF ends "abc" and leaves nothing more to read.
  s = Over(std::u16string(1, kBom) + u"abc\r\n");
  EXPECT_EQ(Str(s), u"abc");
  EXPECT_RAISES(ErrCode::BadArg, ReadStreamStr(s));

  // Runs of delimiters, NUL, CR and LF among them, are skipped; space and tab are text.
  s = Over(std::u16string(u",,\r\n\0 a\tb ,,c", 14));
  EXPECT_EQ(Str(s), u" a\tb ");
  EXPECT_EQ(Str(s), u"c");

  // A byte-order mark is dropped wherever it stands.
  s = Over(u"a" + std::u16string(1, kBom) + u"b," + std::u16string(1, kBom));
  // The mark inside the token is dropped to give "ab", and the one after the comma leaves no
  // token, so the next read is refused.
  EXPECT_EQ(Str(s), u"ab");
  EXPECT_RAISES(ErrCode::BadArg, ReadStreamStr(s));

  s = Over(u"");
  EXPECT_RAISES(ErrCode::BadArg, ReadStreamStr(s));
}

TEST_F(TextStream, SplitCharactersAreTheStreamsOwn) {
  Stream* s = Over(u"a  b");
  // By default a space is text, so "a  b" is one token.
  EXPECT_EQ(Str(s), u"a  b");

  s = Over(u"a  b,c");
  // With space as the only split character, the run of two spaces is one break and the comma
  // becomes text.
  SetSplit(s, u" ");
  EXPECT_EQ(s->splitNum, 1);
  EXPECT_EQ(Str(s), u"a");
  EXPECT_EQ(Str(s), u"b,c");

  s = Over(u"x;y|z,w\nv");
  SetSplit(s, u";|");
  EXPECT_EQ(Str(s), u"x");
  EXPECT_EQ(Str(s), u"y");
  // A line feed still ends "z,w" while ";|" is set; an empty set gives splitNum 0.
  EXPECT_EQ(Str(s), u"z,w");
  SetSplit(s, u"");
  EXPECT_EQ(s->splitNum, 0);
  EXPECT_EQ(Str(s), u"v");
}

TEST_F(TextStream, CharsSkipDelimitersAndMarks) {
  Stream* s = Over(u",\rx" + std::u16string(1, kBom) + u"\n y");
  // The comma, CR, mark and LF are skipped, but the space is returned as a character.
  EXPECT_EQ(ReadStreamChar(s), u'x');
  EXPECT_EQ(ReadStreamChar(s), u' ');
  EXPECT_EQ(ReadStreamChar(s), u'y');
  EXPECT_RAISES(ErrCode::BadArg, ReadStreamChar(s));
}

TEST_F(TextStream, AnOddByteAtTheEndIsBadData) {
  // "ab" plus one stray byte makes the whole token read fail rather than return "ab"; a lone byte
  // fails a character read the same way.
  Stream* s = Over(u"ab", "c");
  EXPECT_RAISES(ErrCode::BadArg, ReadStreamStr(s));
  s = Over(u"", "c");
  EXPECT_RAISES(ErrCode::BadArg, ReadStreamChar(s));
}

TEST_F(TextStream, NumberTokensHoldAtMost31Units) {
  const std::u16string nines31(31, u'9');
  Stream* s =
      Over(nines31 + u"," + std::u16string(30, u'0') + u"7," + std::u16string(32, u'1') + u",5");
  // 31 nines exceed INT64_MAX and saturate to it; 30 zeros then 7 is 31 units and reads as 7; 32
  // ones are one unit too many and raise Limit.
  EXPECT_EQ(ReadStreamInt(s), INT64_MAX);
  EXPECT_EQ(ReadStreamInt(s), 7);
  EXPECT_RAISES(ErrCode::Limit, ReadStreamInt(s));

  s = Over(std::u16string(32, u'2'));
  // The float reader has the same 31-unit cap, while the string reader takes 40 units.
  EXPECT_RAISES(ErrCode::Limit, ReadStreamFloat(s));
  s = Over(std::u16string(40, u'3'));
  EXPECT_EQ(Str(s), std::u16string(40, u'3'));
}

TEST_F(TextStream, NumbersReadLikeTheTextConversions) {
  Stream* s = Over(u" -42abc,zz,1.5e3x,-0.25,0x10,inf");
  // A leading space is skipped and reading stops at the first unit outside a number: "zz" gives 0,
  // "1.5e3x" gives 1500, and "0x10" and "inf" give 0.
  EXPECT_EQ(ReadStreamInt(s), -42);
  EXPECT_EQ(ReadStreamInt(s), 0);
  EXPECT_EQ(ReadStreamFloat(s), 1500.0);
  EXPECT_EQ(ReadStreamFloat(s), -0.25);
  EXPECT_EQ(ReadStreamFloat(s), 0.0);
  EXPECT_EQ(ReadStreamFloat(s), 0.0);
}

TEST(NumberText, IntegersFollowTheDecimalGrammar) {
  const std::vector<std::pair<std::u16string, int64_t>> cases = {
      {u"  42abc", 42},
      {u"abc", 0},
      {u"", 0},
      {u"+17", 17},
      {u"-17", -17},
      {u"\t\v\f 8", 8},
      {u"- 5", 0},
      {u"0x10", 0},
      {u"007", 7},
      {u"9223372036854775807", INT64_MAX},
      {u"9223372036854775808", INT64_MAX},
      {u"99999999999999999999", INT64_MAX},
      {u"-9223372036854775808", INT64_MIN},
      {u"-9223372036854775809", INT64_MIN},
      {u"-99999999999999999999999", INT64_MIN},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(ToUtf8(text));
    // Overflow saturates at INT64_MAX or INT64_MIN; a sign must touch the digits, and hex is not
    // read.
    EXPECT_EQ(ParseInt(text), value);
  }
}

TEST(NumberText, FloatsFollowTheDecimalGrammar) {
  const std::vector<std::pair<std::u16string, double>> cases = {
      {u"1.5e3x", 1500.0}, {u"  2.5", 2.5},      {u"-0.5", -0.5},
      {u"+.5", 0.5},       {u"5.", 5.0},         {u"1e", 1.0},
      {u"1e+", 1.0},       {u"2E-2", 0.02},      {u"3e+2z", 300.0},
      {u".", 0.0},         {u"-", 0.0},          {u"e5", 0.0},
      {u"0x10", 0.0},      {u"inf", 0.0},        {u"nan", 0.0},
      {u"1,5", 1.0},       {u"1e400", HUGE_VAL}, {u"-1e400", -HUGE_VAL},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(ToUtf8(text));
    // An exponent with no digits is ignored, as in "1e" and "1e+"; a comma stops the number, and
    // values too large give HUGE_VAL with their sign.
    EXPECT_EQ(ParseFloat(text), value);
  }
}

// The program's mode: round toward zero, invalid operations trapped.
class ProgramFpMode {
 public:
  // Saves MXCSR and restores it on destruction, so the changed rounding and traps stay inside the
  // scope.
  ProgramFpMode() : saved_(_mm_getcsr()) { _mm_setcsr(0x7F00); }
  ~ProgramFpMode() { _mm_setcsr(saved_); }

 private:
  unsigned saved_;
};

TEST(NumberText, RoundsToNearestInTheProgramsMode) {
  const double third = 1.0 / 3.0, twoThirds = 2.0 / 3.0;
  double parsed;
  std::u16string formatted;
  {
    ProgramFpMode mode;
    // Even with round toward zero, "0.1" parses to the nearest double and 2/3 formats as 0.666667,
    // where cutting at six digits would give 0.666666.
    parsed = ParseFloat(u"0.1");
    formatted = FormatFloat(twoThirds);
  }
  EXPECT_EQ(parsed, 0.1);
  EXPECT_EQ(formatted, u"0.666667");
  // Outside the scope, 1/3 is also formatted to six digits.
  EXPECT_EQ(FormatFloat(third), u"0.333333");
}

TEST_F(TextStream, WritersPutTheUnitsAndNothingElse) {
  {
    TestStr path(u"out.txt");
    StreamRef w(LoadFileStream(nullptr, path, StreamMode::Write));
    TestStr text(u"名前");
    // Nothing is written between values and no mark is added; floats use six significant digits,
    // so 1234567.0 becomes 1.23457e+06, and INT64_MIN is written in full.
    WriteStreamStr(w.get(), text);
    WriteStreamChar(w.get(), u',');
    WriteStreamInt(w.get(), -7);
    WriteStreamChar(w.get(), u',');
    WriteStreamInt(w.get(), INT64_MIN);
    WriteStreamChar(w.get(), u',');
    WriteStreamFloat(w.get(), 0.25);
    WriteStreamChar(w.get(), u',');
    WriteStreamFloat(w.get(), 1234567.0);
    WriteStreamChar(w.get(), u'\r');
    WriteStreamChar(w.get(), u'\n');
    // A write stream has nothing to read: it is always at its end.
    EXPECT_RAISES(ErrCode::BadArg, ReadStreamStr(w.get()));
    EXPECT_RAISES(ErrCode::BadArg, ReadStreamChar(w.get()));
  }
  EXPECT_EQ(ReadFile(rt / "out.txt"), Utf16(u"名前,-7,-9223372036854775808,0.25,1.23457e+06\r\n"));

  Stream* s = Over(u"-7");
  TestStr text(u"x");
  // Every writer on a read stream raises Internal and leaves the position alone, so "-7" is still
  // read afterward.
  EXPECT_RAISES(ErrCode::Internal, WriteStreamStr(s, text));
  EXPECT_RAISES(ErrCode::Internal, WriteStreamInt(s, 1));
  EXPECT_RAISES(ErrCode::Internal, WriteStreamChar(s, u'x'));
  EXPECT_RAISES(ErrCode::Internal, WriteStreamFloat(s, 1.0));
  EXPECT_EQ(ReadStreamInt(s), -7);
}

TEST(TextPackStream, ReadsTokensFromAPackEntry) {
  ResourceRuntime r(
      true, {{u"table.txt", Utf16(std::u16string(1, kBom) + u"3,0.5,name\r\n")}, {u"next", "zz"}});
  TestStr name(u"table.txt");
  StreamRef s(LoadPackStream(nullptr, name));
  ASSERT_TRUE(s);
  // The mark is dropped, and the comma and CR LF split the entry into 3, 0.5 and "name".
  EXPECT_EQ(ReadStreamInt(s.get()), 3);
  EXPECT_EQ(ReadStreamFloat(s.get()), 0.5);
  quarlo::Str* token = ReadStreamStr(s.get());
  EXPECT_EQ(Units(token), u"name");
  FreeMem(token);
  // The entry ends here, whatever follows it in the pack.
  EXPECT_RAISES(ErrCode::BadArg, ReadStreamChar(s.get()));
}

}  // namespace
}  // namespace quarlo::test
