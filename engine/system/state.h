// The library's module-wide state, one instance, reset by Free.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "system/listbox.h"
#include "platform/window.h"
#include "quarlo/abi.h"

namespace quarlo {

// Frame pacing: 16, 17, 17 ms in turn, and the frames counted each second.
struct FrameClock {
  int64_t slot = 0;
  int64_t refTime = 0;
  int64_t frames = 0;
  int64_t fps = 0;
  int64_t secondStart = 0;
};

// The debug window and the list box that fills it.
struct DbgWnd {
  platform::WindowId window = 0;
  ListBox* listBox = nullptr;
};

struct Runtime {
  int64_t packKey = 0;
  uint64_t releaseMode = 0;
  void* instance = nullptr;
  const void* icon = nullptr;
  int64_t* errCell = nullptr;
  bool hasTitle = false;  // the title copy; a null title leaves none
  std::u16string title;

  bool videoStarted = false;
  platform::WindowId mainWnd = 0;
  DbgWnd* dbgWnd = nullptr;
  FILE* dbgFile = nullptr;
  FrameClock clock;
};

Runtime& State();

}  // namespace quarlo
