// Numbers to text and back, string comparison, the stable sort, reversed and shuffled
// copies and random permutations.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "misc/number_text.h"
#include "misc/random.h"
#include "platform/fp.h"
#include "quarlo/exports_decl.h"
#include "system/runtime.h"

namespace quarlo {
namespace {

constexpr int64_t kToStrLimit = 32;   // units of IToS and FToS
constexpr int64_t kToStrFLimit = 64;  // units of IToSF and FToSF
constexpr int64_t kMaxPattern = 32;   // units of a pattern, and of the format built from it
// A double has at most 767 significant decimal digits, so any "g" precision above this
// gives the same text; the C library would otherwise size its work by the precision.
constexpr uint64_t kMaxGPrecision = 1000;

struct BlockFree {
  void operator()(void* block) const { FreeBlock(block); }
};

// A number-to-text result: ASCII from the C library widened to UTF-16. Count 1, as the
// caller takes over the reference.
Str* TextResult(std::string_view narrow, const char16_t* tag) {
  std::u16string wide(narrow.size(), u'\0');
  std::transform(narrow.begin(), narrow.end(), wide.begin(),
                 [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
  Str* s = NewStr(wide, tag);
  s->count = 1;
  return s;
}

// The C library's conversions were not written for trapped invalid operations; they run in
// the default mode (whose rounding they follow anyway).
template <typename... A>
int FormatC(char* buf, size_t size, const char* format, A... args) {
  platform::FpDefaultScope mode;
  return std::snprintf(buf, size, format, args...);
}

[[noreturn]] void RaiseWithPattern(int64_t code, const Str* pattern) {
  const std::u16string text(StrUnits(pattern), static_cast<size_t>(pattern->len));
  ThrowErr(code, text.c_str());
}

bool IsDigit(char16_t u) { return u >= u'0' && u <= u'9'; }

// Reads a pattern of the form [+ or space][- or 0][width][.precision]letter and returns the
// C-library format for it ("%" in front, "ll" for a 64-bit integer before the letter).
std::string BuildFormat(const Str* pattern, bool isFloat) {
  if (!pattern) ThrowErr(ErrCode::BadArg);
  const int64_t len = pattern->len;
  if (len > kMaxPattern) RaiseWithPattern(ErrCode::Limit, pattern);
  const char16_t* u = StrUnits(pattern);
  int64_t i = 0;
  if (i < len && (u[i] == u'+' || u[i] == u' ')) ++i;
  if (i < len && (u[i] == u'-' || u[i] == u'0')) ++i;
  uint64_t width = 0;
  for (; i < len && IsDigit(u[i]); ++i) {
    width = std::min<uint64_t>(width * 10 + (u[i] - u'0'), 1000000);
  }
  int64_t dot = -1;
  uint64_t precision = 0;
  if (isFloat && i < len && u[i] == u'.') {
    dot = i++;
    for (; i < len && IsDigit(u[i]); ++i) {
      precision = std::min<uint64_t>(precision * 10 + (u[i] - u'0'), 1000000);
    }
  }
  if (i >= len) RaiseWithPattern(ErrCode::BadArg, pattern);
  const char16_t letter = u[i];
  const bool known = isFloat ? (letter == u'e' || letter == u'f' || letter == u'g')
                             : (letter == u'd' || letter == u'x' || letter == u'X');
  if (!known) RaiseWithPattern(ErrCode::BadArg, pattern);
  if (i + 1 < len) ThrowErr(ErrCode::Internal);
  const int64_t formatLen = 1 + len + (isFloat ? 0 : 3);  // "%", the pattern, "I64"
  if (formatLen > kMaxPattern) RaiseWithPattern(ErrCode::Limit, pattern);

  // Texts at least as long as their width or their "e"/"f" precision cannot fit.
  if (width > kToStrFLimit) RaiseWithPattern(ErrCode::Limit, pattern);
  if (dot >= 0 && letter != u'g' && precision > kToStrFLimit) {
    RaiseWithPattern(ErrCode::Limit, pattern);
  }

  std::string format = "%";
  const int64_t kept = (dot >= 0 && letter == u'g' && precision > kMaxGPrecision) ? dot + 1 : i;
  for (int64_t k = 0; k < kept; ++k) format += static_cast<char>(u[k]);
  if (kept != i) format += std::to_string(kMaxGPrecision);
  if (!isFloat) format += "ll";
  format += static_cast<char>(letter);
  return format;
}

Str* FormattedResult(const char* buf, int n, const Str* pattern) {
  if (n < 0 || n > kToStrFLimit) RaiseWithPattern(ErrCode::Limit, pattern);
  return TextResult(std::string_view(buf, static_cast<size_t>(n)), u"Tavu@ToStrF");
}


// An array argument: never null, never a negative length.
void CheckArray(const Array* array) {
  if (!array || array->len < 0) ThrowErr(ErrCode::BadArg);
}

// Item size -1 stands for a string: 2-byte units and a NUL after the last.
bool IsStrItem(int64_t itemSize) {
  if (itemSize == -1) return true;
  if (itemSize < 1) ThrowErr(ErrCode::BadArg);
  return false;
}

// A new block holding a copy of the argument's items, count 0, to be reordered in place (a
// string when itemSize is that of one); size is set to the width of one item.
Array* CopyToReorder(const Array* array, int64_t itemSize, const char16_t* tag, size_t& size) {
  CheckArray(array);
  const auto n = static_cast<size_t>(array->len);
  if (IsStrItem(itemSize)) {
    size = sizeof(char16_t);
    const Str* s = reinterpret_cast<const Str*>(array);
    return reinterpret_cast<Array*>(NewStr(std::u16string_view(StrUnits(s), n), tag));
  }
  size = static_cast<size_t>(itemSize);
  Array* out = NewArray(array->len, itemSize, tag);
  if (n > 0) std::memcpy(ArrayItems<char>(out), ArrayItems<char>(array), n * size);
  return out;
}

void SwapItems(char* items, size_t size, uint64_t i, uint64_t k) {
  std::swap_ranges(items + i * size, items + (i + 1) * size, items + k * size);
}

// Merges the runs [lo, mid) and [mid, hi) of src into the same range of dst; on equal
// items the left run goes first.
void Merge(const char* src, char* dst, size_t size, uint64_t lo, uint64_t mid, uint64_t hi,
           int64_t (*cmp)(const void*, const void*)) {
  uint64_t l = lo, r = mid, out = lo;
  while (l < mid && r < hi) {
    const bool takeRight = cmp(src + l * size, src + r * size) > 0;
    const uint64_t from = takeRight ? r++ : l++;
    std::memcpy(dst + out++ * size, src + from * size, size);
  }
  if (l < mid) std::memcpy(dst + out * size, src + l * size, (mid - l) * size);
  if (r < hi) std::memcpy(dst + out * size, src + r * size, (hi - r) * size);
}

}  // namespace
}  // namespace quarlo

extern "C" {

quarlo::Str* IToS(int64_t value, int64_t kind) {
  using namespace quarlo;
  constexpr const char16_t* kTag = u"Tavu@ToStr";
  char buf[kToStrLimit + 1];
  int n = 0;
  switch (kind) {
    case 0:
      n = std::snprintf(buf, sizeof buf, "%" PRId64, value);
      break;
    case 1: {
      const auto unit = static_cast<char16_t>(value & 0xFFFF);
      Str* s = NewStr(std::u16string_view(&unit, 1), kTag);
      s->count = 1;
      return s;
    }
    case 2:
      return TextResult((value & 0xFF) ? "true" : "false", kTag);
    case 3:
    case 4:
    case 5:
    case 6: {
      static constexpr uint64_t kMasks[] = {0xFF, 0xFFFF, 0xFFFFFFFF, ~0ULL};
      const uint64_t bits = static_cast<uint64_t>(value) & kMasks[kind - 3];
      n = std::snprintf(buf, sizeof buf, "%" PRIu64, bits);
      break;
    }
    default:
      ThrowErr(ErrCode::Internal);
  }
  return TextResult(std::string_view(buf, static_cast<size_t>(n)), kTag);
}

quarlo::Str* FToS(double value) {
  using namespace quarlo;
  char buf[kToStrLimit + 8];
  const int n = FormatC(buf, sizeof buf, "%g", value);
  // "%g" keeps six significant digits and a short exponent: it always fits.
  if (n < 0 || n > kToStrLimit) ThrowErr(ErrCode::Limit);
  return TextResult(std::string_view(buf, static_cast<size_t>(n)), u"Tavu@ToStr");
}

quarlo::Str* IToSF(int64_t value, quarlo::Str* pattern) {
  using namespace quarlo;
  const std::string format = BuildFormat(pattern, false);
  char buf[kToStrFLimit + 8];
  int n;
  if (format.back() == 'd') {
    n = FormatC(buf, sizeof buf, format.c_str(), static_cast<long long>(value));
  } else {
    n = FormatC(buf, sizeof buf, format.c_str(), static_cast<unsigned long long>(value));
  }
  return FormattedResult(buf, n, pattern);
}

quarlo::Str* FToSF(double value, quarlo::Str* pattern) {
  using namespace quarlo;
  const std::string format = BuildFormat(pattern, true);
  char buf[kToStrFLimit + 8];
  const int n = FormatC(buf, sizeof buf, format.c_str(), value);
  return FormattedResult(buf, n, pattern);
}

int64_t SToI(quarlo::Str* text) {
  using namespace quarlo;
  if (!text) ThrowErr(ErrCode::BadArg);
  return ParseInt({StrUnits(text), static_cast<size_t>(text->len)});
}

double SToF(quarlo::Str* text) {
  using namespace quarlo;
  if (!text) ThrowErr(ErrCode::BadArg);
  return ParseFloat({StrUnits(text), static_cast<size_t>(text->len)});
}

int64_t CmpStr(quarlo::Str* a, quarlo::Str* b) {
  using namespace quarlo;
  if (!a || !b) ThrowErr(ErrCode::BadArg);
  const char16_t* ua = StrUnits(a);
  const char16_t* ub = StrUnits(b);
  const int64_t n = std::min(a->len, b->len);
  for (int64_t i = 0; i < n; ++i) {
    if (ua[i] != ub[i]) return ua[i] < ub[i] ? -1 : 1;
  }
  if (a->len == b->len) return 0;
  return a->len < b->len ? -1 : 1;
}

void Sort(quarlo::Array* array, int64_t itemSize, int64_t (*cmp)(const void* a, const void* b)) {
  using namespace quarlo;
  CheckArray(array);
  if (!cmp || itemSize < 1) ThrowErr(ErrCode::BadArg);
  const auto n = static_cast<uint64_t>(array->len);
  if (n < 2) return;
  const auto size = static_cast<uint64_t>(itemSize);
  if (n > UINT64_MAX / size) ThrowErr(ErrCode::BadArg);
  std::unique_ptr<char, BlockFree> temp(static_cast<char*>(AllocTagged(n * size, nullptr)));
  char* items = ArrayItems<char>(array);
  char* src = items;
  char* dst = temp.get();
  for (uint64_t w = 1; w < n; w *= 2) {
    for (uint64_t s = 0; s < n; s += 2 * w) {
      const uint64_t mid = std::min(s + w, n);
      Merge(src, dst, size, s, mid, std::min(s + 2 * w, n), cmp);
    }
    std::swap(src, dst);
  }
  if (src != items) std::memcpy(items, src, n * size);
}

quarlo::Array* Reverse(quarlo::Array* array, int64_t itemSize) {
  using namespace quarlo;
  size_t size = 0;
  Array* out = CopyToReorder(array, itemSize, u"Tavu@Reverse", size);
  const auto n = static_cast<uint64_t>(out->len);
  for (uint64_t i = 0; i < n / 2; ++i) SwapItems(ArrayItems<char>(out), size, i, n - 1 - i);
  return out;
}

quarlo::Array* Shuffle(quarlo::Array* array, int64_t itemSize) {
  using namespace quarlo;
  // No array is a bad argument, started or not, as for the other array exports.
  if (!array) ThrowErr(ErrCode::BadArg);
  RequireStarted();
  size_t size = 0;
  Array* out = CopyToReorder(array, itemSize, u"Tavu@Shuffle", size);
  const auto n = static_cast<uint64_t>(out->len);
  for (uint64_t i = 0; i + 1 < n; ++i) {
    const uint64_t k = i + NextRnd(SysRnd()) % (n - i);
    if (k != i) SwapItems(ArrayItems<char>(out), size, i, k);
  }
  return out;
}

quarlo::Array* RndOrder(int64_t n) {
  quarlo::RequireStarted();
  using namespace quarlo;
  if (n < 0) ThrowErr(ErrCode::BadArg);
  Array* out = NewArray(n, sizeof(int64_t), u"Tavu@RndOrder");
  int64_t* items = ArrayItems<int64_t>(out);
  std::fill(items, items + n, -1);
  for (int64_t i = 0; i < n; ++i) {
    // Store i in the r-th item that is still free.
    uint64_t r = NextRnd(SysRnd()) % static_cast<uint64_t>(n - i);
    for (int64_t k = 0; k < n; ++k) {
      if (items[k] != -1) continue;
      if (r == 0) {
        items[k] = i;
        break;
      }
      --r;
    }
  }
  return out;
}

}  // extern "C"
