// The pads frame by frame: keys and controller state in, held counts out.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fake_input.h"
#include "quarlo/exports_decl.h"

namespace quarlo::test {
namespace {

// Codes of the key tables: Z, C and V are default keys for buttons 0, 2 and 3 of pad 0, the arrows
// for buttons 12 to 15.
constexpr uint8_t kZ = 0x2C, kC = 0x2E, kV = 0x2F, kLeftKey = 0xCB, kRightKey = 0xCD,
                  kUpKey = 0xC8, kDownKey = 0xD0;

// Pad gives the number of frames in a row a button has been held; a release makes it 0, and
// pressing again starts from 1.
TEST_F(PadTest, HoldingAKeyCountsFramesAndReleasingResets) {
  Start();
  EXPECT_EQ(Pad(0, 0), 0) << "nothing is held before the first frame";
  input.Press(kZ);
  for (int64_t k = 1; k <= 5; ++k) {
    Frame();
    EXPECT_EQ(Pad(0, 0), k);
  }
  input.Release(kZ);
  Frame();
  EXPECT_EQ(Pad(0, 0), 0);
  input.Press(kZ);
  Frame();
  EXPECT_EQ(Pad(0, 0), 1);
}

TEST_F(PadTest, DefaultKeysPressOnlyTheirButtonOnPadZero) {
  Start();
  const struct {
    uint8_t code;
    int64_t button;
  } cases[] = {
      {0x2C, 0}, {0x1C, 0}, {0x39, 0},  // Z, Enter, Space
      {0x2D, 1}, {0x0E, 1},             // X, Backspace
      {0x2E, 2}, {0x2F, 3}, {0x1E, 4}, {0x1F, 5}, {0x01, 6},
      {kLeftKey, 12}, {kRightKey, 13}, {kUpKey, 14}, {kDownKey, 15},
  };
  // Releasing all keys for one frame brings the previous count back to 0, so after two frames only
  // this key's button should read 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << int{c.code});
    input.ReleaseAll();
    Frame();
    input.Press(c.code);
    Frames(2);
    for (int64_t pad = 0; pad < 4; ++pad) {
      for (int64_t b = 0; b < 16; ++b) {
        EXPECT_EQ(Pad(pad, b), pad == 0 && b == c.button ? 2 : 0) << "pad " << pad << " button " << b;
      }
    }
  }
  // Every other key leaves every pad alone.
  for (int code = 1; code < 256; ++code) {
    // Code 0 is skipped; each code absent from the table is pressed and each one in it released,
    // so any stray assignment shows up after one frame.
    bool assigned = false;
    for (const auto& c : cases) assigned = assigned || c.code == code;
    if (!assigned) input.Press(static_cast<uint8_t>(code));
    else input.Release(static_cast<uint8_t>(code));
  }
  Frame();
  for (int64_t pad = 0; pad < 4; ++pad) {
    for (int64_t b = 0; b < 16; ++b) EXPECT_EQ(Pad(pad, b), 0) << "pad " << pad << " button " << b;
  }
}

// Left with right and up with down cancel out as keys, leaving the direction to the controller
// axis.
TEST_F(PadTest, OppositeKeysTogetherLeaveTheControllerAxis) {
  AddControllers(1);
  Start();
  input.Press(kLeftKey);
  input.Press(kRightKey);
  input.Press(kUpKey);
  input.Press(kDownKey);
  Frame();
  for (int64_t b = 12; b < 16; ++b) EXPECT_EQ(Pad(0, b), 0) << b;

  Controller(0).x = -300;
  Controller(0).y = 700;
  // x of -300 is past -100, so left (12); y of 700 is past 100, so down (15).
  Frame();
  EXPECT_EQ(Pad(0, 12), 1);
  EXPECT_EQ(Pad(0, 13), 0);
  EXPECT_EQ(Pad(0, 14), 0);
  EXPECT_EQ(Pad(0, 15), 1);

  // One key alone overrides the controller's axis.
  input.Release(kLeftKey);
  // Right alone is now held, so button 13 counts even though x still points left.
  Frame();
  EXPECT_EQ(Pad(0, 12), 0);
  EXPECT_EQ(Pad(0, 13), 1);
}

// A value counts from magnitude 100: -100 presses the negative button, -99 to 99 press neither,
// 100 the positive one. Clearing the state between cases keeps one axis moving at a time.
TEST_F(PadTest, AxesCountFromOneHundredOnEitherSide) {
  AddControllers(1);
  Start();
  const struct {
    int32_t value;
    bool negative, positive;
  } cases[] = {
      {-1000, true, false}, {-100, true, false}, {-99, false, false}, {0, false, false},
      {99, false, false},   {100, false, true},  {1000, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Controller(0) = {};
    Controller(0).x = c.value;
    Frame();
    EXPECT_EQ(Pad(0, 12), c.negative ? 1 : 0);
    EXPECT_EQ(Pad(0, 13), c.positive ? 1 : 0);
    Controller(0) = {};
    Controller(0).y = c.value;
    Frame();
    EXPECT_EQ(Pad(0, 12), 0);
    EXPECT_EQ(Pad(0, 13), 0);
    EXPECT_EQ(Pad(0, 14), c.negative ? 1 : 0);
    EXPECT_EQ(Pad(0, 15), c.positive ? 1 : 0);
  }
}

// Only bit 7 of a button byte counts: 0x7F is not held, 0x80 and 0xFF are, and three frames give
// 3.
TEST_F(PadTest, ControllerButtonsNeedBitSeven) {
  AddControllers(1);
  Start();
  Controller(0).buttons[4] = 0x7F;
  Controller(0).buttons[5] = 0x80;
  Controller(0).buttons[11] = 0xFF;
  Controller(0).buttons[12] = 0x80;  // beyond the twelve that are mapped
  Frames(3);
  std::vector<int64_t> held;
  for (int64_t b = 0; b < 12; ++b) held.push_back(Pad(0, b));
  EXPECT_EQ(held, (std::vector<int64_t>{0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 3}));
}

// After swapping entries 0 and 2, physical button 2 drives logical button 0 and physical 0 drives
// logical 2.
TEST_F(PadTest, SetPadCfgSwapsTwoPhysicalButtons) {
  AddControllers(1);
  Start();
  SetPadCfg(0, 0, 2);
  EXPECT_EQ(GetPadCfg(0, 0), 2);
  EXPECT_EQ(GetPadCfg(0, 2), 0);
  for (int64_t b : {1, 3, 4, 11}) EXPECT_EQ(GetPadCfg(0, b), b);
  for (int64_t b = 0; b < 12; ++b) EXPECT_EQ(GetPadCfg(1, b), b) << "other pads keep theirs";

  Controller(0).buttons[2] = 0x80;
  Frame();
  EXPECT_EQ(Pad(0, 0), 1);
  EXPECT_EQ(Pad(0, 2), 0);
  Controller(0) = {};
  Controller(0).buttons[0] = 0x80;
  Frame();
  EXPECT_EQ(Pad(0, 0), 0);
  EXPECT_EQ(Pad(0, 2), 1);

  // Keys follow their logical button.
  Controller(0) = {};
  // Z, Enter and Space stay with logical button 0 after the swap; C stays with logical button 2.
  for (uint8_t code : {uint8_t{0x2C}, uint8_t{0x1C}, uint8_t{0x39}}) {
    input.ReleaseAll();
    Frame();
    input.Press(code);
    Frame();
    EXPECT_EQ(Pad(0, 0), 1);
    EXPECT_EQ(Pad(0, 2), 0);
  }
  input.ReleaseAll();
  input.Press(kC);
  Frame();
  EXPECT_EQ(Pad(0, 0), 0);
  EXPECT_EQ(Pad(0, 2), 1);
}

// SetPadCfg swaps entry b with the entry holding the value; with no such entry nothing changes.
// Traced: 0 to 5 gives [5,1,2,3,4,0,...], 5 to 7 moves 0 into entry 7, and 11 to 0 swaps entries 7
// and 11.
TEST_F(PadTest, SetPadCfgKeepsAPermutation) {
  Start();
  SetPadCfg(0, 1, 12);  // no entry holds 12
  SetPadCfg(0, 1, -1);
  SetPadCfg(0, 3, 3);   // already so
  for (int64_t b = 0; b < 12; ++b) EXPECT_EQ(GetPadCfg(0, b), b);

  SetPadCfg(2, 0, 5);
  SetPadCfg(2, 5, 7);
  SetPadCfg(2, 11, 0);
  std::vector<int64_t> cfg;
  for (int64_t b = 0; b < 12; ++b) cfg.push_back(GetPadCfg(2, b));
  EXPECT_EQ(cfg, (std::vector<int64_t>{5, 1, 2, 3, 4, 7, 6, 11, 8, 9, 10, 0}));
}

// The row gets at most four keys, so 0x14, the fifth, stays unassigned, and the default V key is
// replaced.
TEST_F(PadTest, SetPadKeyTakesTheFirstFourLowBytes) {
  Start();
  const int64_t five[] = {0x10, 0x11, 0x12, 0x13, 0x14};
  SetPadKey(0, 3, TestArray(five, 5, 8));
  for (uint8_t code = 0x10; code <= 0x14; ++code) {
    input.ReleaseAll();
    Frame();
    input.Press(code);
    Frame();
    EXPECT_EQ(Pad(0, 3), code <= 0x13 ? 1 : 0) << int{code};
  }
  input.ReleaseAll();
  input.Press(kV);  // its old key
  Frame();
  EXPECT_EQ(Pad(0, 3), 0);

  // An empty list clears the row, so no key reaches button 3.
  SetPadKey(0, 3, TestArray(nullptr, 0, 8));
  for (uint8_t code = 0x10; code <= 0x13; ++code) input.Press(code);
  Frame();
  EXPECT_EQ(Pad(0, 3), 0);

  // Only the low byte counts; a short list clears the rest of the row. Pad 1 gets a key too.
  const int64_t wide[] = {0x1FF10};
  // 0x1FF10 is cut to its low byte, 0x10, which sets button 15 of pad 1 only.
  SetPadKey(1, 15, TestArray(wide, 1, 8));
  input.ReleaseAll();
  input.Press(0x10);
  Frame();
  EXPECT_EQ(Pad(1, 15), 1);
  EXPECT_EQ(Pad(0, 15), 0);
  const int64_t moved[] = {0, 0x11};
  SetPadKey(0, 0, TestArray(moved, 2, 8));  // Z, Enter and Space no longer
  input.ReleaseAll();
  input.Press(kZ);
  input.Press(0x1C);
  input.Press(0x39);
  Frame();
  EXPECT_EQ(Pad(0, 0), 0);
  input.Press(0x11);
  Frame();
  EXPECT_EQ(Pad(0, 0), 1);
}

// While locked, buttons fed by keys read 0 and their counts start again at 1 after unlocking;
// controller buttons and axes keep counting through, so button 1 of pad 0 reaches 4.
TEST_F(PadTest, LockStopsKeysButNotControllers) {
  AddControllers(2);
  Start();
  const int64_t key[] = {0x10};
  SetPadKey(1, 0, TestArray(key, 1, 8));
  Controller(0).buttons[1] = 0x80;
  Controller(1).x = -1000;
  input.Press(kZ);
  input.Press(kRightKey);
  input.Press(0x10);
  Frame();
  EXPECT_EQ(Pad(0, 0), 1);
  EXPECT_EQ(Pad(0, 13), 1);
  EXPECT_EQ(Pad(1, 0), 1);

  LockPadCfg(true);
  Frames(2);
  EXPECT_EQ(Pad(0, 0), 0);
  EXPECT_EQ(Pad(0, 13), 0);
  EXPECT_EQ(Pad(1, 0), 0);
  EXPECT_EQ(Pad(0, 1), 3) << "controller buttons go on counting";
  EXPECT_EQ(Pad(1, 12), 3);

  LockPadCfg(false);
  Frame();
  EXPECT_EQ(Pad(0, 0), 1);
  EXPECT_EQ(Pad(0, 13), 1);
  EXPECT_EQ(Pad(1, 0), 1);
  EXPECT_EQ(Pad(0, 1), 4);
}

// Every button and axis is held, so any read that wrongly reached into a neighbouring pad or row
// would come back nonzero.
TEST_F(PadTest, PadsAndButtonsOutOfRangeReadZeroAndChangeNothing) {
  AddControllers(4);
  Start();
  for (auto& c : input.controllers) {
    for (auto& b : c.state.buttons) b = 0x80;
    c.state.x = c.state.y = 1000;
  }
  input.Press(kZ);
  Frame();
  for (auto [pad, button] : {std::pair<int64_t, int64_t>{-1, 0}, {4, 0}, {INT64_MIN, 0},
                             {0, -1}, {0, 16}, {3, 16}, {0, INT64_MAX}}) {
    EXPECT_EQ(Pad(pad, button), 0) << pad << " " << button;
  }
  // Only buttons 0 to 11 have a config entry, so button 12 reads 0 here although Pad accepts
  // buttons up to 15.
  for (auto [pad, button] : {std::pair<int64_t, int64_t>{-1, 0}, {4, 0}, {0, -1}, {0, 12},
                             {0, 15}, {1, 12}}) {
    EXPECT_EQ(GetPadCfg(pad, button), 0) << pad << " " << button;
    SetPadCfg(pad, button, 5);
  }
  const int64_t keys[] = {0x2C, 0x2C, 0x2C, 0x2C};
  for (auto [pad, button] : {std::pair<int64_t, int64_t>{-1, 0}, {4, 0}, {-1, 15}, {0, -1},
                             {0, 16}, {3, 16}}) {
    SetPadKey(pad, button, TestArray(keys, 4, 8));
  }
  for (int64_t pad = 0; pad < 4; ++pad) {
    for (int64_t b = 0; b < 12; ++b) EXPECT_EQ(GetPadCfg(pad, b), b);
  }
  // The neighbouring rows still hold their own keys: Z is still only button 0 of pad 0.
  for (auto& c : input.controllers) c.state = {};
  // Z has been held since the first frame, so button 0 of pad 0 reads 2 and nothing else counts
  // now that the controllers are cleared.
  Frame();
  for (int64_t pad = 0; pad < 4; ++pad) {
    for (int64_t b = 0; b < 16; ++b) EXPECT_EQ(Pad(pad, b), pad == 0 && b == 0 ? 2 : 0);
  }
}

// With focus lost, every button reads 0, and counts restart at 1 once focus returns.
TEST_F(PadTest, NothingCountsWithoutFocus) {
  AddControllers(1);
  Start();
  Controller(0).buttons[3] = 0x80;
  Controller(0).x = 1000;
  input.Press(kZ);
  input.Press(kUpKey);
  Frames(2);
  EXPECT_EQ(Pad(0, 0), 2);
  EXPECT_EQ(Pad(0, 3), 2);

  input.focus = false;
  Frames(2);
  for (int64_t b = 0; b < 16; ++b) EXPECT_EQ(Pad(0, b), 0) << b;

  input.focus = true;
  Frame();
  EXPECT_EQ(Pad(0, 0), 1);
  EXPECT_EQ(Pad(0, 3), 1);
  EXPECT_EQ(Pad(0, 13), 1);
  EXPECT_EQ(Pad(0, 14), 1);
  // Every focus question is about the main window, whose id is not zero.
  for (platform::WindowId w : input.focusAsked) EXPECT_EQ(w, MainWindow());
  EXPECT_NE(MainWindow(), 0u);
}

// A failed read repeats the last state; that state must be the one read without focus, not the Z
// held before focus was lost.
TEST_F(PadTest, LostFocusDoesNotLeaveAKeyHeld) {
  Start();
  input.Press(kZ);
  Frame();
  input.focus = false;
  input.Release(kZ);  // released while another window had the keyboard
  Frame();
  input.focus = true;
  input.keyboardReadFails = true;  // and the first read back fails
  Frame();
  EXPECT_EQ(Pad(0, 0), 0);
}

}  // namespace
}  // namespace quarlo::test
