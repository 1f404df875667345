/*
 * Turns pad 0's per-button hold counts into three flag sets once a frame. Init must run first: it
 * makes the three PadFlags and the PadCounts that Update writes and every Chk method reads. Update
 * reads the runtime's pads, so it needs the runtime started, and it is meant to run once after
 * each Act. For each entry it stores whether the button is held, was pushed this frame and was
 * released since the previous Update, then keeps the count for the next comparison. The Chk
 * methods only read these flags, so they give the same answer until the next Update.
 */
#include "toolkit/pad_input.h"

namespace varno {
namespace {

// The button of pad 0 that each entry reads, in entry order.
constexpr int64_t kButton[PadEntry::Count] = {14, 15, 12, 13, 0, 1, 2, 3, 4, 5};
constexpr int64_t kPad = 0;

}  // namespace

bool ChkHold(int64_t count) { return count > 0; }
// A count of 1 is the first frame of a hold, so a button held down reports a push only once.
bool ChkPush(int64_t count) { return count == 1; }
// Counts only grow while held and fall to 0 when up: last 7 and now 0 gives true. The first Update
// compares with 0, so it reports no release.
bool ChkRelease(int64_t count, int64_t lastCount) { return count < lastCount; }

void PadInput::Init() {
  released = new PadFlags;
  held = new PadFlags;
  pushed = new PadFlags;
  last = new PadCounts;
}

void PadInput::Update() {
  // The counts change only inside the frame step, so the four reads of an entry agree.
  for (int64_t k = 0; k < PadEntry::Count; ++k) {
    const int64_t c = kButton[k];
    held->flag[k] = ChkHold(engine.Pad(kPad, c));
    pushed->flag[k] = ChkPush(engine.Pad(kPad, c));
    released->flag[k] = ChkRelease(engine.Pad(kPad, c), last->count[k]);
    last->count[k] = engine.Pad(kPad, c);
  }
}

bool PadInput::ChkPushLeft() { return pushed->flag[PadEntry::Left]; }
bool PadInput::ChkPushRight() { return pushed->flag[PadEntry::Right]; }
bool PadInput::ChkPushUp() { return pushed->flag[PadEntry::Up]; }
bool PadInput::ChkPushDown() { return pushed->flag[PadEntry::Down]; }
bool PadInput::ChkPushBtn0() { return pushed->flag[PadEntry::Btn0]; }
bool PadInput::ChkPushBtn1() { return pushed->flag[PadEntry::Btn1]; }
bool PadInput::ChkPushBtn2() { return pushed->flag[PadEntry::Btn2]; }
bool PadInput::ChkHoldUp() { return held->flag[PadEntry::Up]; }
bool PadInput::ChkHoldDown() { return held->flag[PadEntry::Down]; }
bool PadInput::ChkHoldLeft() { return held->flag[PadEntry::Left]; }
bool PadInput::ChkHoldRight() { return held->flag[PadEntry::Right]; }
bool PadInput::ChkHoldBtn0() { return held->flag[PadEntry::Btn0]; }
bool PadInput::ChkHoldBtn1() { return held->flag[PadEntry::Btn1]; }
bool PadInput::ChkHoldBtn2() { return held->flag[PadEntry::Btn2]; }
bool PadInput::ChkHoldBtn3() { return held->flag[PadEntry::Btn3]; }
bool PadInput::ChkHoldBtn4() { return held->flag[PadEntry::Btn4]; }
bool PadInput::ChkHoldBtn5() { return held->flag[PadEntry::Btn5]; }
bool PadInput::ChkReleaseLeft() { return released->flag[PadEntry::Left]; }
bool PadInput::ChkReleaseRight() { return released->flag[PadEntry::Right]; }
bool PadInput::ChkReleaseUp() { return released->flag[PadEntry::Up]; }
bool PadInput::ChkReleaseDown() { return released->flag[PadEntry::Down]; }
bool PadInput::ChkReleaseBtn0() { return released->flag[PadEntry::Btn0]; }
bool PadInput::ChkReleaseBtn1() { return released->flag[PadEntry::Btn1]; }

}  // namespace varno
