// Four pads, each fed by a game controller and by keyboard keys, counted in frames held.
#include "input/input.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/input_devices.h"
#include "quarlo/exports_decl.h"
#include "system/runtime.h"

namespace quarlo {
namespace {

using platform::ControllerHandle;
using platform::ControllerState;
using platform::kPressed;

constexpr int64_t kPads = 4;
constexpr int64_t kButtons = 12;      // logical buttons, remappable
constexpr int64_t kRows = 16;         // the buttons, then left, right, up, down
constexpr int64_t kKeysPerRow = 4;
constexpr int64_t kLeft = 12, kRight = 13, kUp = 14, kDown = 15;
constexpr int32_t kFullAxis = 1000;
constexpr int32_t kAxisThreshold = 100;
// A controller still reporting lost input after this many tries, a millisecond apart, is
// given up rather than holding up start-up for as long as it stays lost.
constexpr int kAcquireTries = 100;

// The physical controller button each logical button reads; a permutation per pad.
int64_t PadCfg[kPads][kButtons];
// Key codes that press each button or direction; 0: no key.
uint8_t PadKey[kPads][kRows][kKeysPerRow];
// Frames each button or direction has been held in a row.
int64_t PadHold[kPads][kRows];

ControllerState padState[kPads];
platform::KeyState keyState;
bool locked = false;

bool serviceStarted = false;
bool hasKeyboard = false;
ControllerHandle slots[kPads] = {};

struct DefaultKeys {
  int64_t row;
  uint8_t keys[kKeysPerRow];
};
constexpr DefaultKeys kDefaultKeys[] = {
    {0, {0x2C, 0x1C, 0x39}},  // Z, Enter, Space
    {1, {0x2D, 0x0E}},        // X, Backspace
    {2, {0x2E}},              // C
    {3, {0x2F}},              // V
    {4, {0x1E}},              // A
    {5, {0x1F}},              // S
    {6, {0x01}},              // Escape
    {kLeft, {0xCB}},
    {kRight, {0xCD}},
    {kUp, {0xC8}},
    {kDown, {0xD0}},
};

bool ValidPad(int64_t pad) { return pad >= 0 && pad < kPads; }
bool ValidButton(int64_t button) { return button >= 0 && button < kButtons; }
bool ValidRow(int64_t row) { return row >= 0 && row < kRows; }

// The tables as the library starts with them: identity mapping, pad 0's default keys,
// nothing held, nothing locked.
void ResetTables() {
  for (auto& pad : PadCfg) {
    for (int64_t b = 0; b < kButtons; ++b) pad[b] = b;
  }
  std::memset(PadKey, 0, sizeof PadKey);
  for (const DefaultKeys& d : kDefaultKeys) {
    std::memcpy(PadKey[0][d.row], d.keys, sizeof d.keys);
  }
  std::memset(PadHold, 0, sizeof PadHold);
  for (auto& s : padState) s = ControllerState{};
  std::memset(keyState, 0, sizeof keyState);
  locked = false;
}

bool RowPressed(int64_t pad, int64_t row) {
  for (uint8_t code : PadKey[pad][row]) {
    if (code != 0 && (keyState[code] & kPressed)) return true;
  }
  return false;
}

// One direction pair from the keys: alone it pushes the axis to its end; both or neither
// leave the controller's value.
void MergeAxis(int32_t& axis, bool negative, bool positive) {
  if (negative && !positive) axis = -kFullAxis;
  if (positive && !negative) axis = kFullAxis;
}

void MergeKeys(int64_t p) {
  ControllerState& s = padState[p];
  for (int64_t b = 0; b < kButtons; ++b) {
    // Keys only press; a controller button they do not name stays as it is.
    if (RowPressed(p, b)) s.buttons[PadCfg[p][b]] = kPressed;
  }
  MergeAxis(s.x, RowPressed(p, kLeft), RowPressed(p, kRight));
  MergeAxis(s.y, RowPressed(p, kUp), RowPressed(p, kDown));
}

void Count(int64_t& hold, bool pressed) { hold = pressed ? hold + 1 : 0; }

void CountHeld(int64_t p) {
  const ControllerState& s = padState[p];
  for (int64_t b = 0; b < kButtons; ++b) {
    Count(PadHold[p][b], (s.buttons[PadCfg[p][b]] & kPressed) != 0);
  }
  Count(PadHold[p][kLeft], s.x <= -kAxisThreshold);
  Count(PadHold[p][kRight], s.x >= kAxisThreshold);
  Count(PadHold[p][kUp], s.y <= -kAxisThreshold);
  Count(PadHold[p][kDown], s.y >= kAxisThreshold);
}

// Acquires a controller that did not answer its first poll. False: it stayed lost.
bool AcquireAtStart(platform::InputDevices& dev, ControllerHandle c) {
  platform::AcquireResult r = dev.AcquireController(c);
  for (int tries = 1; r == platform::AcquireResult::Lost && tries < kAcquireTries; ++tries) {
    platform::GetClock().SleepMs(1);
    r = dev.AcquireController(c);
  }
  return r != platform::AcquireResult::Lost;
}

void StartControllers(platform::InputDevices& dev) {
  int64_t filled = 0;
  for (int found : dev.FindControllers()) {
    ControllerHandle c = dev.OpenController(found);
    if (!c) continue;
    slots[filled++] = c;
    if (filled == kPads) break;
  }
  for (ControllerHandle& c : slots) {
    if (!c) continue;
    bool keep = dev.SetUpController(c) && (dev.PollController(c) || AcquireAtStart(dev, c));
    if (!keep) {
      dev.CloseController(c);
      c = 0;
    }
  }
  // The controllers left fill the lowest slots, in order, so pad n is the n-th that works.
  int64_t next = 0;
  for (ControllerHandle c : slots) {
    if (c) slots[next++] = c;
  }
  for (; next < kPads; ++next) slots[next] = 0;
}

}  // namespace

void InitInput() {
  ResetTables();
  platform::InputDevices& dev = platform::GetInputDevices();
  if (!dev.StartService()) {
    ThrowExplained(ErrCode::InitFail, u"入力デバイスの初期化に失敗しました。",
                   "the input devices could not be started", platform::TakeFailure());
  }
  serviceStarted = true;
  if (dev.OpenKeyboard()) {
    hasKeyboard = true;
    dev.AcquireKeyboard();
  }
  StartControllers(dev);
}

void FreeInput() {
  platform::InputDevices& dev = platform::GetInputDevices();
  for (ControllerHandle& c : slots) {
    if (c) dev.CloseController(c);
    c = 0;
  }
  if (hasKeyboard) dev.CloseKeyboard();
  hasKeyboard = false;
  if (serviceStarted) dev.StopService();
  serviceStarted = false;
}

void ActInput() {
  platform::InputDevices& dev = platform::GetInputDevices();
  // In the background the game sees nothing: no key stays held while another window has
  // the keyboard, and the controllers are not read.
  const bool focus = serviceStarted && dev.HasFocus(MainWindow());

  if (!focus) {
    std::memset(keyState, 0, sizeof keyState);
  } else if (hasKeyboard) {
    platform::KeyState read;
    if (dev.ReadKeyboard(read)) {
      std::memcpy(keyState, read, sizeof keyState);
    } else {
      dev.AcquireKeyboard();  // for the next frame; this one repeats the last state
    }
  }

  for (int64_t p = 0; p < kPads; ++p) {
    ControllerState read;
    if (!focus || !slots[p]) {
      padState[p] = ControllerState{};
    } else if (dev.ReadController(slots[p], read)) {
      padState[p] = read;
    } else {
      dev.AcquireController(slots[p]);
      padState[p] = ControllerState{};
    }
  }

  if (!locked) {
    for (int64_t p = 0; p < kPads; ++p) MergeKeys(p);
  }
  for (int64_t p = 0; p < kPads; ++p) CountHeld(p);
}

}  // namespace quarlo

