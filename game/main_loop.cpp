#include "main_loop.h"

#include "scene.h"
#include "stage.h"
#include "toolkit/bitmap_font.h"
#include "toolkit/pad_input.h"

namespace varno {

void Main() {
  Ref<BitmapFont> font = new BitmapFont;
  font->Init();
  Ref<PadInput> input = new PadInput;
  input->Init();
  Ref<SceneState> scene = new SceneState;
  scene->Set(SceneId::Title);
  // The same font, pad state and holder go to every scene: the pad's counts carry over.
  for (;;) {
    switch (scene->Get()) {
      case SceneId::Title:
        TitleScene(*scene, *input, *font);
        break;
      case SceneId::Game:
        GameScene(*scene, *input, *font);
        break;
      default:
        break;
    }
  }
}

}  // namespace varno
