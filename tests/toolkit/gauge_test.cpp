/*
 * Checks a gauge drawn as two rotated texture draws: a fill from the sheet given to LoadTex, then
 * a frame from gauge.lmtex, which is loaded after it. Init sets the half size, the centre and the
 * maximum. The fill's width is the frame width scaled by value over maximum and centred on the
 * gauge. The screen place ignores the camera arguments.
 */
#include "support/fake_engine.h"
#include "quarlo/error.h"
#include "toolkit/gauge.h"

namespace varno::test {
namespace {

class GaugeTest : public ToolkitTest {
 protected:
  // The score display's gauge: half size (180, 20), centre (220, 240), maximum 180.
  Ref<Gauge> MakeGauge(int64_t max = 180) {
    Ref<Gauge> g = new Gauge;
    g->Init(180, 20, 220, 240, max);
    g->LoadTex(0, 0, 1600, 900, MakeStr(u"combo.lmtex").get());
    return g;
  }
};

TEST_F(GaugeTest, LoadsFillThenFrame) {
  Ref<Gauge> g = MakeGauge();
  EXPECT_EQ(fake.loaded, (std::vector<std::u16string>{u"combo.lmtex", u"gauge.lmtex"}));
}

TEST_F(GaugeTest, DrawCallForCall) {
  Ref<Gauge> g = MakeGauge();
  g->Draw(0, 0, 90);
  ASSERT_EQ(fake.draws.size(), 2u);
  EXPECT_EQ(fake.draws[0].name, "DrawTexRot");
  EXPECT_EQ(TexName(fake.draws[0].tex), u"combo.lmtex");
  // For 90 of 180 the fill is 360 * 90 / 180 = 180 wide, with left 220 - 90 = 130 and top 240 - 20
  // = 220. It is 40 high, and its half size 90 and 20 follow.
  const std::vector<double> fill = {0, 0, 32, 32, 130, 220, 180, 40, 90, 20, 0, 1, 1, 1, 1};
  EXPECT_EQ(fake.draws[0].args, fill);
  EXPECT_EQ(fake.draws[1].name, "DrawTexRot");
  EXPECT_EQ(TexName(fake.draws[1].tex), u"gauge.lmtex");
  const std::vector<double> frame = {0, 0, 256, 32, 40, 220, 360, 40, 180, 20, 0, 1, 1, 1, 1};
  EXPECT_EQ(fake.draws[1].args, frame);
}

TEST_F(GaugeTest, FillWidthFollowsTheValue) {
  Ref<Gauge> g = MakeGauge();
  struct Case {
    int64_t value;
    double fillW;
  };
  // The width is not clamped: 270 gives 540, wider than the 360 frame.
  const Case cases[] = {{180, 360}, {0, 0}, {270, 540}, {1, 2}};
  for (const Case& c : cases) {
    fake.draws.clear();
    g->Draw(0, 0, c.value);
    ASSERT_EQ(fake.draws.size(), 2u);
    EXPECT_EQ(fake.draws[0].args[6], c.fillW) << c.value;
    EXPECT_EQ(fake.draws[0].args[4], 220 - c.fillW / 2) << c.value;
    EXPECT_EQ(fake.draws[1].args[6], 360);
  }
}

TEST_F(GaugeTest, SameScreenPlaceWhereverTheCameraIs) {
  Ref<Gauge> g = MakeGauge();
  g->Draw(0, 0, 60);
  g->Draw(5000, 0, 60);
  g->Draw(-123.5, 77, 60);
  ASSERT_EQ(fake.draws.size(), 6u);
  // Each later pair must equal the first pair, fill against fill and frame against frame.
  for (size_t i = 2; i < 6; ++i) EXPECT_EQ(fake.draws[i].args, fake.draws[i % 2].args) << i;
}

TEST_F(GaugeTest, MaximumBelowOneGivesAnEmptyFill) {
  // A maximum of zero or below gives a fill of width 0, while the frame keeps 360.
  for (int64_t max : {int64_t{0}, int64_t{-5}}) {
    Ref<Gauge> g = MakeGauge(max);
    fake.draws.clear();
    g->Draw(0, 0, 50);
    ASSERT_EQ(fake.draws.size(), 2u);
    EXPECT_EQ(fake.draws[0].args[6], 0) << max;
    EXPECT_EQ(fake.draws[1].args[6], 360) << max;
  }
}

TEST_F(GaugeTest, MissingFrameImageRaisesAndLeaksNothing) {
  // The fill is loaded when the error passes; everything goes with the gauge (the
  // fixture checks that no block is left).
  fake.missing.insert(u"gauge.lmtex");
  Ref<Gauge> g = new Gauge;
  g->Init(180, 20, 220, 240, 180);
  try {
    g->LoadTex(0, 0, 1600, 900, MakeStr(u"combo.lmtex").get());
    ADD_FAILURE() << "no error";
  } catch (const quarlo::Error& e) {
    EXPECT_EQ(e.code, quarlo::ErrCode::NoFile);
  }
  // Dropping the gauge releases the fill that was loaded before the frame failed.
  g.reset();
  EXPECT_EQ(fake.texReleased, 1);
}

}  // namespace
}  // namespace varno::test
