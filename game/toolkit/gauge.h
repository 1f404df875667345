// A horizontal bar showing a value between 0 and a maximum: a fill stretched in proportion
// to the value under a frame of the full size, placed by an offset from the point given
// to Draw, which is also the view point, so the bar keeps its place on the screen.
#pragma once

#include <cstdint>

#include "toolkit/anime_sheet.h"
#include "toolkit/object.h"
#include "toolkit/vec.h"

namespace varno {

class Gauge : public RootObject {
 public:
  virtual void Init(double halfW, double halfH, double offX, double offY, int64_t max);
  virtual void LoadTex(double viewX, double viewY, double viewW, double viewH,
                       quarlo::Str* fillPath);
  virtual void Draw(double x, double y, int64_t value);

 private:
  Ref<AnimeSheet> fillSheet;
  Ref<AnimeSheet> frameSheet;
  int64_t fillAnime = 0;
  int64_t frameAnime = 0;
  Ref<Vec> halfSize;
  Ref<Vec> offset;
  int64_t max = 0;
  double scale = 0;  // half width of the fill per unit of value
};

}  // namespace varno
