#include "fuzz_support.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/gpu.h"
#include "quarlo_build/settings.h"
#include "support/support.h"
#include "system/memory.h"
#include "system/runtime.h"

namespace quarlo::fuzz {
namespace {

// The program's mode: rounding toward zero, invalid operations trapped.
constexpr unsigned kGameMxcsr = 0x7F00;

test::Runtime* runtime = nullptr;
std::vector<std::function<void()>>* drops = nullptr;

// Registered after the runtime started, so it runs before the platform's own exit handlers
// (registered while it started) and before the leak check at exit. Every device object
// must be gone with the runtime.
void FreeRuntime() {
  // Libraries the platform unloads as it ends stay mapped, so that the leak check at exit
  // can name them in its stacks and the suppressions for their own leaks can match.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0]) {
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
  if (drops) {
    for (auto& drop : *drops) drop();
    delete drops;
    drops = nullptr;
  }
  // Free's own leak report (debug mode) and the device objects are read here, where a
  // leak can end the run, before the folder holding the report goes.
  runtime->leaks = true;
  Try([] { runtime->Free(); });
  const std::string log = test::ReadFile(*runtime / "Dbg.txt");
  const uint64_t left = platform::gpu::LiveObjects();
  delete runtime;
  runtime = nullptr;
  const size_t leak = log.find("メモリリークを検出");
  if (leak != std::string::npos) {
    std::fprintf(stderr, "==fuzz== LEAK: the runtime's blocks left at its end:\n%s\n",
                 log.substr(leak).c_str());
    std::abort();
  }
  if (left) {
    std::fprintf(stderr, "==fuzz== LEAK: %llu device object(s) alive after the runtime's end\n",
                 static_cast<unsigned long long>(left));
    std::abort();
  }
}

}  // namespace

void StartRuntime(bool release) {
  if (runtime) return;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // libFuzzer's own handlers of SIGINT and SIGTERM end a run and print its figures.
  setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
  // The build's key, so that packs from the build's writer open.
  runtime = new test::Runtime(test::Runtime::Options{.release = release, .packKey = build::kPackKey});
  std::filesystem::create_directories(*runtime / "Res");
  if (chdir(runtime->dir().c_str()) != 0) std::abort();
  std::atexit(FreeRuntime);
}

void BeforeFree(std::function<void()> drop) {
  if (!drops) drops = new std::vector<std::function<void()>>;
  drops->push_back(std::move(drop));
}

Live CountLive() { return {ListedBlocks(), platform::gpu::LiveObjects()}; }

void ExpectNoGrowth(const Live& before, const Live& now) {
  if (now.blocks <= before.blocks && now.deviceObjects <= before.deviceObjects) return;
  std::fprintf(stderr,
               "==fuzz== LEAK: this input left %lld more listed block(s) (%llu -> %llu) and "
               "%lld more device object(s) (%llu -> %llu)\n",
               static_cast<long long>(now.blocks - before.blocks),
               static_cast<unsigned long long>(before.blocks),
               static_cast<unsigned long long>(now.blocks),
               static_cast<long long>(now.deviceObjects - before.deviceObjects),
               static_cast<unsigned long long>(before.deviceObjects),
               static_cast<unsigned long long>(now.deviceObjects));
  std::abort();
}

void Input(const std::function<void()>& body) {
  const Live before = CountLive();
  body();
  ExpectNoGrowth(before, CountLive());
}

void PutFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

void Try(const std::function<void()>& body) {
  const unsigned saved = _mm_getcsr();
  _mm_setcsr(kGameMxcsr);
  try {
    body();
  } catch (const Error& e) {
    if (e.text) FreeBlock(e.text);
  }
  _mm_setcsr(saved);
}

void Drop(void* object) {
  if (!object) return;
  auto* header = static_cast<ObjectHeader*>(object);
  ReleaseHeldObject(&header);
}

void DropBlock(void* block) { FreeBlock(block); }

Text::Text(std::u16string_view units) : str_(NewStr(units, nullptr)) { str_->count = 1; }
Text::~Text() { FreeBlock(str_); }

void WithResource(const std::string& file, const uint8_t* data, size_t size,
                  const std::function<void(Str* name)>& use) {
  PutFile("Res/" + file, data, size);
  Text name(std::u16string(file.begin(), file.end()));
  Try([&] { use(name); });
}

std::u16string Units(const uint8_t* data, size_t size) {
  std::u16string units(size / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  return units;
}

}  // namespace quarlo::fuzz
