#include "harness.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "draw/device.h"
#include "main_loop.h"
#include "platform/gpu.h"
#include "misc/random.h"
#include "platform/clock.h"
#include "platform/displays.h"
#include "platform/input_devices.h"
#include "platform/paths.h"
#include "quarlo/exports_decl.h"
#include "quarlo_build/settings.h"
#include "scene.h"
#include "stage.h"
#include "system/runtime.h"
#include "toolkit/engine.h"
#include "toolkit/object.h"

namespace varno::replay {

std::string FormatFrame(const FrameTrace& f) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "frame %" PRId64 " scene %" PRId64 " rnd %" PRId64, f.frame,
                f.scene, f.rndCalls);
  std::string line = buf;
  if (f.scene == SceneId::Game) {
    std::snprintf(buf, sizeof buf,
                  " stage %" PRId64 " player %.3f,%.3f state %" PRId64 " line %" PRId64
                  " dir %" PRId64 " step %" PRId64 " %s score %" PRId64 " hiscore %" PRId64
                  " combo %" PRId64 " turns %" PRId64,
                  f.stageFrame, f.playerX, f.playerY, f.playerState, f.playerLine, f.playerDir,
                  f.comboStep, f.visible ? "shown" : "hidden", f.score, f.hiscore, f.combo,
                  f.turnsLeft);
    line += buf;
    for (const EnemyTrace& e : f.enemies) {
      std::snprintf(buf, sizeof buf,
                    " enemy %" PRId64 ":%.3f,%.3f state %" PRId64 " line %" PRId64 " hp %" PRId64,
                    e.slot, e.x, e.y, e.state, e.line, e.hp);
      line += buf;
    }
  }
  return line;
}

namespace {

// The clock of a replay: sleeping takes no time, so frames follow one another at once while
// the pacing still sees every frame on time.
class ReplayClock final : public quarlo::platform::Clock {
 public:
  int64_t NowMs() override { return now_; }
  void SleepMs(int64_t ms) override { now_ += ms > 0 ? ms : 0; }
  void SpinUntil(int64_t target) override { now_ = now_ < target ? target : now_; }
  int64_t UnixSeconds() override { return 1700000000 + now_ / 1000; }

 private:
  int64_t now_ = 1000000;
};

// The system's displays, but for the one mode the replay draws at.
class ReplayDisplays final : public quarlo::platform::Displays {
 public:
  ReplayDisplays(quarlo::platform::Displays& system, const quarlo::platform::gpu::DisplayMode& mode)
      : system_(system), mode_(mode) {}
  bool Modes(quarlo::platform::WindowId window, std::vector<quarlo::platform::gpu::DisplayMode>& modes) override {
    modes = {mode_};
    return window != 0;
  }
  bool Seen(quarlo::platform::WindowId window) override { return system_.Seen(window); }

 private:
  quarlo::platform::Displays& system_;
  quarlo::platform::gpu::DisplayMode mode_;
};

// A keyboard that holds what the script says, in a window that always has the focus.
class ScriptedKeyboard final : public quarlo::platform::InputDevices {
 public:
  void Hold(const std::vector<uint8_t>& codes) {
    for (auto& k : keys_) k = 0;
    for (uint8_t c : codes) keys_[c] = quarlo::platform::kPressed;
  }
  bool StartService() override { return true; }
  void StopService() override {}
  bool OpenKeyboard() override { return true; }
  bool AcquireKeyboard() override { return true; }
  bool ReadKeyboard(quarlo::platform::KeyState& keys) override {
    for (int i = 0; i < 256; ++i) keys[i] = keys_[i];
    return true;
  }
  void CloseKeyboard() override {}
  std::vector<int> FindControllers() override { return {}; }
  quarlo::platform::ControllerHandle OpenController(int) override { return 0; }
  bool SetUpController(quarlo::platform::ControllerHandle) override { return false; }
  bool PollController(quarlo::platform::ControllerHandle) override { return false; }
  quarlo::platform::AcquireResult AcquireController(quarlo::platform::ControllerHandle) override {
    return quarlo::platform::AcquireResult::Failed;
  }
  bool ReadController(quarlo::platform::ControllerHandle, quarlo::platform::ControllerState&) override {
    return false;
  }
  void CloseController(quarlo::platform::ControllerHandle) override {}
  bool HasFocus(quarlo::platform::WindowId) override { return true; }

