/*
 * Serves keyboard and game-controller input through SDL behind the InputDevices interface. The
 * keyboard is read as SDL's current key array and turned into set-1 codes through kKeyCodes.
 * Controllers are found as SDL joystick indices and opened into handles that are the
 * SDL_GameController pointer itself. ReadController then fills a ControllerState with axes scaled
 * to -1000..1000, the direction pad as one point-of-view value and buttons in kButtonOrder. A
 * file-scope pointer selects the devices in use and falls back to the SDL instance. Every method
 * that calls SDL opens an FpDefaultScope for the call's duration.
 */
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "platform/failure.h"
#include "platform/fp.h"
#include "platform/input_devices.h"

namespace quarlo::platform {
namespace {

// SDL's scancodes by key position, with the set-1 codes the key tables are written in.
constexpr std::pair<SDL_Scancode, uint8_t> kKeyCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04}, {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13}, {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17}, {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D}, {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21}, {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64}, {SDL_SCANCODE_F14, 0x65}, {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70}, {SDL_SCANCODE_INTERNATIONAL1, 0x73},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79}, {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
    // Extended keys.
    {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3}, {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
};

// The controller's buttons in the order of the button bytes: the face buttons first, so
// pads 0 to 3 read them as the low button numbers. The direction pad is the point of view.
constexpr SDL_GameControllerButton kButtonOrder[] = {
    SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,          SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,  SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_GUIDE,      SDL_CONTROLLER_BUTTON_MISC1,
    SDL_CONTROLLER_BUTTON_PADDLE1,    SDL_CONTROLLER_BUTTON_PADDLE2,
    SDL_CONTROLLER_BUTTON_PADDLE3,    SDL_CONTROLLER_BUTTON_PADDLE4,
    SDL_CONTROLLER_BUTTON_TOUCHPAD,
};

// SDL's -32768..32767 as -1000..1000.
int32_t Scale(Sint16 v) { return std::clamp<int32_t>(int32_t{v} * 1000 / 32767, -1000, 1000); }

// A trigger rests at 0 and goes to 32767; as an axis it runs the whole range.
int32_t ScaleTrigger(Sint16 v) {
  // Negative readings count as rest. 0 gives 0 * 2000 / 32767 - 1000 = -1000. 16384 gives 32768000
  // / 32767 = 1000 (truncated) - 1000 = 0. 32767 gives 2000 - 1000 = 1000.
  return std::clamp<int32_t>(std::max<int32_t>(v, 0) * 2000 / 32767 - 1000, -1000, 1000);
}

// Folds the four direction buttons into one value by indexing kAngles with row dy and column dx.
// For example, up with right gives dy = -1 and dx = 1, so kAngles[0][2] = 4500. Opposite buttons
// held together cancel to 0 on their axis.
uint32_t Pov(SDL_GameController* c) {
  bool up = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP);
  bool down = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  bool left = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  bool right = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  int dx = (right ? 1 : 0) - (left ? 1 : 0), dy = (down ? 1 : 0) - (up ? 1 : 0);
  // The centre entry, reached when nothing or only opposing buttons are held, is the same
  // 0xFFFFFFFFu that ReadController writes into the unused point-of-view slots.
  static constexpr uint32_t kAngles[3][3] = {
      {31500, 0, 4500}, {27000, 0xFFFFFFFFu, 9000}, {22500, 18000, 13500}};
  // dx and dy are each -1, 0 or 1, so adding 1 keeps both indexes within 0..2.
  return kAngles[dy + 1][dx + 1];
}

// A handle is only meaningful if it came from OpenController, which casts the SDL pointer into it.
SDL_GameController* AsController(ControllerHandle c) {
  return reinterpret_cast<SDL_GameController*>(c);
}

