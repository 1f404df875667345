// Every seed the fuzz targets start from goes through the reader it is for and must be
// taken: a refused seed starts every run from a dead end, and nothing else would tell.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "draw/device.h"
#include "draw/font.h"
#include "draw/mesh.h"
#include "draw/texture.h"
#include "file/pack.h"
#include "file/stream.h"
#include "font_input.h"
#include "platform/effect_container.h"
#include "platform/gpu.h"
#include "quarlo/exports_decl.h"
#include "quarlo_build/settings.h"
#include "savedata/envelope.h"
#include "script.h"
#include "system/runtime.h"
#include "support/support.h"

namespace quarlo {
namespace {

namespace fs = std::filesystem;
using test::Catch;
using test::Runtime;
using test::TestStr;

// The seeds of a folder, in name order; the folder must have some.
std::vector<fs::path> Seeds(const fs::path& folder, const std::string& extension = "") {
  std::vector<fs::path> seeds;
  if (fs::is_directory(folder)) {
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
      if (e.is_regular_file() && (extension.empty() || e.path().extension() == extension)) {
        seeds.push_back(e.path());
      }
    }
  }
  std::sort(seeds.begin(), seeds.end());
  EXPECT_FALSE(seeds.empty()) << "no seeds in " << folder;
  return seeds;
}

// What the runtime raised, as a reason; empty when nothing was.
std::string Refusal(const std::function<void()>& body) {
  const auto raised = Catch(body);
  return raised ? "raised " + std::to_string(raised->code) : "";
}

// Puts the bytes where debug mode reads the resource "in" + extension and runs use on its name.
std::string WithResource(Runtime& rt, const std::string& extension, const std::string& bytes,
                         const std::function<void(Str*)>& use) {
  fs::create_directories(rt / "Res");
  test::WriteFile(rt / ("Res/in" + extension), bytes);
  const std::string n = "in" + extension;
  TestStr name(std::u16string(n.begin(), n.end()));
  return Refusal([&] { use(name); });
}

// Each reader: the reason a seed is refused, or empty when it is taken as the target takes it.
using Reader = std::function<std::string(Runtime&, const std::string& bytes)>;

std::string ReadPack(Runtime&, const std::string& bytes) {
  FreePack();
  test::WriteFile("Data/Res.lmd", bytes);
  return Refusal([] { InitPack(); });
}

std::string ReadStreamSeed(Runtime& rt, const std::string& bytes) {
  if (bytes.empty()) return "no byte to pick how it is read";
  return WithResource(rt, ".txt", bytes.substr(1), [](Str* name) {
    Stream* s = LoadPackStream(nullptr, name);
    while (!ChkEndStream(s)) FreeMem(ReadStreamStr(s));
    auto* header = reinterpret_cast<ObjectHeader*>(s);
    ReleaseHeldObject(&header);
  });
}

std::string ReadEnvelope(Runtime&, const std::string& bytes) {
  if (bytes.size() < kEnvelopeExtra) return "shorter than an envelope";
  std::vector<uint8_t> buf(bytes.begin(), bytes.end());
  return OpenEnvelope(buf.data(), buf.size() - kEnvelopeExtra, 0x1234) ? "" : "not opened";
}

// The numbers target's text is a number or a pattern: some reader of it must take it.
std::string ReadNumbers(Runtime&, const std::string& bytes) {
  if (bytes.size() < 8) return "no value";
  std::u16string units;
  for (size_t i = 8; i + 1 < bytes.size(); i += 2) {
    units += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
  }
  TestStr text(units);
  const bool number = Refusal([&] { SToF(text); }).empty();
  const bool pattern = Refusal([&] { FreeMem(IToSF(1234, text)); }).empty() ||
                       Refusal([&] { FreeMem(FToSF(12.5, text)); }).empty();
  return number || pattern ? "" : "neither a number nor a pattern";
}

std::string ReadReplayScript(Runtime&, const std::string& bytes) {
  std::istringstream in(bytes);
  try {
    varno::replay::ParseScript(in);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

// Loaded, and drawn as the target draws it.
std::string ReadMesh(Runtime& rt, const std::string& bytes) {
  return WithResource(rt, ".lmobj", bytes, [](Str* name) {
    Obj* obj = LoadObj(nullptr, name);
    for (int64_t e = 0; e < obj->elementNum; ++e) DrawObj(obj, nullptr, nullptr, e);
    auto* header = reinterpret_cast<ObjectHeader*>(obj);
    ReleaseHeldObject(&header);
  });
}

std::string ReadFont(Runtime& rt, const std::string& bytes) {
  const auto in = fuzz::ReadFontInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (!in) return "no text and sizes before the font";
  std::string width;
  const std::string why = WithResource(
      rt, ".ttf", std::string(reinterpret_cast<const char*>(in->font), in->fontSize), [&](Str* name) {
        Font* font = LoadFont(nullptr, name);
        TestStr text(in->text);
        Tex* tex = MakeFontTex(font, nullptr, in->pixelSize, text, in->spacing);
        // A strip of no glyph means none of the text's characters rendered.
        if (tex->imgW <= 2 * in->spacing * static_cast<int64_t>(in->text.size())) width = "no glyph drawn";
        for (ObjectHeader* h : {reinterpret_cast<ObjectHeader*>(tex), reinterpret_cast<ObjectHeader*>(font)}) {
          ReleaseHeldObject(&h);
        }
      });
  return why.empty() ? width : why;
}

std::string ReadSound(Runtime& rt, const std::string& bytes) {
  return WithResource(rt, ".ogg", bytes, [](Str* name) {
    auto* header = reinterpret_cast<ObjectHeader*>(LoadSnd(nullptr, name));
    ReleaseHeldObject(&header);
  });
}

std::string ReadTexture(Runtime& rt, const std::string& bytes) {
  return WithResource(rt, ".dds", bytes, [](Str* name) {
    auto* header = reinterpret_cast<ObjectHeader*>(LoadTex(nullptr, name));
    ReleaseHeldObject(&header);
  });
}

// Built, and every pass of its one technique has an input signature.
std::string ReadEffect(Runtime&, const std::string& bytes) {
  auto effect = platform::gpu::Attach(Gfx().device->CreateEffect(bytes.data(), bytes.size()));
  if (!effect) return Gfx().device->LastError();
  platform::gpu::PassDesc desc;
  return effect->GetPass(0, 0)->GetDesc(&desc) ? "" : "no first pass";
}

// The container's reader alone.
std::string ReadContainer(Runtime&, const std::string& bytes) {
  platform::EffectDesc desc;
  std::string error;
  return platform::ReadEffectContainer(bytes.data(), bytes.size(), desc, error) ? "" : error;
}

struct Corpus {
  fs::path folder;
  std::string extension;  // of the seeds taken from a folder that holds other files too
  Reader read;
  bool release = false;
};

// Each target's seeds: the repository's corpora, and the build's files for the targets that
// start from those (scripts/fuzz.sh).
std::map<std::string, Corpus> Corpora() {
  const fs::path repo = QUARLO_FUZZ_CORPUS_DIR;
  return {
      {"pack", {repo / "pack", "", ReadPack, true}},
      {"stream", {repo / "stream", "", ReadStreamSeed}},
      {"envelope", {repo / "envelope", "", ReadEnvelope}},
      {"numbers", {repo / "numbers", "", ReadNumbers}},
      {"replay_script", {repo / "replay_script", "", ReadReplayScript}},
      {"mesh", {repo / "mesh", "", ReadMesh}},
      {"font", {repo / "font", "", ReadFont}},
      {"sound", {repo / "sound", "", ReadSound}},
      {"effect", {QUARLO_EFFECTS_DIR, ".lmd", ReadEffect}},
      {"effect_container", {QUARLO_EFFECTS_DIR, ".lmd", ReadContainer}},
      {"texture", {fs::path(VARNO_BIN_DIR) / "Res", ".lmtex", ReadTexture}},
  };
}

// Every target's seeds are read here: a corpus folder that none of the readers above is for
// would go stale unseen.
TEST(FuzzCorpora, EveryCorpusHasItsReader) {
  const auto corpora = Corpora();
  for (const fs::directory_entry& e : fs::directory_iterator(QUARLO_FUZZ_CORPUS_DIR)) {
    EXPECT_TRUE(corpora.count(e.path().filename().string())) << e.path();
  }
}

class FuzzSeeds : public testing::TestWithParam<std::string> {};

// A seed named "finding-..." is an input a fuzz run once found to break the reader: it must
// now be refused with an error, in every run of this test, rather than crash or hang.
TEST_P(FuzzSeeds, EverySeedIsTakenByItsReaderAndEveryFindingRefused) {
  const Corpus corpus = Corpora().at(GetParam());
  Runtime rt(Runtime::Options{.release = corpus.release, .packKey = build::kPackKey});
  for (const fs::path& seed : Seeds(corpus.folder, corpus.extension)) {
    const std::string why = corpus.read(rt, test::ReadFile(seed.string()));
    if (seed.filename().string().rfind("finding-", 0) == 0) {
      EXPECT_NE(why, "") << seed << " is taken";
    } else {
      EXPECT_EQ(why, "") << seed << " is refused";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, FuzzSeeds,
                         testing::Values("pack", "stream", "envelope", "numbers", "replay_script",
                                         "mesh", "font", "sound", "effect", "effect_container",
                                         "texture"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace quarlo
