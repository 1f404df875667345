#include "entry/binding.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>

#include "quarlo/own_path.h"
#include "toolkit/engine.h"

namespace varno {
namespace {

void* engineModule = nullptr;
std::string bindFailure;

[[noreturn]] void BindFailed(std::string why) {
  bindFailure = std::move(why);
  Raise(quarlo::ErrCode::NoEntry);
}

// The program's own folder: the library is looked up there, never in the current
// directory, so a library planted where the game is started from cannot run.
std::string ProgramDir() {
  const std::string path = quarlo::OwnProgramPath();
  return path.substr(0, path.rfind('/') + 1);
}

// The cells in binding order.
void** Cells() { return reinterpret_cast<void**>(&engine); }

}  // namespace

void BindEngine() {
  const std::string dir = ProgramDir();
  if (dir.empty()) BindFailed("the program's own folder is unknown");
  void* module = dlopen((dir + "Data/Quarlo.lmd").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) BindFailed(dlerror());
  engineModule = module;

  link_map* self = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &self) != 0 || !self) BindFailed(dlerror());
  for (int i = 0; i < quarlo::kExportCount; ++i) {
    void* address = dlsym(module, quarlo::kExportNames[i]);
    // A name found in one of the library's own dependencies is not the library's export.
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fname ||
        std::strcmp(info.dli_fname, self->l_name) != 0) {
      BindFailed(std::string("the library does not export ") + quarlo::kExportNames[i]);
    }
    Cells()[i] = address;
  }
}

const std::string& BindFailure() { return bindFailure; }

void UnloadEngine() {
  if (engineModule) dlclose(engineModule);
  engineModule = nullptr;
}

}  // namespace varno
