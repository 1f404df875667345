// Text on a stream: UTF-16 little-endian units cut into tokens at delimiters.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "misc/number_text.h"
#include "file/stream.h"
#include "quarlo/exports_decl.h"
#include "system/runtime.h"

namespace quarlo {
namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr size_t kMaxNumberUnits = 31;

bool IsDelimiter(const Stream* s, char16_t unit) {
  if (unit == 0 || unit == u'\n' || unit == u'\r') return true;
  for (int64_t i = 0; i < s->splitNum; ++i) {
    if (s->splitChars[i] == unit) return true;
  }
  return false;
}

// The next unit of a stream not at its end; an odd byte at the end is bad data.
char16_t ReadUnit(Stream* s) {
  uint8_t b[2];
  if (ReadStreamRaw(s, b, 2) < 2) ThrowErr(ErrCode::BadArg);
  return static_cast<char16_t>(b[0] | (b[1] << 8));
}

// Delimiters before the token are skipped and the one after it is consumed. A token
// may also end with the data; maxUnits + 1 units raise 1001.
std::u16string ReadToken(Stream* s, size_t maxUnits) {
  std::u16string token;
  for (;;) {
    if (ChkEndStream(s)) {
      if (token.empty()) ThrowErr(ErrCode::BadArg);
      return token;
    }
    char16_t unit = ReadUnit(s);
    if (unit == kByteOrderMark) continue;
    if (IsDelimiter(s, unit)) {
      if (!token.empty()) return token;
      continue;
    }
    if (token.size() == maxUnits) ThrowErr(ErrCode::Limit);
    token += unit;
  }
}

void WriteUnits(Stream* s, std::u16string_view units) {
  std::vector<uint8_t> bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<uint8_t>(u >> 8));
  }
  WriteStreamBytes(s, bytes.data(), bytes.size());
}

}  // namespace
}  // namespace quarlo

using namespace quarlo;

extern "C" {

void SetSplitChars(Stream* s, Str* chars) {
  // The new set is in place before the old one goes, so a failed allocation leaves the
  // stream as it was.
  auto* units = static_cast<char16_t*>(
      AllocTagged(static_cast<uint64_t>(chars->len) * sizeof(char16_t), nullptr));
  if (chars->len > 0)
    std::memcpy(units, StrUnits(chars), static_cast<size_t>(chars->len) * sizeof(char16_t));
  FreeBlock(s->splitChars);
  s->splitChars = units;
  s->splitNum = chars->len;
}

Str* ReadStreamStr(Stream* s) { return NewStr(ReadToken(s, SIZE_MAX), u"File@ReadStr"); }

int64_t ReadStreamInt(Stream* s) { return ParseInt(ReadToken(s, kMaxNumberUnits)); }

double ReadStreamFloat(Stream* s) { return ParseFloat(ReadToken(s, kMaxNumberUnits)); }

char16_t ReadStreamChar(Stream* s) {
  for (;;) {
    if (ChkEndStream(s)) ThrowErr(ErrCode::BadArg);
    char16_t unit = ReadUnit(s);
    if (unit != kByteOrderMark && !IsDelimiter(s, unit)) return unit;
  }
}

void WriteStreamStr(Stream* s, Str* text) {
  WriteUnits(s, std::u16string_view(StrUnits(text), static_cast<size_t>(text->len)));
}

void WriteStreamInt(Stream* s, int64_t value) { WriteUnits(s, FormatInt(value)); }

void WriteStreamChar(Stream* s, char16_t ch) { WriteUnits(s, std::u16string_view(&ch, 1)); }

void WriteStreamFloat(Stream* s, double value) { WriteUnits(s, FormatFloat(value)); }

}  // extern "C"
