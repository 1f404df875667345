/*
 * Implements the shared test helpers: temporary folders, a scoped file-size limit, whole-file
 * reads and writes, strings and arrays built in the shared layout, error catching, the built-in
 * effect resources, and the Runtime fixture. Runtime sets the audio and video drivers, points the
 * platform's program folder and viewer hook at itself, and then calls Init. Its destructor calls
 * Free unless it already ran, checks that no device object survives, undoes the hooks and leaves
 * the folder. The capability override runs once at static initialization, before any test.
 */
#include "support/support.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pack_writer.h"
#include "platform/gpu.h"
#include "platform/paths.h"
#include "quarlo/exports_decl.h"

namespace quarlo::test {

void UseWantedCapabilities() {
  // With QUARLO_TEST_AS_ON_A_GPU set to any value, a value-initialized Capabilities is passed;
  // otherwise null is passed.
  const platform::gpu::Capabilities asOnAGpu{};
  platform::gpu::OverrideCapabilities(std::getenv("QUARLO_TEST_AS_ON_A_GPU") ? &asOnAGpu : nullptr);
}

namespace {
// Runs during static initialization, so the override is in place before any test makes a device;
// the bool exists only so the lambda runs.
const bool kCapabilitiesSet = [] {
  UseWantedCapabilities();
  return true;
}();
}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quarlo-test-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable buffer ending
  // in those six characters; failure aborts, because no test can run without its folder.
  char* made = mkdtemp(pattern.data());
  if (!made) std::abort();
  path_ = made;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing; a folder that is already gone is
  // ignored.
  std::filesystem::remove_all(path_, ec);
}

