/*
 * Draws a bar as two one-frame animations: a fill from the given texture and a frame from
 * gauge.lmtex. Init sets the sizes and the value scale. LoadTex must follow it, since it registers
 * the animation ids that Init sets.
 */
#include "toolkit/gauge.h"

namespace varno {

void Gauge::Init(double halfW, double halfH, double offX, double offY, int64_t max) {
  fillAnime = 100;
  frameAnime = 100;
  Ref<Vec> half = new Vec;
  half->Set(halfW, halfH);
  halfSize = half;
  Ref<Vec> off = new Vec;
  off->Set(offX, offY);
  offset = off;
  this->max = max;
  // Without a positive maximum there is no proportion: the fill stays empty.
  scale = max < 1 ? 0 : halfW / static_cast<double>(max);
}

void Gauge::LoadTex(double viewX, double viewY, double viewW, double viewH,
                    quarlo::Str* fillPath) {
  Ref<AnimeSheet> fill = new AnimeSheet;
  fillSheet = fill;
  fill->LoadTex(fillPath);
  fill->Init(1, viewX, viewY, viewW, viewH);
  fill->SetAnime(fillAnime, true, 2);
  fill->AddFrame(fillAnime, 0, 0, 32, 32, 0, 15);

  Ref<AnimeSheet> frame = new AnimeSheet;
  frameSheet = frame;
  frame->LoadTex(MakeStr(u"gauge.lmtex").get());
  frame->Init(1, viewX, viewY, viewW, viewH);
  frame->SetAnime(frameAnime, true, 1);
  frame->AddFrame(frameAnime, 0, 0, 256, 32, 0, 15);
}

void Gauge::Draw(double x, double y, int64_t value) {
  const double cx = x + offset->GetX();
  const double cy = y + offset->GetY();
  // The fill is centred like the frame, so it grows from the middle both ways; with half width 128
  // and max 100, a value of 50 gives a fill of half width 64.
  fillSheet->Draw(fillAnime, 0, cx, cy, scale * static_cast<double>(value), halfSize->GetY(), 0,
                  1.0, x, y);
  frameSheet->Draw(frameAnime, 0, x + offset->GetX(), y + offset->GetY(), halfSize->GetX(),
                   halfSize->GetY(), 0, 1.0, x, y);
}

}  // namespace varno