class SdlInputDevices final : public InputDevices {
 public:
  bool StartService() override {
    FpDefaultScope fp;
    // SDL returns 0 on success. Otherwise its error text is kept through NoteFailure and the
    // caller sees false.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) return true;
    NoteFailure(std::string(SDL_GetError()));
    return false;
  }
  void StopService() override {
    FpDefaultScope fp;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  // The keyboard arrives with the window system's events.
  bool OpenKeyboard() override {
    FpDefaultScope fp;
    // SDL's key array is filled from events pumped by the window layer, so this succeeds only once
    // the video subsystem is up (StartVideo).
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
  }
  // There is nothing to take hold of: the key array is read as it is.
  bool AcquireKeyboard() override { return true; }
  bool ReadKeyboard(KeyState& keys) override {
    FpDefaultScope fp;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    if (!state) return false;
    // Keys are cleared first, so any key not held now, or absent from kKeyCodes, reads as not
    // pressed.
    std::memset(keys, 0, sizeof keys);
    for (const auto& [scancode, code] : kKeyCodes) {
      // The check against count keeps the index inside SDL's array. Backslash and the non-US hash
      // key share one code, so either one sets the same entry.
      if (scancode < count && state[scancode]) keys[code] = kPressed;
    }
    return true;
  }
  void CloseKeyboard() override {}

  std::vector<int> FindControllers() override {
    FpDefaultScope fp;
    std::vector<int> found;
    // These are SDL's joystick indices at this moment, and each one returned is meant for
    // OpenController.
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
      if (SDL_IsGameController(i)) found.push_back(i);
    }
    return found;
  }
  ControllerHandle OpenController(int found) override {
    FpDefaultScope fp;
    SDL_GameController* c = SDL_GameControllerOpen(found);
    if (!c) return 0;
    // A controller without an underlying joystick is closed again, so the caller gets 0, the only
    // failure value, and never a half-open handle.
    if (!SDL_GameControllerGetJoystick(c)) {
      SDL_GameControllerClose(c);
      return 0;
    }
    return reinterpret_cast<ControllerHandle>(c);
  }
  // Ranges and layout are fixed by the reading below; nothing to set on the device.
  bool SetUpController(ControllerHandle) override { return true; }
  bool PollController(ControllerHandle c) override {
    FpDefaultScope fp;
    // This refreshes the state of every open controller at once. The result reports only whether
    // this one is still attached.
    SDL_GameControllerUpdate();
    return SDL_GameControllerGetAttached(AsController(c)) == SDL_TRUE;
  }
  // A controller that was unplugged never comes back under the same handle.
  AcquireResult AcquireController(ControllerHandle c) override {
    FpDefaultScope fp;
    // Detachment is final for a handle, so the caller has to close it and look for controllers
    // again.
    return SDL_GameControllerGetAttached(AsController(c)) ? AcquireResult::Ok
                                                          : AcquireResult::Lost;
  }
  bool ReadController(ControllerHandle handle, ControllerState& out) override {
    FpDefaultScope fp;
    SDL_GameController* c = AsController(handle);
    // Returns false and leaves out untouched when the controller is gone.
    if (!SDL_GameControllerGetAttached(c)) return false;
    // Reset first, so buttons past kButtonOrder and fields not set below read as zero.
    out = ControllerState{};
    // Scale truncates toward zero and then clamps. For example, -32768 gives -32768000 / 32767 =
    // -1000, and 32767 gives exactly 1000.
    out.x = Scale(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
    out.y = Scale(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    out.rx = Scale(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX));
    out.ry = Scale(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    // Triggers go through ScaleTrigger, so a released trigger reads -1000 rather than 0.
    out.z = ScaleTrigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    out.rz = ScaleTrigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    out.pov[0] = Pov(c);
    out.pov[1] = out.pov[2] = out.pov[3] = 0xFFFFFFFFu;
    // Button i is kButtonOrder[i]. The direction buttons are not in that list and appear only
    // through pov[0].
    for (size_t i = 0; i < std::size(kButtonOrder); ++i) {
      if (SDL_GameControllerGetButton(c, kButtonOrder[i])) out.buttons[i] = kPressed;
    }
    return true;
  }
  void CloseController(ControllerHandle c) override {
    FpDefaultScope fp;
    SDL_GameControllerClose(AsController(c));
  }

  bool HasFocus(WindowId window) override {
    FpDefaultScope fp;
    // Window id 0 or an id SDL does not know means no focus.
    SDL_Window* w = window ? SDL_GetWindowFromID(window) : nullptr;
    return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS) != 0;
  }
};

SdlInputDevices sdlDevices;
// Starts at the SDL instance, so GetInputDevices works before any call to SetInputDevices.
InputDevices* current = &sdlDevices;

}  // namespace

InputDevices& GetInputDevices() { return *current; }
// Passing null restores the SDL instance, so current is never null.
void SetInputDevices(InputDevices* devices) { current = devices ? devices : &sdlDevices; }

uint8_t KeyCodeOfScancode(int scancode) {
  // This is a linear scan in table order, so the first match wins. No entry maps to 0, which
  // leaves 0 free to mean "not in the table".
  for (const auto& [sc, code] : kKeyCodes) {
    if (sc == scancode) return code;
  }
  return 0;
}

}  // namespace quarlo::platform
