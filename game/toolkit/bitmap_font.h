// Text from a glyph sheet: one cell per character code from 32 up, sixteen cells a row,
// one textured quad per character, monospaced; and numbers as fixed-width text.
#pragma once

#include <cstdint>

#include "toolkit/object.h"

namespace varno {

class BitmapFont : public RootObject {
 public:
  // Loads the default sheet "font_128_64.lmtex" of 64 by 128 texel cells.
  virtual void Init();
  virtual void LoadTex(quarlo::Str* path, double cellW, double cellH);
  virtual int64_t GetDigitCode(int64_t n);
  virtual int64_t GetCharCode(char16_t c);
  virtual double GetSrcX(int64_t code);
  virtual double GetSrcY(int64_t code);
  virtual char16_t GetDigitChar(int64_t d);
  // The lowest width digits of n, right-aligned, filled with 0 digits or blanks. A negative
  // width gives the empty text.
  virtual StrRef NumToStr(int64_t n, int64_t width, bool zeroPad);
  // Draws text with its top-left corner at (x, y), each character w by h; a null text
  // draws nothing.
  virtual void DrawStr(quarlo::Str* text, double x, double y, double w, double h, double alpha);

 private:
  TexRef sheet;
  double cellW = 0;
  double cellH = 0;
  StrRef digitBuf;  // the latest NumToStr's characters, lowest digit first
  StrRef textBuf;   // the latest NumToStr's result
};

}  // namespace varno
