#include "toolkit/bitmap_font.h"

namespace varno {
namespace {

constexpr char16_t kBlank = u' ';
constexpr char16_t kZero = u'0';
constexpr int64_t kFirstCode = 32;
constexpr int64_t kCellsPerRow = 16;

// A new text of width code-0 units, held by its creator alone.
StrRef BlankText(int64_t width) {
  // A width whose byte count would not fit is a fault of the caller, not a small block.
  if (width > INT64_MAX / 2 - 16) Raise(quarlo::ErrCode::Internal);
  auto* s = static_cast<quarlo::Str*>(engine.AllocMem(quarlo::StrBytes(width), nullptr));
  s->count = 0;
  s->len = width;
  for (int64_t i = 0; i <= width; ++i) quarlo::StrUnits(s)[i] = 0;
  return StrRef(s);
}

}  // namespace

void BitmapFont::Init() {
  sheet = LoadTexture(MakeStr(u"font_128_64.lmtex").get());
  cellW = 64;
  cellH = 128;
}

void BitmapFont::LoadTex(quarlo::Str* path, double cellW, double cellH) {
  sheet = LoadTexture(path);
  this->cellW = cellW;
  this->cellH = cellH;
}

int64_t BitmapFont::GetDigitCode(int64_t n) { return n + 48; }

int64_t BitmapFont::GetCharCode(char16_t c) { return static_cast<int64_t>(c); }

double BitmapFont::GetSrcX(int64_t code) {
  return cellW * static_cast<double>((code - kFirstCode) % kCellsPerRow);
}

double BitmapFont::GetSrcY(int64_t code) {
  return cellH * static_cast<double>((code - kFirstCode) / kCellsPerRow);
}

char16_t BitmapFont::GetDigitChar(int64_t d) {
  return d >= 0 && d <= 9 ? static_cast<char16_t>(kZero + d) : kBlank;
}

StrRef BitmapFont::NumToStr(int64_t n, int64_t width, bool zeroPad) {
  if (width < 0) width = 0;
  // Fresh buffers each time: a text handed out earlier stays as its holder saw it.
  digitBuf = BlankText(width);
  textBuf = BlankText(width);
  char16_t* digits = quarlo::StrUnits(digitBuf.get());
  char16_t* text = quarlo::StrUnits(textBuf.get());
  for (int64_t i = 0; i < width; ++i) {
    if (n > 0) {
      digits[i] = GetDigitChar(n % 10);
      n = (n - n % 10) / 10;
    } else {
      digits[i] = zeroPad ? kZero : kBlank;
    }
  }
  for (int64_t j = 0; j < width; ++j) text[width - 1 - j] = digits[j];
  return textBuf;
}

void BitmapFont::DrawStr(quarlo::Str* text, double x, double y, double w, double h,
                         double alpha) {
  if (!text) return;
  const char16_t* units = quarlo::StrUnits(text);
  for (int64_t i = 0; i < text->len; ++i) {
    const int64_t code = GetCharCode(units[i]);
    engine.DrawTex(sheet.get(), GetSrcX(code), GetSrcY(code), cellW, cellH,
                   x + w * static_cast<double>(i), y, w, h, 1, 1, 1, alpha);
  }
}

}  // namespace varno
