// The stage: builds the background, the player, the score, the enemies and the camera,
// reads the hi-score, and runs the frames from the start banner through the twenty spawn
// turns to the clear, the hi-score save and the retry prompt.
#pragma once

#include <cstdint>

#include "back_ground.h"
#include "enemy.h"
#include "player.h"
#include "scene.h"
#include "score.h"
#include "toolkit/bitmap_font.h"
#include "toolkit/camera.h"
#include "toolkit/object.h"
#include "toolkit/pad_input.h"

namespace varno {

class Stage : public RootObject {
 public:
  // Everything the stage holds, in the order it is made; the hi-score is read here.
  virtual void SetUp(PadInput* input, BitmapFont* font);
  // One frame up to, not including, its Act. True when the retry prompt was answered: the
  // frame is left unpresented and the stage is over.
  virtual bool Frame();

  // Plain reads for tests and frame traces.
  int64_t FrameNum() const { return frameNum; }
  int64_t TurnsLeft() const { return turnsLeft; }
  int64_t ClearTime() const { return clearTime; }
  Player& GetPlayer() { return *player; }
  Enemy& GetEnemy() { return *enemy; }
  Score& GetScore() { return *score; }

 private:
  void PlayerCommands();
  void SpawnTurn();
  void Strike();
  void Contact();
  void FollowPlayer();
  void DrawAll();
  // The clear test and what follows it; true when the stage is to be left.
  bool Clear();

  Ref<PadInput> input;
  Ref<BitmapFont> font;
  int64_t frameNum = 0;
  int64_t startTime = 0;
  int64_t clearTime = 0;
  StrRef startText;
  StrRef clearText;
  StrRef retryText;
  StrRef pushText;
  int64_t turnsLeft = 0;
  Ref<ArrayOf<int64_t>> lineYs;
  Ref<BackGround> backGround;
  Ref<Player> player;
  Ref<Score> score;
  ArrayRef saveData;
  Ref<Enemy> enemy;
  int64_t spawnWait = 0;
  int64_t spawnTimer = 0;
  Ref<Camera> camera;
};

// Runs one stage; returns with SceneId::Title set.
void GameScene(SceneState& scene, PadInput& input, BitmapFont& font);

// The hi-score save entry and its payload, an 8-byte little-endian signed integer.
inline constexpr char16_t kHiscoreSave[] = u"varno02.lmd";
ArrayRef MakeHiscorePayload(int64_t score);
// The hi-score a loaded payload holds: 0 for none or for one too short to hold it.
int64_t ReadHiscorePayload(const quarlo::Array* payload);

}  // namespace varno
