// Loading textures from DDS files: the refusals in their order, the sizes, the object's
// layout, and that a failed load leaves nothing behind.
#include <algorithm>
#include <filesystem>

#include "draw/dxt5.h"
#include "draw_fixture.h"
#include "misc/fp_mode.h"

namespace quarlo::test {
namespace {

// The extended header's fields: a DXGI format, a resource dimension (3 is 2D), misc flags
// (4 is a cube) and an array size.
struct Dx10 {
  uint32_t format = 77, dimension = 3, misc = 0, arraySize = 1;
};

// The same file with the code "DX10" and its extended header between header and blocks.
std::string WithDx10(std::string dds, const Dx10& x) {
  dds.replace(84, 4, "DX10");
  std::string ext(20, '\0');
  PutU32(ext, 0, x.format);
  PutU32(ext, 4, x.dimension);
  PutU32(ext, 8, x.misc);
  PutU32(ext, 12, x.arraySize);
  return dds.insert(128, ext);
}

struct Refusal {
  const char* what;
  std::string bytes;
  int64_t code;
  bool named;  // whether the error carries the file's name
};

std::vector<Refusal> Refusals() {
  auto with = [](auto change) {
    DdsHeader h;
    change(h);
    return h;
  };
  auto file = [](const DdsHeader& h) { return SolidDds(h.width, h.height).replace(0, 128, DdsHeaderBytes(h)); };
  std::vector<Refusal> r = {
      {"shorter than the header", SolidDds(64, 64).substr(0, 127), ErrCode::BadArg, true},
      {"wrong signature", file(with([](DdsHeader& h) { h.signature = "DDS_"; })), ErrCode::BadArg, true},
      {"header size 123", file(with([](DdsHeader& h) { h.headerSize = 123; })), ErrCode::BadArg, true},
      {"pixel-format size 31", file(with([](DdsHeader& h) { h.pixelFormatSize = 31; })), ErrCode::BadArg, true},
      {"DXT1 marked by the flag", file(with([](DdsHeader& h) { h.fourCC = "DXT1"; })), ErrCode::BadArg, true},
      {"width not a power of two", file(with([](DdsHeader& h) { h.width = 300; })), ErrCode::Limit, true},
      {"height not a power of two", file(with([](DdsHeader& h) { h.height = 96; })), ErrCode::Limit, true},
      {"8192 by 16", DdsHeaderBytes(with([](DdsHeader& h) { h.width = 8192; h.height = 16; })), ErrCode::Limit, true},
      {"one block short", SolidDds(64, 64).substr(0, 128 + 64 * 64 - 1), ErrCode::BadArg, true},
      {"exactly the header", DdsHeaderBytes(DdsHeader{}), ErrCode::BadArg, true},
      {"side 2: no whole block", SolidDds(2, 64), ErrCode::TexFail, false},
      {"side 0", file(with([](DdsHeader& h) { h.width = 0; })), ErrCode::TexFail, false},
      // Earlier tests win over later ones.
      {"wrong signature and DXT1", file(with([](DdsHeader& h) { h.signature = "XXXX"; h.fourCC = "DXT1"; })), ErrCode::BadArg, true},
      {"DXT1 and a bad width", file(with([](DdsHeader& h) { h.fourCC = "DXT1"; h.width = 300; })), ErrCode::BadArg, true},
      {"bad width and no data", DdsHeaderBytes(with([](DdsHeader& h) { h.width = 300; })), ErrCode::Limit, true},
      // The extended header: anything but one 2D texture of BC3 blocks, and BC3 blocks
      // counted from where they start.
      {"DX10: BC1", WithDx10(SolidDds(64, 64), {.format = 71}), ErrCode::BadArg, true},
      {"DX10: RGBA8", WithDx10(SolidDds(64, 64), {.format = 28}), ErrCode::BadArg, true},
      {"DX10: BC3 in 3D", WithDx10(SolidDds(64, 64), {.dimension = 4}), ErrCode::BadArg, true},
      {"DX10: BC3 cube", WithDx10(SolidDds(64, 64), {.misc = 4}), ErrCode::BadArg, true},
      {"DX10: BC3 array of 2", WithDx10(SolidDds(64, 64), {.arraySize = 2}), ErrCode::BadArg, true},
      {"DX10: extended header cut short", WithDx10(SolidDds(64, 64), {}).substr(0, 147), ErrCode::BadArg, true},
      {"DX10: BC3 one block short", WithDx10(SolidDds(64, 64), {}).substr(0, 148 + 64 * 64 - 1), ErrCode::BadArg, true},
      {"DX10: BC1 and a bad width", WithDx10(file(with([](DdsHeader& h) { h.width = 300; })), {.format = 71}), ErrCode::BadArg, true},
  };
  return r;
}

TEST(LoadTex, RefusesBadFilesInOrderWithTheirCodes) {
  Runtime rt;
  std::filesystem::create_directories(rt / "Res");
  for (const Refusal& c : Refusals()) {
    SCOPED_TRACE(c.what);
    WriteFile(rt / "Res/bad.lmtex", c.bytes);
    TestStr name(u"bad.lmtex");
    auto raised = Catch([&] { LoadTex(nullptr, name); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->code, c.code);
    if (c.named) {
      EXPECT_EQ(raised->text, u"bad.lmtex");
    } else {
      EXPECT_FALSE(raised->text.has_value());
    }
  }
  TestStr missing(u"missing.lmtex");
  auto raised = Catch([&] { LoadTex(nullptr, missing); });
  ASSERT_TRUE(raised.has_value());
  EXPECT_EQ(raised->code, ErrCode::NoFile);
  EXPECT_EQ(raised->text, u"missing.lmtex");
}

TEST(LoadTex, AFailedLoadLeavesNothingAllocated) {
  Runtime rt;
  std::filesystem::create_directories(rt / "Res");
  for (const Refusal& c : Refusals()) {
    WriteFile(rt / "Res/bad.lmtex", c.bytes);
    TestStr name(u"bad.lmtex");
    EXPECT_TRUE(Catch([&] { LoadTex(nullptr, name); }).has_value()) << c.what;
  }
  TestStr missing(u"missing.lmtex");
  EXPECT_TRUE(Catch([&] { LoadTex(nullptr, missing); }).has_value());
  // A texture that loads and is released leaves nothing either.
  LoadTestTex(rt, "good.lmtex", SolidDds(16, 16)).reset();
  ExpectNoLeaksAtFree(rt);
}

TEST(LoadTex, AnUnreleasedTextureIsReportedAsALeak) {
  Runtime rt;
  Tex* kept = LoadTestTex(rt, "kept.lmtex", SolidDds(16, 16)).release();
  rt.leaks = true;
  rt.Free();
  const std::string log = ReadFile(rt / "Dbg.txt");
  EXPECT_NE(log.find("Draw@LoadTex]"), std::string::npos) << log;
  FreeMem(kept);  // its device objects stay, as a leaked texture's do
}

TEST(LoadTex, SizesComeFromTheRightHeaderFields) {
  Runtime rt;
  TexRef t = LoadTestTex(rt, "wide.lmtex", SolidDds(512, 128));
  ASSERT_TRUE(t);
  EXPECT_EQ(GetTexW(t.get()), 512);
  EXPECT_EQ(GetTexH(t.get()), 128);
  EXPECT_EQ(t->texW, 512);
  EXPECT_EQ(t->texH, 128);
}

TEST(LoadTex, TheLargestSideLoads) {
  Runtime rt;
  TexRef t = LoadTestTex(rt, "big.lmtex", SolidDds(4096, 4096, kGreen565));
  ASSERT_TRUE(t);
  EXPECT_EQ(GetTexW(t.get()), 4096);
  DrawTex(t.get(), 0, 0, 4096, 4096, 0, 0, 100, 100, 1, 1, 1, 1);
  EXPECT_EQ(Present().At(50, 50), Green());
}

TEST(LoadTex, AnUnflaggedDxt1CodeIsReadAsDxt5Blocks) {
  Runtime rt;
  std::string bytes = SolidDds(8, 8, kRed565);
  DdsHeader h;
  h.width = h.height = 8;
  h.pixelFormatFlags = 0;
  h.fourCC = "DXT1";
  bytes.replace(0, 128, DdsHeaderBytes(h));
  TexRef t = LoadTestTex(rt, "dxt1.lmtex", bytes);
  ASSERT_TRUE(t);
  DrawTex(t.get(), 0, 0, 8, 8, 0, 0, 8, 8, 1, 1, 1, 1);
  EXPECT_EQ(Present().At(4, 4), Red());
}

// The blocks of a file with the extended header start after it: each BC3 form draws the
// texels of the same blocks in a plain DXT5 file.
TEST(LoadTex, Dx10Bc3BlocksAreReadFromWhereTheyStart) {
  Runtime rt;
  const std::string twin = QuadrantDds();
  TexRef plain = LoadTestTex(rt, "twin.lmtex", twin);
  DrawTex(plain.get(), 0, 0, 64, 64, 0, 0, 64, 64, 1, 1, 1, 1);
  const Frame expected = Present();
  ASSERT_EQ(expected.At(8, 8), Red());
  ASSERT_EQ(expected.At(56, 56), White());
  for (uint32_t format : {76u, 77u, 78u}) {  // typeless, plain, sRGB
    SCOPED_TRACE(format);
    TexRef t = LoadTestTex(rt, "dx10.lmtex", WithDx10(twin, {.format = format}));
    EXPECT_EQ(GetTexW(t.get()), 64);
    EXPECT_EQ(GetTexH(t.get()), 64);
    DrawTex(t.get(), 0, 0, 64, 64, 0, 0, 64, 64, 1, 1, 1, 1);
    EXPECT_TRUE(Present().rgba == expected.rgba);
  }
}

TEST(LoadTex, TheObjectCarriesTheCallersTypeAndReleasesItsDeviceObjects) {
  Runtime rt;
  const TypeInfo type{0};
  std::filesystem::create_directories(rt / "Res");
  WriteFile(rt / "Res/t.lmtex", SolidDds(8, 8));
  TestStr name(u"t.lmtex");
  Tex* t = LoadTex(&type, name);
  EXPECT_EQ(t->header.count, 0);
  EXPECT_EQ(t->header.type, &type);
  EXPECT_EQ(t->header.dtor, &ReleaseTex);
  EXPECT_NE(t->texture, nullptr);
  EXPECT_NE(t->view, nullptr);
  EXPECT_RAISES(ErrCode::Unsupported, t->header.copy(t));
  t->header.dtor(t);
  EXPECT_EQ(t->texture, nullptr);
  EXPECT_EQ(t->view, nullptr);
  t->header.dtor(t);  // twice is harmless
  FreeMem(t);
}

TEST(LoadTex, ReleaseModeReadsThePack) {
  Runtime rt(Runtime::Options{.release = true, .init = false});
  std::filesystem::create_directories(rt / "Data");
  WriteFile(rt / "Data/Res.lmd",
            pack::WritePack(0x1234, WithBuiltInEffects({{u"title.lmtex", SolidDds(32, 16)}})));
  rt.Init();
  TestStr name(u"title.lmtex");
  TexRef t(LoadTex(nullptr, name));
  EXPECT_EQ(GetTexW(t.get()), 32);
  EXPECT_EQ(GetTexH(t.get()), 16);
  TestStr missing(u"missing.lmtex");
  auto raised = Catch([&] { LoadTex(nullptr, missing); });
  ASSERT_TRUE(raised.has_value());
  EXPECT_EQ(raised->code, ErrCode::NoFile);
  EXPECT_FALSE(raised->text.has_value());  // release mode carries no texts
}

}  // namespace
}  // namespace quarlo::test

namespace quarlo::test {
namespace {

// A texture of the blocks as they are, whatever the device prefers.
TexRef BlockTex(const std::string& dds, uint32_t side) {
  MakingTex making(nullptr, u"Test@BlockTex");
  Tex* tex = making.get();
  tex->texW = tex->texH = tex->imgW = tex->imgH = side;
  platform::gpu::Device& d = *Gfx().device;
  const platform::gpu::TextureDesc desc{side, side, platform::gpu::Format::Bc3, 1, 0,
                                        platform::gpu::kBindShaderResource};
  tex->texture = d.CreateTexture2D(desc, dds.data() + 128, side * 4);
  tex->view = tex->texture ? d.CreateShaderResourceView(tex->texture) : nullptr;
  return TexRef(tex->view ? making.Done() : nullptr);
}

// A 64 by 64 DDS of random blocks; opaque sets every texel's alpha to 255 (both alpha ends
// 255, the alpha indices 0) and leaves the colours random.
std::string RandomDds(uint32_t seed, bool opaque) {
  std::string dds = DdsHeaderBytes(DdsHeader{});
  for (uint32_t i = 0; i < 64 * 64; ++i) {
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    const uint32_t at = i % 16;
    if (opaque && at < 8) {
      dds += at < 2 ? '\xff' : '\0';
    } else {
      dds += static_cast<char>(seed >> 24);
    }
  }
  return dds;
}

// Where the device decodes blocks at load, the texels it samples are the ones it would have
// sampled from the blocks: one texel a pixel gives the same pixels, opaque or blended. Its
// filter between texels rounds blocks and plain texels a little differently, so magnified
// and turned sprites may differ by one level.
TEST(LoadTex, DecodedBlocksSampleLikeTheBlocks) {
  GameFpScope fp;
  Runtime rt;
  constexpr uint32_t kSide = 64;
  const std::string dds = RandomDds(2463534242u, false);
  const uint64_t before = Gfx().device->TextureBytes();
  TexRef loaded = LoadTestTex(rt, "random.lmtex", dds);
  EXPECT_EQ(Gfx().device->TextureBytes() - before,
            Gfx().device->Caps().nativeBlockTextures ? kSide * kSide : kSide * kSide * 4);
  TexRef blocks = BlockTex(dds, kSide);
  ASSERT_TRUE(loaded && blocks);

  struct Place {
    double x, y, w, h, angle;
    int tolerance;
  };
  const Place places[] = {
      {0, 0, 64, 64, 0, 0}, {100, 0, 230, 170, 0, 1}, {450, 40, 150, 150, 0.7, 1}};
  // The same places in two frames, so the edges fall alike.
  auto draw = [&](Tex* tex) {
    for (const Place& p : places) {
      DrawTexRot(tex, 0, 0, kSide, kSide, p.x, p.y, p.w, p.h, p.w / 2, p.h / 2, p.angle, 1, 1, 1,
                 1);
    }
    return Present();
  };
  for (int64_t blend : {BlendKind::Opaque, BlendKind::Alpha}) {
    SetBlend(blend);
    const Frame a = draw(loaded.get()), b = draw(blocks.get());
    for (const Place& p : places) {
      int differ = 0, most = 0;
      for (uint32_t y = 0; y < 300; ++y) {
        for (auto x = static_cast<uint32_t>(p.x); x < static_cast<uint32_t>(p.x) + 300; ++x) {
          for (size_t c = 0, i = (size_t{y} * 1600 + x) * 4; c < 4; ++c) {
            const int d = std::abs(a.rgba[i + c] - b.rgba[i + c]);
            differ += d > 0;
            most = std::max(most, d);
          }
        }
      }
      SCOPED_TRACE(testing::Message() << "blend " << blend << ", place at " << p.x);
      EXPECT_LE(most, p.tolerance);
      if (p.tolerance == 0) {
        EXPECT_EQ(differ, 0);
      }
    }
  }
  SetBlend(BlendKind::Alpha);
}

// A texture with no transparent texel, drawn at full opacity over the alpha blend, gives the
// pixels of the same texels blended (where the device marks it opaque, it draws it without
// blending); at a lower opacity, or with another blend, it blends as any texture.
TEST(LoadTex, AnOpaqueTextureGivesTheBlendedPixels) {
  GameFpScope fp;
  Runtime rt;
  constexpr uint32_t kSide = 64;
  const std::string dds = RandomDds(88172645u, true);
  TexRef loaded = LoadTestTex(rt, "opaque.lmtex", dds);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->texture->Opaque(), !Gfx().device->Caps().nativeBlockTextures);
  // Blocks are only marked where they are decoded, and they filter a little differently.
  if (Gfx().device->Caps().nativeBlockTextures) return;
  // The same texels in a texture nobody marked.
  MakingTex making(nullptr, u"Test@PlainTex");
  Tex* plain = making.get();
  plain->texW = plain->texH = plain->imgW = plain->imgH = kSide;
  std::vector<uint8_t> rgba(kSide * kSide * 4);
  DecodeDxt5(reinterpret_cast<const uint8_t*>(dds.data()) + 128, kSide, kSide, rgba.data());
  platform::gpu::Device& d = *Gfx().device;
  plain->texture = d.CreateTexture2D({kSide, kSide, platform::gpu::Format::Rgba8, 1, 0,
                                      platform::gpu::kBindShaderResource},
                                     rgba.data(), kSide * 4);
  plain->view = plain->texture ? d.CreateShaderResourceView(plain->texture) : nullptr;
  ASSERT_TRUE(plain->view);
  TexRef plainRef(making.Done());

  for (int64_t blend : {BlendKind::Alpha, BlendKind::Add}) {
    for (double a : {1.0, 0.6}) {
      auto draw = [&](Tex* tex) {
        SetBlend(BlendKind::Alpha);
        DrawRect(0, 0, 800, 300, 0.2, 0.5, 0.9, 0.7);
        SetBlend(blend);
        DrawTex(tex, 0, 0, kSide, kSide, 10, 10, kSide, kSide, 1, 1, 1, a);
        DrawTex(tex, 8, 8, 40, 40, 100, 20, 230, 170.5, 0.9, 0.8, 0.7, a);
        DrawTexRot(tex, 0, 0, kSide, kSide, 450, 40, 150, 150, 75, 75, 0.7, 1, 1, 1, a);
        return Present();
      };
      const Frame marked = draw(loaded.get()), unmarked = draw(plainRef.get());
      SCOPED_TRACE(testing::Message() << "blend " << blend << ", opacity " << a);
      EXPECT_TRUE(marked.rgba == unmarked.rgba);
    }
  }
  SetBlend(BlendKind::Alpha);
}

}  // namespace
}  // namespace quarlo::test
