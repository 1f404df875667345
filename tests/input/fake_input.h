// Keyboard and controllers under the test's control, and a started runtime that reads them.
#pragma once

#include <climits>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

#include "input/input.h"
#include "platform/input_devices.h"
#include "support/support.h"
#include "system/runtime.h"

namespace quarlo::test {

// One scripted controller: the first group of fields decides how each device call answers, the
// second records what the runtime did, so a test can check both the pads it reads and how the
// device was handled. Its index in the controllers list is its found id.
struct FakeController {
  // What the device does.
  bool openFails = false;
  bool setUpFails = false;
  bool pollFails = false;
  // INT_MAX is never counted down, so such a controller reports Lost on every acquisition and
  // never succeeds.
  int lostAcquires = 0;  // acquisitions that report lost input before one succeeds
  bool readFails = false;
  platform::ControllerState state;
  // What was done to it.
  bool open = false;
  bool everOpened = false;
  int acquires = 0;
};

// Stands in for the platform devices; a test sets the public switches and key state before or
// between frames and reads the counters afterwards.
class FakeInput final : public platform::InputDevices {
 public:
  bool serviceFails = false;
  bool keyboardPresent = true;
  bool keyboardReadFails = false;
  bool focus = true;
  platform::KeyState keys{};
  std::vector<FakeController> controllers;

  bool serviceUp = false;
  int serviceStops = 0;
  bool keyboardOpen = false;
  int keyboardCloses = 0;
  int keyboardAcquires = 0;
  std::vector<platform::WindowId> focusAsked;

  void Press(uint8_t code) { keys[code] = platform::kPressed; }
  void Release(uint8_t code) { keys[code] = 0; }
  void ReleaseAll() { std::memset(keys, 0, sizeof keys); }

  // The assignment is returned, so a failed start leaves serviceUp false and Free has nothing to
  // stop.
  bool StartService() override { return serviceUp = !serviceFails; }
  void StopService() override {
    serviceUp = false;
    ++serviceStops;
  }

  bool OpenKeyboard() override { return keyboardOpen = keyboardPresent; }
  // Always succeeds and is only counted, so tests can see how often the runtime re-acquires the
  // keyboard after a failed read.
  bool AcquireKeyboard() override {
    ++keyboardAcquires;
    return true;
  }
  // A failed read fills the output with 0xEE, which would press every key if the runtime used it.
  bool ReadKeyboard(platform::KeyState& out) override {
    if (keyboardReadFails) {
      std::memset(out, 0xEE, sizeof out);  // a failed read may leave anything behind
      return false;
    }
    std::memcpy(out, keys, sizeof keys);
    return true;
  }
  void CloseKeyboard() override {
    keyboardOpen = false;
    ++keyboardCloses;
  }

  // Every fake is found, in list order, whatever its switches; open failures only show when
  // OpenController is called.
  std::vector<int> FindControllers() override {
    std::vector<int> found;
    for (size_t i = 0; i < controllers.size(); ++i) found.push_back(static_cast<int>(i));
    return found;
  }
  platform::ControllerHandle OpenController(int found) override {
    FakeController& c = controllers.at(found);
    if (c.openFails) return 0;
    c.open = c.everOpened = true;
    // Handles are index plus one so that 0 can mean a failed open: controller 2 gets handle 3, and
    // Get subtracts the one again.
    return static_cast<platform::ControllerHandle>(found + 1);
  }
  bool SetUpController(platform::ControllerHandle h) override { return !Get(h).setUpFails; }
  bool PollController(platform::ControllerHandle h) override { return !Get(h).pollFails; }
  // Every call is counted, lost ones included: with lostAcquires at 5 the first five calls return
  // Lost and the sixth returns Ok, so acquires ends at 6.
  platform::AcquireResult AcquireController(platform::ControllerHandle h) override {
    FakeController& c = Get(h);
    ++c.acquires;
    if (c.lostAcquires > 0) {
      if (c.lostAcquires != INT_MAX) --c.lostAcquires;
      return platform::AcquireResult::Lost;
    }
    return platform::AcquireResult::Ok;
  }
  bool ReadController(platform::ControllerHandle h, platform::ControllerState& out) override {
    FakeController& c = Get(h);
    if (c.readFails) {
      // A failed read leaves button 0 pressed in the output, so a runtime that used it would show
      // a held button.
      out.buttons[0] = platform::kPressed;  // a failed read may leave anything behind
      return false;
    }
    out = c.state;
    return true;
  }
  void CloseController(platform::ControllerHandle h) override { Get(h).open = false; }

  bool HasFocus(platform::WindowId window) override {
    focusAsked.push_back(window);
    return focus;
  }

 private:
  // at() throws on a handle no controller has, and use after close is reported as a test failure
  // without stopping the test.
  FakeController& Get(platform::ControllerHandle h) {
    FakeController& c = controllers.at(h - 1);
    EXPECT_TRUE(c.open) << "controller used while not open";
    return c;
  }
};

// The fake devices in place while a runtime started on them lives.
class PadTest : public ::testing::Test {
 protected:
  // The fake is installed before any runtime exists, and the destructor ends the runtime first so
  // its shutdown still reaches the fake before it is removed.
  PadTest() { platform::SetInputDevices(&input); }
  ~PadTest() override {
    rt.reset();
    platform::SetInputDevices(nullptr);
  }

  // Starts the runtime; the test sets up the devices first.
  void Start() { rt.emplace(); }

  // One ActInput call is one frame; held counts move only here.
  void Frame() { ActInput(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  platform::ControllerState& Controller(size_t i) { return input.controllers.at(i).state; }
  // Appended controllers press nothing and succeed at every call; references from Controller() may
  // not survive a later append, since the list can reallocate.
  void AddControllers(int n) {
    for (int i = 0; i < n; ++i) input.controllers.emplace_back();
  }

  FakeInput input;
  // Optional so a test can set devices up before starting, end the runtime with reset() and start
  // a fresh one.
  std::optional<Runtime> rt;
};

}  // namespace quarlo::test
