// Init, Act and Free: the life of the library, and the clock exports.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "draw/device.h"
#include "file/pack.h"
#include "input/input.h"
#include "misc/random.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "quarlo/exports_decl.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "system/debug_log.h"
#include "system/debug_window.h"
#include "lifecycle/frame_clock.h"
#include "system/memory.h"
#include "system/runtime.h"
#include "system/state.h"
#include "lifecycle/window.h"

namespace quarlo {

bool runtimeStarted = false;

namespace {
Runtime runtime;

constexpr size_t kMaxTitle = 64;
}  // namespace

Runtime& State() { return runtime; }
[[noreturn]] __attribute__((noinline, cold)) void NotStarted() { ThrowErr(ErrCode::Internal); }
bool ReleaseMode() { return (runtime.releaseMode & 0xFF) != 0; }
int64_t PackKey() { return runtime.packKey; }
platform::WindowId MainWindow() { return runtime.mainWnd; }

}  // namespace quarlo

using namespace quarlo;

extern "C" {

void Init(InitParam* param) {
  Runtime& rt = runtime;
  // A second start without Free would orphan the windows and devices of the first.
  if (runtimeStarted) ThrowErr(ErrCode::Internal);
  runtimeStarted = true;

  rt.packKey = param->packKey;
  rt.releaseMode = param->releaseMode;
  rt.instance = param->instance;
  rt.icon = param->icon;
  rt.errCell = param->errCell;
  rt.hasTitle = param->title != nullptr;
  if (rt.hasTitle) rt.title.assign(StrUnits(param->title), static_cast<size_t>(param->title->len));

  // Every relative path of the library is relative to the program's folder. Should it
  // not be enterable, the files opened later report their own failure.
  [[maybe_unused]] int entered = chdir(platform::ProgramDir().c_str());

  if (!ReleaseMode()) {
    if (!OpenDbgFile()) {
      ThrowExplained(ErrCode::NoFile, u"Dbg.txt", "the debug log Dbg.txt could not be created",
                     std::strerror(errno));
    }
    StartDbgWindow();
    WriteDbgStatus(DbgStatus::Started);
  }

  if (!rt.hasTitle || rt.title.size() > kMaxTitle) {
    ThrowExplained(ErrCode::InitFail, u"タイトル名が短すぎます。",
                   "the window title is missing or longer than 64 units");
  }

  CreateWindows();

  platform::DisableTextInput();

  if (!ReleaseMode()) StartAllocList();

  InitPack();
  InitDraw();
  InitSnd();
  InitInput();

  platform::Clock& clock = platform::GetClock();
  StartFrameClock(rt.clock, clock);

  const auto u = static_cast<uint64_t>(clock.UnixSeconds());
  const auto m = static_cast<uint64_t>(clock.NowMs()) & 0xFFFFFFFFULL;
  SysRnd() = MakeRndSeed(nullptr, static_cast<int64_t>((u << 32) + m));
}

void Act() {
  RequireStarted();
  PumpMessages();
  Flip();
  ActInput();
  ActBGM();
  PaceFrame(runtime.clock, platform::GetClock());
  ShowFlipped();
  Clear();
}

void Free() {
  Runtime& rt = runtime;
  ReleaseHeld(SysRnd());

  // No music plays unless Init ran.
  if (runtimeStarted) StopBGM();
  FreeInput();
  FreeSnd();
  FreeDraw();

  if (ReleaseMode()) FreePack();

  if (!ReleaseMode()) CheckLeaks();

  if (!ReleaseMode()) {
    if (rt.hasTitle && rt.title == u"Nel.Ro Tavu [Dbg]") WriteDbgStatus(DbgStatus::NoTitle);
    if (!rt.icon) WriteDbgStatus(DbgStatus::NoIcon);
    WriteDbgStatus(DbgStatus::Ended);
    StopDbgWindow();
    if (CloseDbgFile()) {
      char cwd[4096];
      std::string dir = getcwd(cwd, sizeof cwd) ? cwd : ".";
      platform::OpenWithViewer(dir + "/Dbg.txt");
    }
  }

  // The windows would live until the process ends; the library is unloaded right after
  // Free, so they close here.
  DestroyWindows();
  runtime.~Runtime();
  new (&runtime) Runtime();
  runtimeStarted = false;
}

void Exit() {
  RequireStarted();
  platform::Message close;
  close.kind = platform::MsgKind::Close;
  close.window = runtime.mainWnd;
  WndProc(close);
}

double GetFPS() { return static_cast<double>(runtime.clock.fps) / 60.0; }

int64_t GetSysTime() { return platform::GetClock().NowMs() & 0xFFFFFFFFLL; }

int64_t GetUnixTime() { return platform::GetClock().UnixSeconds(); }

void PlayMovie() {}

}  // extern "C"
