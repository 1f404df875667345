/*
 * Sets up and draws a scrolling backdrop: a distant view, a repeating ground strip and 30 trees,
 * each tree on the wood sheet. Init makes the vectors and tree arrays, and LoadTex makes the three
 * sheets and their animes. Both must run before Draw, and Init before Scroll. Scroll moves only
 * the trees, each by its own depth factor.
 */
#include "back_ground.h"

namespace varno {
namespace {

Ref<Vec> MakeVec(double x, double y) {
  Ref<Vec> v = new Vec;
  v->Set(x, y);
  return v;
}

// animeNum must cover the animes set on the sheet afterwards: one each for ground and distant
// view, four for wood.
Ref<AnimeSheet> MakeSheet(const char16_t* file, int64_t animeNum, double viewX, double viewY,
                          double viewW, double viewH) {
  Ref<AnimeSheet> sheet = new AnimeSheet;
  sheet->LoadTex(MakeStr(file).get());
  sheet->Init(animeNum, viewX, viewY, viewW, viewH);
  return sheet;
}

// id is the anime id a tree picks; srcX is the left edge of its 256-wide column on the sheet.
struct WoodAnime {
  int64_t id;
  bool loop;
  double srcX;
};
// One tree image a column of the sheet.
constexpr WoodAnime kWoodAnimes[] = {
    {100, false, 0}, {200, true, 256}, {300, true, 512}, {400, true, 768}};

}  // namespace

void BackGround::Init() {
  groundCenter = MakeVec(1000, 650);
  groundHalf = MakeVec(1000, 250);
  distantHalf = MakeVec(800, 200);
  // Tree i gets depth 10 * i, so its scroll factor runs from 0 for tree 0 to 0.58 for tree 29.
  depthUnit = 500;
  treeNum = 30;
  treePos = new RefArray<Vec>(treeNum);
  treeHalf = new RefArray<Vec>(treeNum);
  treeDepth = new ArrayOf<double>(treeNum);
  treeFactor = new ArrayOf<double>(treeNum);
  // treeAnime holds Rnd(1, 4) times 100, the same form as the kWoodAnimes ids.
  treeAnime = new ArrayOf<int64_t>(treeNum);
  // Four draws a tree, in this order: x, half width, half height, image.
  for (int64_t i = 0; i < treeNum; ++i) {
    (*treeDepth)[i] = 10.0 * static_cast<double>(i);
    (*treeFactor)[i] = (*treeDepth)[i] / depthUnit;
    (*treePos)[i] = MakeVec(static_cast<double>(engine.Rnd(0, 20000)), 450);
    const double halfW = static_cast<double>(engine.Rnd(100, 200));
    const double halfH = static_cast<double>(engine.Rnd(200, 400));
    (*treeHalf)[i] = MakeVec(halfW, halfH);
    (*treeAnime)[i] = engine.Rnd(1, 4) * 100;
  }
}

void BackGround::LoadTex(double viewX, double viewY, double viewW, double viewH) {
  groundSheet = MakeSheet(u"ground.lmtex", 1, viewX, viewY, viewW, viewH);
  groundSheet->SetAnime(100, false, 1);
  groundSheet->AddFrame(100, 0, 0, 512, 256, 0, 1);

  distantSheet = MakeSheet(u"distant_view.lmtex", 1, viewX, viewY, viewW, viewH);
  distantSheet->SetAnime(100, false, 1);
  distantSheet->AddFrame(100, 0, 0, 512, 256, 0, 1);

  woodSheet = MakeSheet(u"wood.lmtex", 4, viewX, viewY, viewW, viewH);
  for (const WoodAnime& a : kWoodAnimes) {
    woodSheet->SetAnime(a.id, a.loop, 1);
    woodSheet->AddFrame(a.id, a.srcX, 0, 256, 512, 0, 1);
  }
}

// With dx = 100, tree 29 moves 58 and tree 0 stays put; the ground and distant view are not moved
// here.
void BackGround::Scroll(double dx, double dy) {
  for (int64_t i = 0; i < treeNum; ++i) {
    const double f = (*treeFactor)[i];
    (*treePos)[i]->Add(dx * f, dy * f);
  }
}

// Draws the distant view, then the ground, then the trees.
void BackGround::Draw(double camX, double camY) {
  distantSheet->Draw(100, 0, camX + 800, camY + 200, distantHalf->GetX(), distantHalf->GetY(), 0,
                     1.0, camX, camY);

  // The tiles repeat every two half widths; the remainder keeps the sign of camX.
  groundCenter->SetX(camX - engine.Mod(camX, 2000));
  // With camX = 4500, Mod gives 500, so gx = 4000 and the five tiles are centred from 0 to 8000.
  const double gx = groundCenter->GetX();
  const double gy = groundCenter->GetY();
  for (const double off : {-4000.0, -2000.0, 0.0, 2000.0, 4000.0}) {
    groundSheet->Draw(100, 0, gx + off, gy, groundHalf->GetX(), groundHalf->GetY(), 0, 1.0, camX,
                      camY);
  }

  for (int64_t i = 0; i < treeNum; ++i) {
    Vec& pos = *(*treePos)[i];
    Vec& half = *(*treeHalf)[i];
    woodSheet->Draw((*treeAnime)[i], 0, pos.GetX() - half.GetX(), pos.GetY() - half.GetY(),
                    half.GetX(), half.GetY(), 0, 1.0, camX, camY);
  }
}

}  // namespace varno
