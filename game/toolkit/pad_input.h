// The per-frame state of the ten pad-0 entries the game tracks: held, pushed in the
// latest frame, released since the previous update.
#pragma once

#include <cstdint>

#include "toolkit/object.h"

namespace varno {

namespace PadEntry {
// Indices into both flag and count arrays; kButton in pad_input.cpp lists the buttons in this same
// order, so the two must change together.
inline constexpr int64_t Up = 0;
inline constexpr int64_t Down = 1;
inline constexpr int64_t Left = 2;
inline constexpr int64_t Right = 3;
inline constexpr int64_t Btn0 = 4;
inline constexpr int64_t Btn1 = 5;
inline constexpr int64_t Btn2 = 6;
inline constexpr int64_t Btn3 = 7;
inline constexpr int64_t Btn4 = 8;
inline constexpr int64_t Btn5 = 9;
// Sizes the arrays and bounds Update's loop.
inline constexpr int64_t Count = 10;
}  // namespace PadEntry

class PadFlags : public RootObject {
 public:
  bool flag[PadEntry::Count] = {};
};

class PadCounts : public RootObject {
 public:
  // Each entry's hold count from the previous Update, 0 before the first.
  int64_t count[PadEntry::Count] = {};
};

bool ChkHold(int64_t count);
bool ChkPush(int64_t count);
bool ChkRelease(int64_t count, int64_t lastCount);

class PadInput : public RootObject {
 public:
  virtual void Init();
  virtual void Update();
  // Push and release checks exist only for some entries; Btn3 to Btn5 can be tested only as held.
  virtual bool ChkPushLeft();
  virtual bool ChkPushRight();
  virtual bool ChkPushUp();
  virtual bool ChkPushDown();
  virtual bool ChkPushBtn0();
  virtual bool ChkPushBtn1();
  virtual bool ChkPushBtn2();
  virtual bool ChkHoldUp();
  virtual bool ChkHoldDown();
  virtual bool ChkHoldLeft();
  virtual bool ChkHoldRight();
  virtual bool ChkHoldBtn0();
  virtual bool ChkHoldBtn1();
  virtual bool ChkHoldBtn2();
  virtual bool ChkHoldBtn3();
  virtual bool ChkHoldBtn4();
  virtual bool ChkHoldBtn5();
  virtual bool ChkReleaseLeft();
  virtual bool ChkReleaseRight();
  virtual bool ChkReleaseUp();
  virtual bool ChkReleaseDown();
  virtual bool ChkReleaseBtn0();
  virtual bool ChkReleaseBtn1();

 private:
  // Made by Init; Update and every Chk method read them, so they need Init called first.
  Ref<PadFlags> released;
  Ref<PadFlags> held;
  Ref<PadFlags> pushed;
  Ref<PadCounts> last;
};

}  // namespace varno
