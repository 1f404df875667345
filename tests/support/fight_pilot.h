// A pilot for whole-stage tests: a player that fights the enemies of its own line. Any pad
// with Hold, Let, LetAll and Held of the runtime's button numbers can carry its hands.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game_types.h"
#include "stage.h"

namespace varno::test {

// Runtime pad buttons of pad 0.
namespace Btn {
inline constexpr int64_t B0 = 0;
inline constexpr int64_t B1 = 1;
inline constexpr int64_t B2 = 2;
inline constexpr int64_t Left = 12;
inline constexpr int64_t Right = 13;
inline constexpr int64_t Up = 14;
inline constexpr int64_t Down = 15;
}  // namespace Btn

// The pilot's hands on the keyboard: the buttons it holds, as the default keys' set-1 codes
// (Z, X, C for buttons 0 to 2, the arrows for the directions).
class KeyHands {
 public:
  void Hold(int64_t b) { held_[Index(b)] = true; }
  void Let(int64_t b) { held_[Index(b)] = false; }
  void LetAll() { held_ = {}; }
  bool Held(int64_t b) const { return held_[Index(b)]; }
  std::vector<uint8_t> Codes() const {
    static constexpr uint8_t kCodes[] = {0x2C, 0x2D, 0x2E, 0xCB, 0xCD, 0xC8, 0xD0};
    std::vector<uint8_t> out;
    for (size_t i = 0; i < held_.size(); ++i) {
      if (held_[i]) out.push_back(kCodes[i]);
    }
    return out;
  }

 private:
  static size_t Index(int64_t b) { return b < 3 ? static_cast<size_t>(b) : static_cast<size_t>(b - 9); }
  std::array<bool, 7> held_{};
};

// A player that fights the enemies of its own line: it turns to the nearest, walks up to
// it, strikes and steps the combo while the window is open, and jumps back when too close.
// With nobody on its line it changes to the line of the nearest enemy standing on one.
template <typename Pad>
void Fight(Stage& st, Pad& pad) {
  Player& p = st.GetPlayer();
  Enemy& e = st.GetEnemy();
  const bool b2 = pad.Held(Btn::B2);
  const bool b0 = pad.Held(Btn::B0);
  pad.Let(Btn::B2);
  pad.Let(Btn::B0);
  if (st.TurnsLeft() == 0 && !e.ChkAnyAlive()) {
    pad.LetAll();
    if (st.ClearTime() == 0 && !b0) pad.Hold(Btn::B0);  // held one frame, let go the next
    return;
  }
  if (p.GetState() == PlayerState::Attack) {
    pad.Let(Btn::Left);
    pad.Let(Btn::Right);
    if (p.ChkStrike() && p.ComboStep() < 2 && !b2) pad.Hold(Btn::B2);
    return;
  }
  if (!p.ChkGround() || p.GetState() == PlayerState::KnockBack) {
    pad.LetAll();
    return;
  }
  int64_t target = -1;
  for (int64_t i = 0; i < e.GetNum(); ++i) {
    if (!e.Alive(i) || e.Hp(i) <= 0 || e.State(i) == EnemyState::Die) continue;
    if (e.LineYOf(i) != p.GetLineY() || e.LineMoveOf(i) != LineMove::None) continue;
    if (target < 0 || std::abs(e.X(i) - p.GetX()) < std::abs(e.X(target) - p.GetX())) target = i;
  }
  if (target < 0) {
    pad.Let(Btn::Left);
    pad.Let(Btn::Right);
    int64_t other = -1;
    for (int64_t i = 0; i < e.GetNum(); ++i) {
      if (!e.Alive(i) || e.Hp(i) <= 0 || e.State(i) == EnemyState::Die) continue;
      if (e.LineMoveOf(i) != LineMove::None) continue;
      if (other < 0 || std::abs(e.X(i) - p.GetX()) < std::abs(e.X(other) - p.GetX())) other = i;
    }
    const bool upDown = pad.Held(Btn::Up) || pad.Held(Btn::Down);
    pad.Let(Btn::Up);
    pad.Let(Btn::Down);
    // A push starts the change: a held direction is let go for a frame first.
    // (The line-move field stays Down after the first landing, so the line's y tells.)
    const bool onLine = p.GetY() == static_cast<double>(p.GetLineY());
    if (other >= 0 && onLine && !upDown) {
      pad.Hold(e.LineYOf(other) < p.GetLineY() ? Btn::Up : Btn::Down);
    }
    return;
  }
  const double dx = e.X(target) - p.GetX();
  const int64_t toward = dx > 0 ? Btn::Right : Btn::Left;
  const int64_t away = dx > 0 ? Btn::Left : Btn::Right;
  pad.Let(away);
  const bool facing = (dx > 0) == (p.GetDir() == PlayerDir::Right);
  if (!facing) {
    // A push turns it: let go first if the button is still down.
    if (pad.Held(toward)) {
      pad.Let(toward);
    } else {
      pad.Hold(toward);
    }
    return;
  }
  const double adx = std::abs(dx);
  if (adx >= 260) {
    pad.Hold(toward);
  } else if (adx > 125) {
    pad.Let(toward);
    if (!b2) pad.Hold(Btn::B2);
  } else {
    pad.Let(toward);
    pad.Hold(Btn::B0);
  }
}

// A pilot for a whole run: Z pressed and let go on the title, the stage fought. Returns the
// keys of the frame; stage is null on the title.
inline std::vector<uint8_t> Pilot(Stage* stage, KeyHands& hands) {
  if (!stage) {
    if (hands.Held(Btn::B0)) {
      hands.LetAll();
    } else {
      hands.Hold(Btn::B0);
    }
  } else {
    Fight(*stage, hands);
  }
  return hands.Codes();
}

}  // namespace varno::test
