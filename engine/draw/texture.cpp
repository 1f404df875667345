// Textures from DDS files of DXT5 (BC3) blocks: LoadTex, their sizes and their release.
#include "draw/texture.h"

#include <cstring>
#include <utility>
#include <vector>

#include "draw/device.h"
#include "draw/dxt5.h"
#include "file/file_io.h"
#include "quarlo/exports_decl.h"
#include "system/runtime.h"

namespace quarlo {
namespace {

namespace gpu = platform::gpu;

constexpr size_t kHeaderBytes = 128;
constexpr int64_t kMaxSide = 4096;

// The extended header that the code "DX10" announces: 20 bytes after the first 128.
constexpr size_t kDx10HeaderBytes = 20;
constexpr uint32_t kDxgiBc3Typeless = 76, kDxgiBc3Srgb = 78;
constexpr uint32_t kDimensionTexture2d = 3;
constexpr uint32_t kMiscTextureCube = 0x4;

uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Where the blocks start: right after the header, or after the extended header when that
// describes one plain 2D texture of BC3 blocks (its sRGB form read as the plain one).
// 0 for an extended header that describes anything else, or is cut short.
size_t BlocksOffset(const uint8_t* file, size_t size) {
  if (!(U32(file + 80) & 0x4) || std::memcmp(file + 84, "DX10", 4) != 0) return kHeaderBytes;
  if (size < kHeaderBytes + kDx10HeaderBytes) return 0;
  const uint8_t* ext = file + kHeaderBytes;
  const uint32_t format = U32(ext), dimension = U32(ext + 4), misc = U32(ext + 8);
  const uint32_t arraySize = U32(ext + 12);
  const bool bc3 = format >= kDxgiBc3Typeless && format <= kDxgiBc3Srgb;
  const bool plain2d = dimension == kDimensionTexture2d && !(misc & kMiscTextureCube) && arraySize == 1;
  if (!bc3 || !plain2d) return 0;
  return kHeaderBytes + kDx10HeaderBytes;
}

}  // namespace

void ReleaseTex(void* self) {
  auto* tex = static_cast<Tex*>(self);
  // The record's layout is fixed, so it holds the creators' references as raw pointers;
  // they are taken back here and dropped.
  gpu::Attach(std::exchange(tex->view, nullptr)).reset();
  gpu::Attach(std::exchange(tex->texture, nullptr)).reset();
}

}  // namespace quarlo

using namespace quarlo;

extern "C" {

Tex* LoadTex(const TypeInfo* type, Str* name) {
  RequireStarted();
  MakingTex making(type, u"Draw@LoadTex");
  Tex* tex = making.get();

  const char16_t* text = StrUnits(name);
  const HeldBlock<Array> bytes(ReadResource(name));  // the file's bytes, freed however the load ends
  const auto size = static_cast<size_t>(bytes.block->len);
  const uint8_t* file = ArrayItems<uint8_t>(bytes.block);

  if (size < kHeaderBytes || std::memcmp(file, "DDS ", 4) != 0 || U32(file + 4) != 124 ||
      U32(file + 76) != 32) {
    ThrowErr(ErrCode::BadArg, text);
  }
  if ((U32(file + 80) & 0x4) && std::memcmp(file + 84, "DXT1", 4) == 0) {
    ThrowErr(ErrCode::BadArg, text);
  }
  const size_t offset = BlocksOffset(file, size);
  if (offset == 0) ThrowErr(ErrCode::BadArg, text);
  const uint8_t* blocks = file + offset;
  const int64_t w = U32(file + 16), h = U32(file + 12);
  if ((w & (w - 1)) != 0 || (h & (h - 1)) != 0) ThrowErr(ErrCode::Limit, text);
  if (w > kMaxSide || h > kMaxSide) ThrowErr(ErrCode::Limit, text);
  tex->texW = w;
  tex->texH = h;
  tex->imgW = w;
  tex->imgH = h;

  // The top level's blocks must all be there: the file is never read past its end.
  const uint64_t needed = static_cast<uint64_t>((w + 3) / 4) * static_cast<uint64_t>((h + 3) / 4) * 16;
  if (size - offset < needed) ThrowErr(ErrCode::BadArg, text);

  // Sides below 4 (0 among them) are refused by the device: blocks cover 4 by 4.
  gpu::Device& d = *Gfx().device;
  const auto uw = static_cast<uint32_t>(w), uh = static_cast<uint32_t>(h);
  if (!d.Caps().nativeBlockTextures && uw >= 4 && uh >= 4) {
    // Where blocks would be decoded at every sample, decoded once here they cost four times
    // the memory and give the same texels.
    std::vector<uint8_t> rgba(size_t{uw} * uh * 4);
    DecodeDxt5(blocks, uw, uh, rgba.data());
    const gpu::TextureDesc desc{uw, uh, gpu::Format::Rgba8, 1, 0, gpu::kBindShaderResource};
    tex->texture = d.CreateTexture2D(desc, rgba.data(), uw * 4);
    bool opaque = true;
    for (size_t i = 3; i < rgba.size() && opaque; i += 4) opaque = rgba[i] == 255;
    if (tex->texture && opaque) tex->texture->MarkOpaque();
  } else {
    const gpu::TextureDesc desc{uw, uh, gpu::Format::Bc3, 1, 0, gpu::kBindShaderResource};
    tex->texture = d.CreateTexture2D(desc, blocks, uw * 4);
  }
  if (!tex->texture) ThrowErr(ErrCode::TexFail);
  tex->view = d.CreateShaderResourceView(tex->texture);
  if (!tex->view) ThrowErr(ErrCode::TexFail);

  return making.Done();
}

int64_t GetTexW(Tex* tex) {
  RequireStarted();
  return tex->imgW;
}
int64_t GetTexH(Tex* tex) {
  RequireStarted();
  return tex->imgH;
}

}  // extern "C"
