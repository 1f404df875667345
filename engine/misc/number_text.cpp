#include "misc/number_text.h"

#include <locale.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "platform/fp.h"

namespace quarlo {
namespace {

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

size_t SkipSpace(std::u16string_view t) {
  size_t i = 0;
  while (i < t.size() && IsSpace(t[i])) ++i;
  return i;
}

std::u16string Widen(const char* text) {
  std::u16string out;
  while (*text) out += static_cast<char16_t>(static_cast<unsigned char>(*text++));
  return out;
}

// The C locale, whatever the process has set: the decimal point is always ".".
locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

}  // namespace

int64_t ParseInt(std::u16string_view t) {
  size_t i = SkipSpace(t);
  bool negative = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
  // The magnitude is gathered up to 2^63, the largest that either sign can take.
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  uint64_t magnitude = 0;
  for (; i < t.size() && IsDigit(t[i]); ++i) {
    uint64_t digit = t[i] - u'0';
    magnitude = magnitude > (kLimit - digit) / 10 ? kLimit : magnitude * 10 + digit;
  }
  if (negative) return magnitude == kLimit ? INT64_MIN : -static_cast<int64_t>(magnitude);
  return magnitude >= kLimit ? INT64_MAX : static_cast<int64_t>(magnitude);
}

double ParseFloat(std::u16string_view t) {
  size_t i = SkipSpace(t);
  std::string number;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) number += static_cast<char>(t[i++]);
  size_t digits = 0;
  for (; i < t.size() && IsDigit(t[i]); ++i, ++digits) number += static_cast<char>(t[i]);
  if (i < t.size() && t[i] == u'.') {
    number += '.';
    for (++i; i < t.size() && IsDigit(t[i]); ++i, ++digits) number += static_cast<char>(t[i]);
  }
  if (digits == 0) return 0.0;
  // The exponent counts only with at least one digit.
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < t.size() && (t[j] == u'+' || t[j] == u'-')) exponent += static_cast<char>(t[j++]);
    size_t expDigits = 0;
    for (; j < t.size() && IsDigit(t[j]); ++j, ++expDigits) exponent += static_cast<char>(t[j]);
    if (expDigits > 0) number += exponent;
  }
  // Rounded to nearest, as the text promises, whatever mode the caller's thread runs in.
  platform::FpDefaultScope fp;
  return strtod_l(number.c_str(), nullptr, CLocale());
}

std::u16string FormatInt(int64_t value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%" PRId64, value);
  return Widen(buf);
}

std::u16string FormatFloat(double value) {
  char buf[48];
  {
    platform::FpDefaultScope fp;
    locale_t caller = uselocale(CLocale());
    std::snprintf(buf, sizeof buf, "%g", value);
    uselocale(caller);
  }
  return Widen(buf);
}

}  // namespace quarlo
