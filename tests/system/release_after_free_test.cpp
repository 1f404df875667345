// Objects the program still holds at Free and releases afterwards, as abi.h allows: each
// ends without a call into the stopped graphics device, FreeType or sound output, and
// gives back every block and device object it held.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "draw/draw_fixture.h"  // SolidDds, DropObject
#include "draw/font.h"
#include "draw/mesh.h"
#include "draw/texture.h"
#include "file/stream.h"
#include "pack_writer.h"
#include "quarlo/exports_decl.h"
#include "sound/sound.h"
#include "support/mesh_file.h"
#include "support/support.h"
#include "system/memory.h"

namespace quarlo::test {
namespace {

std::string BuiltResource(const std::string& name) {
  return ReadFile(std::string(VARNO_RES_DIR) + "/" + name);
}

// What every kind is made from, in the pack of a release-mode runtime.
std::vector<pack::Resource> Resources() {
  return WithBuiltInEffects({
      {u"tex.dds", SolidDds(16, 16, kRed565)},
      {u"font.ttf", BuiltResource("DejaVuSans.ttf")},
      {u"mesh.lmobj", SkinnedMesh(4, {Triangle(), Triangle()}).Bytes()},
      {u"short.ogg", BuiltResource("tone440.ogg")},  // decoded whole
      {u"long.ogg", BuiltResource("clock.ogg")},     // streamed by a worker
  });
}

Font* LoadTestFont() {
  TestStr name(u"font.ttf");
  return LoadFont(nullptr, name);
}

// A kind of object: how it is made in the started runtime, and the fields that held its
// blocks, device objects or decoder, each empty once it is released.
struct Kind {
  const char* name;
  void* (*make)();
  void (*expectReleased)(void* object);
};

const Kind kKinds[] = {
    {"Texture",
     [] {
       TestStr name(u"tex.dds");
       return static_cast<void*>(LoadTex(nullptr, name));
     },
     [](void* o) {
       const auto* tex = static_cast<Tex*>(o);
       EXPECT_EQ(tex->texture, nullptr);
       EXPECT_EQ(tex->view, nullptr);
     }},
    {"GlyphStrip",
     [] {
       // The font goes before Free as usual; only the strip is still held.
       std::unique_ptr<Font, DropObject> font(LoadTestFont());
       TestStr text(u"Hi there");
       return static_cast<void*>(MakeFontTex(font.get(), nullptr, 24, text, 1));
     },
     [](void* o) {
       const auto* tex = static_cast<Tex*>(o);
       EXPECT_EQ(tex->texture, nullptr);
       EXPECT_EQ(tex->view, nullptr);
     }},
    {"Font",
     [] { return static_cast<void*>(LoadTestFont()); },
     [](void* o) {
       const auto* font = static_cast<Font*>(o);
       EXPECT_EQ(font->face, nullptr);
       EXPECT_EQ(font->data, nullptr);
     }},
    {"Mesh",
     [] {
       TestStr name(u"mesh.lmobj");
       return static_cast<void*>(LoadObj(nullptr, name));
     },
     [](void* o) {
       const auto* obj = static_cast<Obj*>(o);
       EXPECT_EQ(obj->joints, nullptr);
       EXPECT_EQ(obj->elements, nullptr);
       EXPECT_EQ(obj->frames, nullptr);
     }},
    {"ShortSound",
     [] {
       TestStr name(u"short.ogg");
       SndData* snd = LoadSnd(nullptr, name);
       EXPECT_EQ(snd->streaming, 0);
       PlaySnd(snd, 0, true, 0);
       return static_cast<void*>(snd);
     },
     [](void* o) {
       const auto* snd = static_cast<SndData*>(o);
       EXPECT_EQ(snd->thread, nullptr);
       EXPECT_EQ(snd->decoder, nullptr);
     }},
    {"PlayingStreamedSound",
     [] {
       TestStr name(u"long.ogg");
       SndData* snd = LoadSnd(nullptr, name);
       EXPECT_EQ(snd->streaming, 1);
       PlaySnd(snd, 0, true, 0);
       EXPECT_TRUE(ChkPlayingSnd(snd));
       return static_cast<void*>(snd);
     },
     [](void* o) {
       const auto* snd = static_cast<SndData*>(o);
       EXPECT_EQ(snd->thread, nullptr);
       EXPECT_EQ(snd->decoder, nullptr);
     }},
    {"Stream",
     [] {
       WriteFile("stream.txt", "1,2,3");
       TestStr path(u"stream.txt");
       return static_cast<void*>(LoadFileStream(nullptr, path, 0));
     },
     [](void* o) {
       const auto* stream = static_cast<Stream*>(o);
       EXPECT_EQ(stream->file, nullptr);
       EXPECT_EQ(stream->splitChars, nullptr);
       EXPECT_EQ(stream->path, nullptr);
     }},
    {"RandomGenerator", [] { return static_cast<void*>(MakeRndSeed(nullptr, 7)); },
     [](void*) {}},  // holds nothing but its own block
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

// Lists every runtime block made from now on, as debug mode does, for the life of the
// object: a release-mode Free leaves the list alone, so what is still listed after the
// release is what the object failed to give back.
class ListedBlocksFromHere {
 public:
  ListedBlocksFromHere() { StartAllocList(); }
  ~ListedBlocksFromHere() { CheckLeaks(); }  // discards the list; no log is open to report to
  ListedBlocksFromHere(const ListedBlocksFromHere&) = delete;
  ListedBlocksFromHere& operator=(const ListedBlocksFromHere&) = delete;
};

class ReleaseAfterFree : public testing::TestWithParam<Kind> {};

TEST_P(ReleaseAfterFree, EndsCleanlyAndGivesBackWhatItHeld) {
  const Kind& kind = GetParam();
  Runtime rt(Runtime::Options{.release = true, .init = false});
  std::filesystem::create_directories(rt / "Data");
  WriteFile(rt / "Data/Res.lmd", pack::WritePack(0x1234, Resources()));
  rt.Init();
  ASSERT_EQ(ListedBlocks(), 0u);
  ListedBlocksFromHere listed;

  void* object = kind.make();
  ASSERT_NE(object, nullptr);
  EXPECT_GT(ListedBlocks(), 0u);  // its own block at least
  rt.Free();

  auto* header = static_cast<ObjectHeader*>(object);
  header->dtor(object);
  kind.expectReleased(object);
  FreeMem(object);
  EXPECT_EQ(ListedBlocks(), 0u) << "runtime blocks made since the object was made are left";
  ExpectNoDeviceObjects();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReleaseAfterFree, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<Kind>& info) { return info.param.name; });

}  // namespace
}  // namespace quarlo::test
