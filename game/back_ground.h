// The stage's scenery behind the actors: a distant view fixed to the screen, ground tiles
// that scroll with the camera, and a forest of thirty trees of random size, image and place.
#pragma once

#include <cstdint>

#include "toolkit/anime_sheet.h"
#include "toolkit/object.h"
#include "toolkit/vec.h"

namespace varno {

class BackGround : public RootObject {
 public:
  virtual void Init();
  virtual void LoadTex(double viewX, double viewY, double viewW, double viewH);
  virtual void Scroll(double dx, double dy);
  virtual void Draw(double camX, double camY);

  // Plain reads for tests.
  Vec& TreePos(int64_t i) { return *(*treePos)[i]; }
  Vec& TreeHalf(int64_t i) { return *(*treeHalf)[i]; }
  int64_t TreeAnime(int64_t i) { return (*treeAnime)[i]; }

 private:
  Ref<AnimeSheet> groundSheet;
  Ref<Vec> groundCenter;
  Ref<Vec> groundHalf;
  Ref<AnimeSheet> distantSheet;
  Ref<Vec> distantHalf;
  double depthUnit = 0;
  Ref<AnimeSheet> woodSheet;
  int64_t treeNum = 0;
  Ref<RefArray<Vec>> treePos;
  Ref<RefArray<Vec>> treeHalf;
  Ref<ArrayOf<double>> treeDepth;
  Ref<ArrayOf<double>> treeFactor;
  Ref<ArrayOf<int64_t>> treeAnime;
};

}  // namespace varno