ScopedFileSizeLimit::ScopedFileSizeLimit(uint64_t bytes) {
  // With SIGXFSZ ignored, a write past the limit fails or stops short instead of killing the test
  // process.
  oldSignal_ = signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit changes and the hard limit is kept, so asking for more than the hard limit
  // makes setrlimit fail and abort.
  oldCur_ = limit.rlim_cur;
  limit.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::abort();
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = oldCur_;
  setrlimit(RLIMIT_FSIZE, &limit);
  // The signal is restored after the old limit, so it stays ignored until writes can no longer
  // exceed the limit.
  signal(SIGXFSZ, oldSignal_);
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Sized in 8-byte words: two leading words, the text plus its terminating zero at four units per
// word, and one more; "abc" gives 2 + (3 + 1 + 3) / 4 + 1 = 4 words.
TestStr::TestStr(std::u16string_view text) : buf_(2 + (text.size() + 1 + 3) / 4 + 1, 0) {
  Str* s = get();
  s->count = 1;
  s->len = static_cast<int64_t>(text.size());
  std::memcpy(StrUnits(s), text.data(), text.size() * sizeof(char16_t));
  StrUnits(s)[text.size()] = 0;
}

TestArray::TestArray(const void* items, int64_t len, int64_t itemSize)
    : buf_(2 + (static_cast<size_t>(len * itemSize) + 7) / 8 + 1, 0) {
  Array* a = get();
  a->count = 1;
  a->len = len;
  // The copy is skipped for an empty array, so items may then be null.
  if (len > 0) std::memcpy(ArrayItems<char>(a), items, static_cast<size_t>(len * itemSize));
}

std::u16string Units(const Str* s) {
  return std::u16string(StrUnits(s), static_cast<size_t>(s->len));
}

// Only Error is caught; any other exception passes through to the test.
std::optional<Raised> Catch(const std::function<void()>& body) {
  try {
    body();
  } catch (const Error& e) {
    Raised r{e.code, std::nullopt};
    if (e.text) {
      r.text = Units(e.text);
      // The text is copied before it is freed, so callers never own runtime memory.
      FreeMem(e.text);
    }
    return r;
  }
  return std::nullopt;
}

std::vector<pack::Resource> BuiltInEffects() {
  std::vector<pack::Resource> effects;
  for (int i = 0; i < 4; ++i) {
    // Gives 0000.lmd to 0003.lmd; a file the build did not make comes back empty, through
    // ReadFile.
    const std::string file = "000" + std::to_string(i) + ".lmd";
    effects.push_back({pack::FromUtf8("Tavu/" + file), ReadFile(QUARLO_EFFECTS_DIR "/" + file)});
  }
  return effects;
}

std::vector<pack::Resource> WithBuiltInEffects(std::vector<pack::Resource> resources) {
  for (pack::Resource& e : BuiltInEffects()) {
    bool given = false;
    // A resource the test gives under the same name wins, and the built-in one is dropped.
    for (const pack::Resource& r : resources) given = given || r.name == e.name;
    if (!given) resources.push_back(std::move(e));
  }
  return resources;
}

std::vector<std::string>& Runtime::ViewerRequests() {
  // A function-local static, so the capture-less hook can reach it and it outlives every Runtime;
  // nothing here clears it between tests.
  static std::vector<std::string> requests;
  return requests;
}

Runtime::Runtime(const Options& options) : options_(options) {
  // Sound plays into nothing and the window is drawn into memory unless the test chose
  // drivers: a machine under test may have no sound card and no display, and test discovery
  // passes only the first of the suite's variables. The runtime refuses a display-less
  // driver that it was not asked for.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The last argument 0 keeps a driver that the test or its environment already chose.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platform::SetProgramDir(dir_.path());
  platform::SetViewerHook([](const std::string& path) { ViewerRequests().push_back(path); });
  if (options_.init) Init();
}

Runtime::~Runtime() {
  // Free goes through Catch so that an error it raises cannot escape the destructor.
  if (!freed_) Catch([&] { ::Free(); });
  if (!leaks) ExpectNoDeviceObjects();
  platform::SetProgramDir("");
  platform::SetViewerHook(nullptr);
  // Init made the program's folder the current one; leave it before it is removed.
  [[maybe_unused]] int back = chdir("/");
}

void Runtime::Init() {
  freed_ = false;
  // Release mode reads its resources from the pack beside the program.
  if (options_.release && options_.emptyPack && !std::filesystem::exists(dir_ / "Data/Res.lmd")) {
    std::filesystem::create_directories(dir_ / "Data");
    WriteFile(dir_ / "Data/Res.lmd",
              pack::WritePack(options_.packKey, options_.effects ? BuiltInEffects()
                                                                 : std::vector<pack::Resource>{}));
  }
  if (!options_.release && options_.effects) {
    std::filesystem::create_directories(dir_ / "Data/Tavu");
    for (const pack::Resource& e : BuiltInEffects()) {
      // The name is narrowed unit by unit, which is enough for the ASCII names of the built-in
      // effects.
      const std::string path = dir_ / ("Data/" + std::string(e.name.begin(), e.name.end()));
      if (!std::filesystem::exists(path)) WriteFile(path, e.bytes);
    }
  }
  // The title string must outlive the ::Init call that reads it; with no title, null is passed.
  std::optional<TestStr> title;
  if (options_.title) title.emplace(*options_.title);
  InitParam param{};
  param.packKey = options_.packKey;
  param.releaseMode = options_.release ? 1 : 0;
  param.icon = options_.icon;
  param.errCell = &errCell;
  param.title = title ? title->get() : nullptr;
  ::Init(&param);
}

void Runtime::Free() {
  // Set before the call, so the destructor does not call Free a second time if this one raises.
  freed_ = true;
  ::Free();
}

void ExpectNoDeviceObjects() {
  // The count is unsigned, so one release too many shows up as a very large number.
  EXPECT_EQ(platform::gpu::LiveObjects(), 0u) << "device objects left alive or released twice";
}

void ExpectNoLeaksAtFree(Runtime& rt) {
  rt.Free();
  ExpectNoDeviceObjects();
  // Dbg.txt is complete only after Free; the first marker line must be present and the second must
  // be absent.
  const std::string log = ReadFile(rt / "Dbg.txt");
  EXPECT_NE(log.find("メモリリークをチェック中"), std::string::npos) << log;
  EXPECT_EQ(log.find("メモリリークを検出"), std::string::npos) << log;
}

}  // namespace quarlo::test