using namespace quarlo;

extern "C" {

// Out-of-range pads and buttons read 0 and change nothing.

int64_t Pad(int64_t pad, int64_t button) {
  RequireStarted();
  if (!ValidPad(pad) || !ValidRow(button)) return 0;
  return PadHold[pad][button];
}

// Swaps two entries, so the mapping stays a permutation: the button that read src now
// reads what this one read.
void SetPadCfg(int64_t pad, int64_t button, int64_t src) {
  RequireStarted();
  if (!ValidPad(pad) || !ValidButton(button)) return;
  for (int64_t k = 0; k < kButtons; ++k) {
    if (PadCfg[pad][k] == src) {
      PadCfg[pad][k] = PadCfg[pad][button];
      PadCfg[pad][button] = src;
      return;
    }
  }
}

int64_t GetPadCfg(int64_t pad, int64_t button) {
  RequireStarted();
  if (!ValidPad(pad) || !ValidButton(button)) return 0;
  return PadCfg[pad][button];
}

void LockPadCfg(bool flag) {
  RequireStarted();
  locked = flag;
}

void SetPadKey(int64_t pad, int64_t button, Array* keys) {
  RequireStarted();
  if (!ValidPad(pad) || !ValidRow(button)) return;
  const int64_t* items = ArrayItems<int64_t>(keys);
  for (int64_t i = 0; i < kKeysPerRow; ++i) {
    PadKey[pad][button][i] = i < keys->len ? static_cast<uint8_t>(items[i]) : 0;
  }
}

}  // extern "C"
