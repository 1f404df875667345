/*
 * Keeps the combo count, its countdown and the two scores, and draws them with its own font. A hit
 * calls AddCombo to refill the countdown, and ActCombo, called once per frame, drops the combo
 * when the countdown runs out. The score and hi-score texts are rebuilt only when their values
 * change; Draw joins each label to its digits.
 */
#include "score.h"

#include <string>

#include "toolkit/int_math.h"

namespace varno {
namespace {

// The runtime's IToS kind for plain decimal text.
namespace IToSKind {
inline constexpr int64_t Int = 0;
}

Ref<Vec> MakeVec(double x, double y) {
  Ref<Vec> v = new Vec;
  v->Set(x, y);
  return v;
}

// A view over the string's len UTF-16 units, without copying them.
std::u16string_view Units(const StrRef& s) {
  return {quarlo::StrUnits(s.get()), static_cast<size_t>(s->len)};
}

// A label and its digits as one new text.
StrRef Join(const StrRef& a, const StrRef& b) {
  std::u16string joined(Units(a));
  joined.append(Units(b));
  return MakeStr(joined);
}

}  // namespace

void Score::Init() {
  comboNumSize = MakeVec(75, 150);
  comboNumPos = MakeVec(50, 50);
  comboLabelSize = MakeVec(50, 100);
  comboLabelPos = MakeVec(120, 160);
  comboLabel = MakeStr(u"COMBO!");
  // The gauge takes its maximum from the combo time, so that comes first.
  comboTimeMax = 180;
  comboTime = comboTimeMax;
  gauge = new Gauge;
  gauge->Init(180, 20, 220, 240, comboTimeMax);
  font = new BitmapFont;
  font->Init();
  combo = 0;
  score = 0;
  scoreDigits = 12;
  scoreText = font->NumToStr(0, scoreDigits, true);
  scoreLabel = MakeStr(u"SCORE:");
  scoreSize = MakeVec(30, 60);
  scorePos = MakeVec(1010, 90);
  hiscore = 0;
  hiscoreText = font->NumToStr(0, scoreDigits, true);
  hiscoreLabel = MakeStr(u"HISCORE:");
  hiscoreSize = MakeVec(30, 60);
  hiscorePos = MakeVec(950, 30);
}

void Score::LoadTex(double viewX, double viewY, double viewW, double viewH) {
  gauge->LoadTex(viewX, viewY, viewW, viewH, MakeStr(u"combo.lmtex").get());
}

int64_t Score::GetCombo() { return combo; }
void Score::SetCombo(int64_t n) { combo = n; }

void Score::AddCombo() {
  combo = WrapAdd(combo, 1);
  comboTime = comboTimeMax;
}

void Score::AddScore(int64_t points) {
  // Wraps rather than overflowing: the display shows the low twelve digits anyway.
  score = WrapAdd(score, points);
  scoreText = font->NumToStr(score, scoreDigits, true);
}

int64_t Score::GetScore() { return score; }
int64_t Score::GetHiscore() { return hiscore; }

void Score::SetHiscore(int64_t n) {
  hiscore = n;
  hiscoreText = font->NumToStr(n, scoreDigits, true);
}

// The combo outlives its last hit by comboTimeMax + 1 frames: from 180 it drops on the 181st call,
// when the time reaches -1. The time then rests at 0.
void Score::ActCombo() {
  comboTime = comboTime - 1;
  if (comboTime < 0) {
    combo = 0;
    comboTime = 0;
  }
}

void Score::Draw(double viewX, double viewY) {
  // The gauge, label and count appear only while a combo is running.
  if (combo > 0) {
    gauge->Draw(viewX, viewY, comboTime);
    font->DrawStr(comboLabel.get(), comboLabelPos->GetX(), comboLabelPos->GetY(),
                  comboLabelSize->GetX(), comboLabelSize->GetY(), 1.0);
    StrRef count = StrRef::Adopt(engine.IToS(combo, IToSKind::Int));
    font->DrawStr(count.get(), comboNumPos->GetX(), comboNumPos->GetY(), comboNumSize->GetX(),
                  comboNumSize->GetY(), 1.0);
  }
  StrRef line = Join(scoreLabel, scoreText);
  font->DrawStr(line.get(), scorePos->GetX(), scorePos->GetY(), scoreSize->GetX(),
                scoreSize->GetY(), 1.0);
  StrRef hiLine = Join(hiscoreLabel, hiscoreText);
  font->DrawStr(hiLine.get(), hiscorePos->GetX(), hiscorePos->GetY(), hiscoreSize->GetX(),
                hiscoreSize->GetY(), 1.0);
}

}  // namespace varno
