// hello: a whole program on the Quarlo runtime, to read top to bottom. It loads the runtime,
// opens its window, draws a picture and a line of text, plays a sound, watches pad 0's
// button 0 and quits cleanly when that button is pressed or the window is closed.
//   hello [FRAMES]    with FRAMES, it also quits by itself after that many frames
// Each step prints one line on standard output.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "quarlo/abi.h"          // strings, arrays, objects and the start-up record
#include "quarlo/error.h"        // the one error type and its codes
#include "quarlo/exports.h"      // the 123 exports, in binding order
#include "quarlo/own_path.h"     // this program's own file
#include "quarlo_build/settings.h"  // the key this program's pack was written with

namespace {

// ---- Binding: one entry cell per export, each bound by its name.

struct Runtime {
#define HELLO_CELL(name, ret, params) quarlo::fn::name* name = nullptr;
  QUARLO_EXPORTS(HELLO_CELL)
#undef HELLO_CELL
};
Runtime q;
void* library = nullptr;

// The runtime is Data/Quarlo.lmd in this program's own folder, wherever it is started from.
bool BindRuntime() {
  const std::string self = quarlo::OwnProgramPath();
  const std::string folder = self.substr(0, self.rfind('/') + 1);
  library = dlopen((folder + "Data/Quarlo.lmd").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
#define HELLO_BIND(name, ret, params)                                  \
  q.name = reinterpret_cast<quarlo::fn::name*>(dlsym(library, #name)); \
  if (!q.name) return false;
  QUARLO_EXPORTS(HELLO_BIND)
#undef HELLO_BIND
  return true;
}

// ---- What the runtime hands out, and how it goes back.

// Strings and arrays are plain blocks of the runtime's allocator: FreeMem frees them.
struct FreeBlock {
  void operator()(void* block) const { q.FreeMem(block); }
};
using StrPtr = std::unique_ptr<quarlo::Str, FreeBlock>;

// Objects (textures, fonts, sounds...) come with count 0 and are the caller's: their own
// release function, in the header's dtor slot, then FreeMem.
struct ReleaseObject {
  void operator()(void* object) const {
    static_cast<quarlo::ObjectHeader*>(object)->dtor(object);
    q.FreeMem(object);
  }
};
template <typename T>
using Owned = std::unique_ptr<T, ReleaseObject>;

// A string as the runtime reads it: count, length, the UTF-16 units, a NUL.
StrPtr MakeStr(std::u16string_view text) {
  const auto len = static_cast<int64_t>(text.size());
  auto* s = static_cast<quarlo::Str*>(q.AllocMem(quarlo::StrBytes(len), nullptr));
  s->count = 1;  // held by this program alone
  s->len = len;
  std::memcpy(quarlo::StrUnits(s), text.data(), text.size() * sizeof(char16_t));
  quarlo::StrUnits(s)[len] = 0;
  return StrPtr(s);
}

// The type information the runtime stores in the objects it makes for us. This program has
// no classes of its own, so one root record serves them all.
constexpr quarlo::TypeInfo kObjectType{0};

// The program's error cell: the runtime writes its error code here once a raise of the
// program's own has put its place here. This program raises nothing itself, so it stays 0.
int64_t errorCell = 0;

// ---- The frames. Never returns: an error ends it, normally 500 once the window closes.

[[noreturn]] void Play(long frames) {
  // Resources are found by their names in Data/Res.lmd. The objects are released as the
  // error that ends the run passes, while the runtime still runs.
  Owned<quarlo::Tex> picture(q.LoadTex(&kObjectType, MakeStr(u"hello.lmtex").get()));
  Owned<quarlo::Font> font(q.LoadFont(&kObjectType, MakeStr(u"DejaVuSans.ttf").get()));
  Owned<quarlo::Tex> text(
      q.MakeFontTex(font.get(), &kObjectType, 72, MakeStr(u"Hello, Quarlo!").get(), 1));
  Owned<quarlo::SndData> chime(q.LoadSnd(&kObjectType, MakeStr(u"chime.ogg").get()));
  const double textW = static_cast<double>(q.GetTexW(text.get()));
  const double textH = static_cast<double>(q.GetTexH(text.get()));
  std::printf("loaded a %lldx%lld picture, a %.0fx%.0f text and a %.2f s sound\n",
              static_cast<long long>(q.GetTexW(picture.get())),
              static_cast<long long>(q.GetTexH(picture.get())), textW, textH,
              q.LenSnd(chime.get()));

  q.PlaySnd(chime.get(), 0.0, false, 0.0);  // from its start, once

  for (long frame = 1;; ++frame) {
    // Draw. Everything is placed in the 1600 by 900 drawing space, whatever the window's size.
    q.DrawRect(0, 0, 1600, 900, 0.10, 0.15, 0.30, 1.0);
    q.DrawTexRot(picture.get(), 0, 0, 128, 128,    // the whole picture...
                 736, 250, 128, 128,               // ...into this square...
                 64, 64, 0.03 * frame,             // ...turned about its middle
                 1, 1, 1, 1);
    // A text strip's picture is GetTexW by GetTexH texels at its top left.
    q.DrawTex(text.get(), 0, 0, textW, textH, 800 - textW / 2, 480, textW, textH, 1, 0.9, 0.5, 1);

    // Show the frame, read the pads, wait for the next frame and clear it. Raises 500 once
    // the window has been closed or Exit called.
    q.Act();
    if (frame == 1) std::printf("first frame shown\n");

    // Pad 0's button 0 (Z, Enter or Space, or a controller's first button), pressed now.
    if (q.Pad(0, 0) == 1) {
      std::printf("button 0 pressed: exit\n");
      q.Exit();
    }
    if (frame == frames) {
      std::printf("%ld frames shown: exit\n", frame);
      q.Exit();
    }
    std::fflush(stdout);
  }
}

}  // namespace

// This program keeps the processor's default floating-point mode (rounding to nearest,
// nothing trapped): the runtime's exports run in the caller's mode, so an invalid operation
// gives a NaN here rather than an error.
int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::atol(argv[1]) : 0;  // 0: until the window closes

  if (!BindRuntime()) {
    std::fprintf(stderr, "cannot bind Data/Quarlo.lmd: %s\n", dlerror());
    return 1;
  }
  std::printf("runtime bound\n");

  int exitCode = 0;
  try {
    StrPtr title = MakeStr(u"Hello, Quarlo");
    quarlo::InitParam param{};
    param.packKey = quarlo::build::kPackKey;
    param.releaseMode = 1;  // resources from Data/Res.lmd; 0 reads the loose files instead
    param.instance = reinterpret_cast<void*>(&BindRuntime);
    param.icon = nullptr;
    param.errCell = &errorCell;
    param.title = title.get();  // Init keeps a copy: the string may go once it returns
    q.Init(&param);
    std::printf("runtime started\n");
    Play(frames);
  } catch (const quarlo::Error& e) {
    // The one place that catches: a closed window is the normal end.
    if (e.code == quarlo::ErrCode::Quit) {
      std::printf("window closed\n");
    } else {
      std::fprintf(stderr, "error %lld\n", static_cast<long long>(e.code));
      exitCode = 1;
    }
    if (e.text) q.FreeMem(e.text);  // the error's text, in debug mode only, is ours
  }

  // Free always, even when Init failed part-way: it stops exactly what was started.
  q.Free();
  std::printf("runtime freed\n");
  dlclose(library);
  return exitCode;
}
