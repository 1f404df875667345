// The main routine through the title, a whole stage, the retry and the title again, until
// the window closes (500 from Act); and the title on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"
#include "main_loop.h"
#include "scene.h"
#include "stage.h"

namespace varno::test {
namespace {

class MainTest : public GameTest {};

// Watches every frame; the pad changes take effect when Act ends the frame.
struct Watch : SceneWatch {
  PadScript pad;
  std::vector<char> scenes;  // 'T' or 'S' per frame
  int titleFrames = 0;
  int stages = 0;
  int64_t lastStageFrame = 0;
  std::vector<size_t> savesPerStage;
  bool creditsSeen = false;

  void TitleFrame() override {
    scenes.push_back('T');
    ++titleFrames;
    creditsSeen |= Drawn(u"Character Design : Ulmerdas") &&
                   Drawn(u"Game Design / Program : OrVe") &&
                   Drawn(u"Programming Language : Tavu") && Drawn(u"ver 0.2");
    if (lastStageFrame != 0) {
      ++stages;
      savesPerStage.push_back(fake.saveCalls.size());
      lastStageFrame = 0;
      titleFrames = 1;
      if (stages == 2) fake.quitAfterActs = fake.acts + 3;
    }
    // Button 0 down for two frames, then let go: the title leaves on the release.
    if (titleFrames == 2) pad.Hold(Btn::B0);
    if (titleFrames == 4) pad.Let(Btn::B0);
  }
  void StageFrame(Stage& st) override {
    scenes.push_back('S');
    lastStageFrame = st.FrameNum();
    Fight(st, pad);
  }
};

TEST_F(MainTest, TitleStageAndBackTwiceUntilTheWindowCloses) {
  for (int run = 0; run < 2; ++run) {
    for (int i = 0; i < 30; ++i) fake.rnd.insert(fake.rnd.end(), {15000, 150, 300, 2});
    for (int i = 0; i < 20; ++i) fake.rnd.insert(fake.rnd.end(), {3, 0});
  }
  Watch watch;
  SetSceneWatch(&watch);
  fake.onAct = [&] {
    watch.pad.Advance();
    fake.draws.clear();
  };
  int64_t code = 0;
  try {
    Main();
  } catch (const quarlo::Error& e) {
    code = e.code;
  }
  SetSceneWatch(nullptr);
  fake.onAct = nullptr;
  EXPECT_EQ(code, quarlo::ErrCode::Quit);
  EXPECT_TRUE(watch.creditsSeen);
  ASSERT_EQ(watch.stages, 2);
  // The first clear saved the hi-score; the second, with the same score, did not.
  EXPECT_EQ(watch.savesPerStage, (std::vector<size_t>{1, 1}));
  // Title frames 1 to 5 (released in the 5th), then the stage; each scene's last frame
  // is not presented, so the number of Acts is the number of frames less the two leaving
  // frames per round, less the last one that raised.
  const std::string scenes(watch.scenes.begin(), watch.scenes.end());
  EXPECT_EQ(scenes.substr(0, 6), "TTTTTS");
  const size_t frames = scenes.size();
  EXPECT_EQ(static_cast<size_t>(fake.acts), frames - 4);
  // The title loaded its logo afresh each time; the main font once for the whole run.
  int logos = 0, fonts = 0;
  for (const std::u16string& n : fake.loaded) {
    logos += n == u"title.lmtex";
    fonts += n == u"font_128_64.lmtex";
  }
  EXPECT_EQ(logos, 3);
  EXPECT_EQ(fonts, 1 + 2);  // the main font, and the score's own in each stage
}

TEST_F(MainTest, HoldingButton0OnTheTitleDoesNothingUntilItIsLetGo) {
  Ref<SceneState> scene = new SceneState;
  EXPECT_EQ(scene->Get(), SceneId::Title);
  Ref<BitmapFont> font = new BitmapFont;
  font->Init();
  Ref<PadInput> input = new PadInput;
  input->Init();
  // Held from before the title started: no release in its first frame.
  fake.pad[Btn::B0] = 7;
  input->Update();
  int acts = 0;
  fake.onAct = [&] {
    ++acts;
    if (acts < 20) fake.pad[Btn::B0] += 1;
    else fake.pad[Btn::B0] = 0;
  };
  TitleScene(*scene, *input, *font);
  fake.onAct = nullptr;
  EXPECT_EQ(acts, 20);  // the leaving frame calls no Act
  EXPECT_EQ(scene->Get(), SceneId::Game);
  // The logo: its 600 by 160 texels drawn at twice the size.
  bool logo = false;
  for (const DrawCall& d : fake.draws) {
    logo |= d.texName == u"title.lmtex" && d.args[2] == 600 && d.args[3] == 160 &&
            d.args[4] == 200 && d.args[5] == 200 && d.args[6] == 1200 && d.args[7] == 320;
  }
  EXPECT_TRUE(logo);
}

}  // namespace
}  // namespace varno::test
