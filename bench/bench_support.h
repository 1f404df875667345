// What the benchmarks share: the built-in effects as the build made them, for the packs the
// benchmarks write, and strings of the runtime.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <algorithm>

#include "pack_writer.h"
#include "platform/paths.h"
#include "quarlo/exports_decl.h"

namespace quarlo::bench {

inline std::vector<pack::Resource> BuiltInEffects() {
  std::vector<pack::Resource> effects;
  for (int i = 0; i < 4; ++i) {
    const std::string file = "000" + std::to_string(i) + ".lmd";
    std::ifstream in(std::string(QUARLO_EFFECTS_DIR) + "/" + file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    effects.push_back({pack::FromUtf8("Tavu/" + file), bytes.str()});
  }
  return effects;
}

// A new program folder under /tmp whose Data/Res.lmd, written with key, holds the built-in
// effects and the one sound file under the given name. The caller removes it.
inline std::string ProgramDirWithSound(int64_t key, const std::string& file,
                                       const std::u16string& name) {
  char dirTemplate[] = "/tmp/quarlo-bench-XXXXXX";
  const std::string dir = mkdtemp(dirTemplate);
  std::filesystem::create_directories(dir + "/Data");
  std::ifstream in(file, std::ios::binary);
  std::ostringstream sound;
  sound << in.rdbuf();
  auto resources = BuiltInEffects();
  resources.push_back({name, sound.str()});
  std::ofstream(dir + "/Data/Res.lmd", std::ios::binary) << pack::WritePack(key, resources);
  return dir;
}

// A string from the runtime's allocator, held by the caller (count 1).
inline Str* MakeName(const std::u16string& name) {
  auto* s = static_cast<Str*>(AllocMem(StrBytes(static_cast<int64_t>(name.size())), nullptr));
  s->count = 1;
  s->len = static_cast<int64_t>(name.size());
  std::copy(name.begin(), name.end(), StrUnits(s));
  StrUnits(s)[name.size()] = 0;
  return s;
}

// The runtime started in release mode as if its program lay in dir (whose Data/Res.lmd the
// benchmark wrote with key), shut down again at the end of the scope.
class StartedRuntime {
 public:
  StartedRuntime(const std::string& dir, int64_t key) : title_(MakeName(u"bench")) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // benchmarks play nothing, sound card or not
    platform::SetProgramDir(dir);
    InitParam param{key, 1, nullptr, nullptr, &errCell_, title_};
    Init(&param);
  }
  ~StartedRuntime() {
    Free();
    FreeMem(title_);
  }
  StartedRuntime(const StartedRuntime&) = delete;
  StartedRuntime& operator=(const StartedRuntime&) = delete;

 private:
  int64_t errCell_ = 0;
  Str* title_;
};

}  // namespace quarlo::bench
