// Runtimes over small fixture packs and loose files, and owners for what the file
// exports return.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "file/stream.h"
#include "pack_writer.h"
#include "quarlo/exports_decl.h"
#include "quarlo/utf8.h"
#include "support/support.h"
#include "system/runtime.h"

namespace quarlo::test {

inline constexpr int64_t kTestKey = 0x1234;  // the key Runtime passes by default

// The bytes of a returned array, which is freed; nullopt for null.
inline std::optional<std::string> Take(Array* a) {
  if (!a) return std::nullopt;
  std::string bytes(ArrayItems<char>(a), static_cast<size_t>(a->len));
  FreeMem(a);
  return bytes;
}

struct DropStream {
  void operator()(Stream* s) const { ReleaseHeld(s); }
};
using StreamRef = std::unique_ptr<Stream, DropStream>;

// A runtime whose program folder holds the resources both as Data/Res.lmd and as the
// loose files of debug mode, started in the mode asked for.
class ResourceRuntime {
 public:
  ResourceRuntime(bool release, const std::vector<pack::Resource>& resources)
      : rt_(Runtime::Options{.release = release, .init = false}) {
    std::filesystem::create_directories(rt_ / "Data");
    WriteFile(rt_ / "Data/Res.lmd", pack::WritePack(kTestKey, WithBuiltInEffects(resources)));
    for (const pack::Resource& r : resources) {
      std::string name = ToUtf8(r.name);
      std::string path = rt_ / ((name.starts_with("Tavu/") ? "Data/" : "Res/") + name);
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      WriteFile(path, r.bytes);
    }
    rt_.Init();
  }
  Runtime& rt() { return rt_; }
  std::string operator/(const std::string& name) const { return rt_ / name; }

 private:
  Runtime rt_;
};

}  // namespace quarlo::test
