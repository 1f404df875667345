// Numbers read from and written as text: the conversions and the text streams share them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarlo {

// Leading white space, an optional sign, decimal digits up to the first other unit;
// 0 without digits; values beyond 64 bits give the largest or smallest value.
int64_t ParseInt(std::u16string_view text);
// Leading white space, then the longest prefix of the form [sign] digits [. digits]
// [e|E [sign] digits] (digits on at least one side of the point), rounded to the
// nearest double; 0 when there is none. No hexadecimal, infinities or NaN.
double ParseFloat(std::u16string_view text);

std::u16string FormatInt(int64_t value);   // signed decimal
std::u16string FormatFloat(double value);  // as "%g"

}  // namespace quarlo
