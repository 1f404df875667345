#include "sound/music.h"

#include <string>

#include "quarlo/exports_decl.h"
#include "system/runtime.h"

namespace quarlo {
namespace {

struct Music {
  BGMState state = BGMState::Stop;
  std::u16string name;  // the track last asked for, kept whole so long names never collide
  SndData* cur = nullptr;
  SndData* next = nullptr;
  int64_t count = 0;
  int64_t len = 0;
  double nextStart = 0.0;
  double nextLoop = 0.0;
};
Music music;

bool SameName(const Str* name) {
  return name && std::u16string_view(StrUnits(name), static_cast<size_t>(name->len)) == music.name;
}

void StoreName(const Str* name) {
  music.name.assign(StrUnits(name), static_cast<size_t>(name->len));
}

// A transition shorter than one frame ends at the next frame; the count is compared for
// equality, so a length of 0 or less would never end.
int64_t Frames(int64_t frames) { return frames < 1 ? 1 : frames; }

// Tracks always loop; PlaySnd makes the start and loop-start checks and raises 1000.
void StartTrack(SndData* track, double start, double loopStart) {
  PlaySnd(track, start, true, loopStart);
}

SndData* LoadTrack(Str* name) { return LoadSnd(nullptr, name); }

// A pending track becomes current at once; a fade's pending track is not started here.
void PromoteNextBGM() {
  if (!music.next) return;
  if (music.cur) ReleaseHeld(music.cur);
  music.cur = music.next;
  music.next = nullptr;
}

double Progress() { return static_cast<double>(music.count) / static_cast<double>(music.len); }

// The end of a transition: the pending track plays on alone at full volume.
void TakeNextAsCurrent() {
  ReleaseHeld(music.cur);
  music.cur = music.next;
  music.next = nullptr;
  VolumeSnd(music.cur, 1.0);
  music.count = 0;
  music.state = BGMState::Play;
}

void EndFade() {
  if (!music.next) {
    StopBGM();
    return;
  }
  TakeNextAsCurrent();
  try {
    StartTrack(music.cur, music.nextStart, music.nextLoop);
  } catch (...) {
    // A track that cannot start leaves the music stopped rather than stuck mid-fade.
    StopBGM();
    throw;
  }
}

}  // namespace

void ActBGM() {
  switch (music.state) {
    case BGMState::Stop:
    case BGMState::Play:
      return;
    case BGMState::Fade:
      ++music.count;
      VolumeSnd(music.cur, 1.0 - Progress());
      if (music.count == music.len) EndFade();
      return;
    case BGMState::Cross: {
      ++music.count;
      const double t = Progress();
      VolumeSnd(music.cur, 1.0 - t);
      VolumeSnd(music.next, t);
      if (music.count == music.len) TakeNextAsCurrent();
      return;
    }
  }
  ThrowErr(ErrCode::Internal);
}

// A fade or cross-fade toward the named track begins from the current track at full
// volume; the call returns where that track is.
double BeginTransition(BGMState state, int64_t frames, const Str* name) {
  VolumeSnd(music.cur, 1.0);
  music.state = state;
  music.count = 0;
  music.len = Frames(frames);
  StoreName(name);
  return PosSnd(music.cur);
}

BGMView ViewBGM() { return {music.state, music.cur, music.next, music.count, music.len}; }

}  // namespace quarlo

using quarlo::BGMState;
using quarlo::music;

extern "C" double StopBGM() {
  quarlo::RequireStarted();
  music.name.clear();
  double r = 0.0;
  if (music.cur) {
    r = PosSnd(music.cur);
    quarlo::ReleaseHeld(music.cur);
  }
  if (music.next) quarlo::ReleaseHeld(music.next);
  music.state = BGMState::Stop;
  music.count = 0;
  return r;
}

extern "C" double PlayBGM(quarlo::Str* name, double start, double loopStart) {
  quarlo::RequireStarted();
  if (quarlo::SameName(name)) return 0.0;
  const double r = StopBGM();
  music.cur = quarlo::LoadTrack(name);
  VolumeSnd(music.cur, 1.0);
  quarlo::StartTrack(music.cur, start, loopStart);
  music.state = BGMState::Play;
  music.count = 0;
  quarlo::StoreName(name);
  return r;
}

extern "C" double PlayBGMFade(quarlo::Str* name, double start, double loopStart, int64_t frames) {
  quarlo::RequireStarted();
  if (quarlo::SameName(name)) return 0.0;
  quarlo::PromoteNextBGM();
  if (!music.cur) return PlayBGM(name, start, loopStart);
  music.next = quarlo::LoadTrack(name);
  music.nextLoop = loopStart;
  music.nextStart = start;
  return quarlo::BeginTransition(BGMState::Fade, frames, name);
}

extern "C" double PlayBGMCross(quarlo::Str* name, double start, double loopStart, int64_t frames) {
  quarlo::RequireStarted();
  if (quarlo::SameName(name)) return 0.0;
  quarlo::PromoteNextBGM();
  if (!music.cur) return PlayBGM(name, start, loopStart);
  music.next = quarlo::LoadTrack(name);
  VolumeSnd(music.next, 0.0);
  quarlo::StartTrack(music.next, start, loopStart);
  return quarlo::BeginTransition(BGMState::Cross, frames, name);
}

extern "C" double StopBGMFade(int64_t frames) {
  quarlo::RequireStarted();
  if (music.state == BGMState::Fade && !music.next) return 0.0;
  quarlo::PromoteNextBGM();
  music.len = quarlo::Frames(frames);
  music.name.clear();
  if (!music.cur) {
    music.state = BGMState::Stop;
    music.count = 0;
    return 0.0;
  }
  VolumeSnd(music.cur, 1.0);
  music.state = BGMState::Fade;
  music.count = 0;
  return PosSnd(music.cur);
}
