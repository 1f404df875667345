// Starting, reading and releasing the devices: which controllers become which pads, what a
// failing device gives, and the real devices under a headless window system.
#include <gtest/gtest.h>

#include <climits>

#include "fake_input.h"
#include "quarlo/exports_decl.h"

namespace quarlo::test {
namespace {

constexpr uint8_t kZ = 0x2C;

// Presses button byte n on controller n, so each pad shows which controller feeds it.
void MarkEach(std::vector<FakeController>& controllers) {
  for (size_t i = 0; i < controllers.size(); ++i) controllers[i].state.buttons[i] = 0x80;
}

std::vector<int64_t> WhichControllerFeedsEachPad() {
  std::vector<int64_t> feeds;
  for (int64_t pad = 0; pad < 4; ++pad) {
    int64_t from = -1;
    for (int64_t b = 0; b < 12; ++b) {
      if (Pad(pad, b)) from = b;
    }
    feeds.push_back(from);
  }
  return feeds;
}

TEST_F(PadTest, WorkingControllersFillTheLowestPadsInOrder) {
  AddControllers(7);
  input.controllers[1].openFails = true;
  input.controllers[2].setUpFails = true;
  input.controllers[4].pollFails = true;  // but acquires
  MarkEach(input.controllers);
  Start();
  Frame();
  // Four are opened (0, 2, 3, 4); 2 is dropped and the rest close up. 5 and 6 were never
  // reached: the search stops at four opened.
  EXPECT_EQ(WhichControllerFeedsEachPad(), (std::vector<int64_t>{0, 3, 4, -1}));
  EXPECT_FALSE(input.controllers[2].open);
  EXPECT_FALSE(input.controllers[5].everOpened);
  EXPECT_FALSE(input.controllers[6].everOpened);
  EXPECT_EQ(input.controllers[4].acquires, 1);
}

TEST_F(PadTest, StartUpWaitsForALostControllerOnlySoLong) {
  ScopedFakeClock clock;
  AddControllers(3);
  input.controllers[0].pollFails = true;
  input.controllers[0].lostAcquires = 5;
  input.controllers[1].pollFails = true;
  input.controllers[1].lostAcquires = INT_MAX;
  MarkEach(input.controllers);
  Start();
  Frame();
  EXPECT_EQ(input.controllers[0].acquires, 6);
  EXPECT_FALSE(input.controllers[1].open) << "given up and released";
  EXPECT_GT(input.controllers[1].acquires, 6);
  EXPECT_LE(input.controllers[1].acquires, 1000);
  EXPECT_EQ(WhichControllerFeedsEachPad(), (std::vector<int64_t>{0, 2, -1, -1}));
}

TEST_F(PadTest, FailedControllerReadGivesNothingAndReacquires) {
  AddControllers(1);
  Controller(0).buttons[0] = 0x80;
  Start();
  Frames(3);
  EXPECT_EQ(Pad(0, 0), 3);
  int before = input.controllers[0].acquires;
  input.controllers[0].readFails = true;
  Frame();
  EXPECT_EQ(Pad(0, 0), 0);
  EXPECT_EQ(input.controllers[0].acquires, before + 1);
  input.controllers[0].readFails = false;
  Frame();
  EXPECT_EQ(Pad(0, 0), 1);
}

TEST_F(PadTest, FailedKeyboardReadRepeatsTheLastState) {
  Start();
  input.Press(kZ);
  Frame();
  int before = input.keyboardAcquires;
  input.keyboardReadFails = true;
  input.Release(kZ);
  Frames(2);
  EXPECT_EQ(Pad(0, 0), 3);
  EXPECT_EQ(Pad(0, 1), 0) << "nothing the failed read left behind counts";
  EXPECT_EQ(input.keyboardAcquires, before + 2);
  input.keyboardReadFails = false;
  Frame();
  EXPECT_EQ(Pad(0, 0), 0);
}

TEST_F(PadTest, WithoutAKeyboardControllersStillWork) {
  input.keyboardPresent = false;
  AddControllers(1);
  Controller(0).buttons[2] = 0x80;
  input.Press(kZ);
  Start();
  Frame();
  EXPECT_EQ(Pad(0, 2), 1);
  EXPECT_EQ(Pad(0, 0), 0);
  rt->Free();
  EXPECT_EQ(input.keyboardCloses, 0);
  EXPECT_FALSE(input.controllers[0].open);
}

TEST_F(PadTest, FreeReleasesEveryDeviceOnce) {
  AddControllers(2);
  Start();
  EXPECT_TRUE(input.serviceUp);
  EXPECT_TRUE(input.keyboardOpen);
  rt->Free();
  EXPECT_FALSE(input.serviceUp);
  EXPECT_EQ(input.serviceStops, 1);
  EXPECT_EQ(input.keyboardCloses, 1);
  for (const auto& c : input.controllers) EXPECT_FALSE(c.open);
}

TEST_F(PadTest, FailedServiceRaisesAndFreeReleasesNothing) {
  input.serviceFails = true;
  AddControllers(1);
  Runtime::Options options;
  options.init = false;
  rt.emplace(options);
  auto raised = Catch([&] { rt->Init(); });
  ASSERT_TRUE(raised.has_value());
  EXPECT_EQ(raised->code, ErrCode::InitFail);
  EXPECT_EQ(raised->text, u"入力デバイスの初期化に失敗しました。");
  EXPECT_FALSE(input.keyboardOpen);
  EXPECT_FALSE(input.controllers[0].everOpened);
  rt->Free();
  EXPECT_EQ(input.serviceStops, 0);
  EXPECT_EQ(input.keyboardCloses, 0);
}

TEST_F(PadTest, ARestartBeginsFromTheDefaults) {
  Start();
  SetPadCfg(0, 0, 4);
  const int64_t key[] = {0x10};
  SetPadKey(2, 2, TestArray(key, 1, 8));
  LockPadCfg(true);
  input.Press(kZ);
  Frame();
  rt.reset();
  Start();
  EXPECT_EQ(GetPadCfg(0, 0), 0);
  EXPECT_EQ(Pad(0, 0), 0);
  input.Press(0x10);
  Frame();
  EXPECT_EQ(Pad(0, 0), 1);
  EXPECT_EQ(Pad(2, 2), 0);
}

TEST(KeyCodes, ScancodesBecomeTheCodesOfTheKeyTables) {
  const struct {
    int scancode;
    uint8_t code;
  } cases[] = {
      {29, 0x2C},  // Z
      {40, 0x1C},  // Return
      {44, 0x39},  // Space
      {27, 0x2D},  // X
      {42, 0x0E},  // Backspace
      {6, 0x2E},   // C
      {25, 0x2F},  // V
      {4, 0x1E},   // A
      {22, 0x1F},  // S
      {41, 0x01},  // Escape
      {20, 0x10},  // Q
      {80, 0xCB},  // Left
      {79, 0xCD},  // Right
      {82, 0xC8},  // Up
      {81, 0xD0},  // Down
      {88, 0x9C},  // keypad Enter
      {228, 0x9D}, // right Ctrl
      {0, 0},      // unknown
      {300, 0},    // beyond the table
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::KeyCodeOfScancode(c.scancode), c.code) << c.scancode;
  }
}

// The system's own devices under the headless window system: no controller, no key held.
TEST(RealInput, StartsReadsAndStops) {
  Runtime rt;
  for (int i = 0; i < 3; ++i) ActInput();
  for (int64_t pad = 0; pad < 4; ++pad) {
    for (int64_t b = 0; b < 16; ++b) EXPECT_EQ(Pad(pad, b), 0);
  }
  rt.Free();
}

}  // namespace
}  // namespace quarlo::test
