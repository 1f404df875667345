// The stage's combo counter with its time-out, the score and the hi-score, and the
// heads-up display that shows them over the finished picture.
#pragma once

#include <cstdint>

#include "toolkit/bitmap_font.h"
#include "toolkit/gauge.h"
#include "toolkit/object.h"
#include "toolkit/vec.h"

namespace varno {

class Score : public RootObject {
 public:
  virtual void Init();
  virtual void LoadTex(double viewX, double viewY, double viewW, double viewH);
  virtual int64_t GetCombo();
  virtual void SetCombo(int64_t n);
  virtual void AddCombo();
  virtual void AddScore(int64_t points);
  virtual int64_t GetScore();
  virtual int64_t GetHiscore();
  virtual void SetHiscore(int64_t n);
  virtual void ActCombo();
  virtual void Draw(double viewX, double viewY);

  // Plain reads for tests and frame traces.
  int64_t ComboTime() const { return comboTime; }

 private:
  Ref<Vec> comboNumSize;
  Ref<Vec> comboNumPos;
  Ref<Vec> comboLabelSize;
  Ref<Vec> comboLabelPos;
  StrRef comboLabel;
  Ref<Gauge> gauge;
  Ref<BitmapFont> font;
  int64_t combo = 0;
  int64_t comboTime = 0;
  int64_t comboTimeMax = 0;
  int64_t score = 0;
  StrRef scoreText;
  int64_t scoreDigits = 0;
  StrRef scoreLabel;
  Ref<Vec> scoreSize;
  Ref<Vec> scorePos;
  int64_t hiscore = 0;
  StrRef hiscoreText;
  StrRef hiscoreLabel;
  Ref<Vec> hiscoreSize;
  Ref<Vec> hiscorePos;
};

}  // namespace varno
