// The keyboard and the game controllers behind the pads. The pads' logic talks only to
// this interface, so tests can feed it key and controller states frame by frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window.h"

namespace quarlo::platform {

inline constexpr uint8_t kPressed = 0x80;  // bit 7 of a key or button byte

// One controller's state. Axes run from -1000 to 1000; only X and Y (the left stick) drive
// the pads, the others are read for completeness.
struct ControllerState {
  int32_t x = 0, y = 0;
  int32_t z = 0, rx = 0, ry = 0, rz = 0;
  int32_t sliders[2] = {};
  uint32_t pov[4] = {};  // hundredths of a degree clockwise from up; 0xFFFFFFFF centred
  uint8_t buttons[32] = {};
};

// Keyboard state: one byte per set-1 key code (extended keys with the high bit set).
using KeyState = uint8_t[256];

enum class AcquireResult { Ok, Lost, Failed };

using ControllerHandle = uintptr_t;  // 0: none

class InputDevices {
 public:
  virtual ~InputDevices() = default;

  // The service every other call needs; false when it cannot start.
  virtual bool StartService() = 0;
  virtual void StopService() = 0;

  // False: there is no keyboard.
  virtual bool OpenKeyboard() = 0;
  virtual bool AcquireKeyboard() = 0;
  virtual bool ReadKeyboard(KeyState& keys) = 0;
  virtual void CloseKeyboard() = 0;

  // The attached game controllers, in the order the platform lists them.
  virtual std::vector<int> FindControllers() = 0;
  // Opens one found controller and reads what it offers; 0 on failure.
  virtual ControllerHandle OpenController(int found) = 0;
  // Axis ranges and data layout; false drops the controller.
  virtual bool SetUpController(ControllerHandle c) = 0;
  virtual bool PollController(ControllerHandle c) = 0;
  virtual AcquireResult AcquireController(ControllerHandle c) = 0;
  virtual bool ReadController(ControllerHandle c, ControllerState& out) = 0;
  virtual void CloseController(ControllerHandle c) = 0;

  // Whether the window receives the keyboard and controllers now.
  virtual bool HasFocus(WindowId window) = 0;
};

InputDevices& GetInputDevices();
// Tests put their own devices in place; null restores the system's.
void SetInputDevices(InputDevices* devices);

// The set-1 key code of an SDL scancode, 0 for keys without one.
uint8_t KeyCodeOfScancode(int scancode);

}  // namespace quarlo::platform
