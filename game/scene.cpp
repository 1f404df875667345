#include "scene.h"

namespace varno {

namespace {
SceneWatch noWatch;
SceneWatch* sceneWatch = &noWatch;
}  // namespace

SceneWatch& GetSceneWatch() { return *sceneWatch; }
void SetSceneWatch(SceneWatch* watch) { sceneWatch = watch ? watch : &noWatch; }

void SceneState::Set(int64_t id) { this->id = id; }
int64_t SceneState::Get() { return id; }

void TitleScene(SceneState& scene, PadInput& input, BitmapFont& font) {
  StrRef credit1 = MakeStr(u"Character Design : Ulmerdas");
  StrRef credit2 = MakeStr(u"Game Design / Program : OrVe");
  StrRef credit3 = MakeStr(u"Programming Language : Tavu");
  TexRef logo = LoadTexture(MakeStr(u"title.lmtex").get());
  StrRef version = MakeStr(u"ver 0.2");

  for (;;) {
    input.Update();
    font.DrawStr(credit1.get(), 900, 720, 25, 50, 1.0);
    font.DrawStr(credit2.get(), 775, 770, 25, 50, 1.0);
    font.DrawStr(credit3.get(), 800, 820, 25, 50, 1.0);
    // The logo's 600 by 160 texels at twice their size.
    engine.DrawTex(logo.get(), 0, 0, 600, 160, 200, 200, 1200, 320, 1, 1, 1, 1);
    font.DrawStr(version.get(), 800, 600, 25, 50, 1.0);
    GetSceneWatch().TitleFrame();
    // The stage's first frame is drawn over this one before anything is presented.
    if (input.ChkReleaseBtn0()) {
      scene.Set(SceneId::Game);
      return;
    }
    engine.Act();
  }
}

}  // namespace varno