 private:
  uint8_t keys_[256] = {};
};

// What one run needs while the game calls back into the harness.
struct Run {
  const Script* script = nullptr;
  const Options* options = nullptr;
  ScriptedKeyboard keyboard;
  int64_t frame = 0;
  size_t keyRun = 0;       // the script's run of the frame under way
  uint64_t inKeyRun = 0;   // frames of that run already played
  int64_t rndCalls = 0;
  FrameTrace pending;
  Stage* stage = nullptr;  // the stage of the frame under way, null on the title
};
Run* run = nullptr;

// Watches the game's frames: the state of each is taken before it is presented.
class Watch final : public SceneWatch {
 public:
  void TitleFrame() override {
    run->pending = FrameTrace{};
    run->pending.scene = SceneId::Title;
    run->stage = nullptr;
  }
  void StageFrame(Stage& stage) override {
    FrameTrace& f = run->pending;
    f = FrameTrace{};
    f.scene = SceneId::Game;
    f.stageFrame = stage.FrameNum();
    Player& p = stage.GetPlayer();
    f.playerX = p.GetX();
    f.playerY = p.GetY();
    f.playerState = p.GetState();
    f.playerLine = p.GetLine();
    f.playerDir = p.GetDir();
    f.comboStep = p.ComboStep();
    f.visible = p.Visible();
    run->stage = &stage;
    f.score = stage.GetScore().GetScore();
    f.hiscore = stage.GetScore().GetHiscore();
    f.combo = stage.GetScore().GetCombo();
    f.turnsLeft = stage.TurnsLeft();
    Enemy& e = stage.GetEnemy();
    for (int64_t i = 0; i < e.GetNum(); ++i) {
      if (e.Alive(i)) f.enemies.push_back({i, e.X(i), e.Y(i), e.State(i), e.GetLine(i), e.Hp(i)});
    }
  }
};

int64_t CountedRnd(int64_t min, int64_t max) {
  ++run->rndCalls;
  return ::Rnd(min, max);
}

// The frame just presented, as a picture.
void SaveShot(int64_t frame) {
  std::vector<uint8_t> rgba;
  uint32_t w = 0, h = 0;
  if (!quarlo::ReadPresentedFrame(rgba, w, h) || w == 0 || h == 0) return;
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the screen has no transparency
  const std::string path = run->options->shotPrefix + std::to_string(frame) + ".png";
  stbi_write_png(path.c_str(), static_cast<int>(w), static_cast<int>(h), 4, rgba.data(),
                 static_cast<int>(w * 4));
}

// The frame step as the game sees it: the finished frame is traced, the keys of the frame
// are put down, then the runtime's own step presents it and reads them.
void ReplayAct() {
  Run& r = *run;
  const auto& runs = r.script->runs;
  while (r.keyRun < runs.size() && r.inKeyRun == runs[r.keyRun].count) {
    ++r.keyRun;
    r.inKeyRun = 0;
  }
  if (r.keyRun == runs.size()) {
    quarlo::ThrowErr(quarlo::ErrCode::Quit);  // the player closes the window
  }
  r.pending.frame = r.frame;
  r.pending.rndCalls = r.rndCalls;
  if (r.options->onFrame) r.options->onFrame(r.pending);
  if (r.options->pilot) {
    std::vector<uint8_t> keys = r.options->pilot(r.stage);
    r.keyboard.Hold(keys);
    if (r.options->played) r.options->played->Add(1, std::move(keys));
  } else {
    r.keyboard.Hold(runs[r.keyRun].keys);
  }
  ++r.inKeyRun;
  ::Act();
  if (r.options->afterAct) r.options->afterAct();
  const auto& shots = r.options->shotFrames;
  if (std::find(shots.begin(), shots.end(), r.frame) != shots.end()) SaveShot(r.frame);
  ++r.frame;
}

// The program's entry table, filled from the runtime linked into this process.
void BindLinked() {
#define VARNO_BIND_LINKED(name, ret, params) engine.name = &::name;
  QUARLO_EXPORTS(VARNO_BIND_LINKED)
#undef VARNO_BIND_LINKED
  engine.Rnd = CountedRnd;
  engine.Act = ReplayAct;
}

}  // namespace

int64_t Run(const Script& script, const Options& options) {
  struct Run state;
  state.script = &script;
  state.options = &options;
  run = &state;
  ReplayClock clock;
  Watch watch;
  quarlo::platform::SetClock(&clock);
  quarlo::platform::SetInputDevices(&state.keyboard);
  quarlo::platform::SetProgramDir(options.programDir);
  setenv("XDG_DATA_HOME", options.saveDir.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // a replay is silent, sound card or not
  SetSceneWatch(&watch);
  using quarlo::platform::gpu::DisplayMode;
  using quarlo::platform::gpu::Format;
  ReplayDisplays displays(quarlo::platform::GetDisplays(),
                          DisplayMode{options.modeWidth, options.modeHeight, 60, 1, Format::Rgba8, 0, 0});
  quarlo::platform::SetDisplays(&displays);
  BindLinked();
  if (options.played) *options.played = Script{script.seed, {}};

  auto restore = [&] {
    SetSceneWatch(nullptr);
    quarlo::platform::SetDisplays(nullptr);
    quarlo::platform::SetClock(nullptr);
    quarlo::platform::SetInputDevices(nullptr);
    quarlo::platform::SetProgramDir("");
    engine = EngineTable{};
    run = nullptr;
  };

  StrRef title = MakeStr(u"Varno var 0.2");
  quarlo::InitParam param{};
  param.packKey = quarlo::build::kPackKey;
  param.releaseMode = 1;
  param.errCell = &errorCell;
  param.title = title.get();
  try {
    engine.Init(&param);
    title.reset();
    // The runtime's generator starts from the script's seed instead of the clock.
    quarlo::ReleaseHeld(quarlo::SysRnd());
    quarlo::SysRnd() = ::MakeRndSeed(nullptr, static_cast<int64_t>(script.seed));
    Main();
  } catch (const quarlo::Error& e) {
    errorCell = 0;
    if (e.text) ::FreeMem(e.text);
    title.reset();
    ::Free();
    const int64_t frames = state.frame;
    restore();
    if (e.code != quarlo::ErrCode::Quit) throw;
    return frames;
  }
  return state.frame;  // Main never returns
}

}  // namespace varno::replay
