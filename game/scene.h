// The scene holder that Main reads to choose the next scene, the title screen, and a
// watcher that can see every scene frame before it is presented.
#pragma once

#include <cstdint>

#include "game_types.h"
#include "toolkit/bitmap_font.h"
#include "toolkit/object.h"
#include "toolkit/pad_input.h"

namespace varno {

class SceneState : public RootObject {
 public:
  virtual void Set(int64_t id);
  virtual int64_t Get();

 private:
  int64_t id = SceneId::Title;
};

class Stage;

// Told about each frame once its work is done, before Act presents it (also about a
// scene's last frame, which is not presented). The game's own watch does nothing; a trace
// or replay tool puts one in place to write the per-frame state.
class SceneWatch {
 public:
  virtual ~SceneWatch() = default;
  virtual void TitleFrame() {}
  virtual void StageFrame(Stage&) {}
};

SceneWatch& GetSceneWatch();
// Null restores the game's own watch.
void SetSceneWatch(SceneWatch* watch);

// Runs the title until button 0 is released; returns with SceneId::Game set.
void TitleScene(SceneState& scene, PadInput& input, BitmapFont& font);

}  // namespace varno
