// Textures from DDS files of DXT5 blocks: LoadTex, their sizes and their release.
#include "draw/texture.h"

#include <cstring>

#include "draw/device.h"
#include "quarlo/exports_decl.h"
#include "system/runtime.h"

namespace quarlo {
namespace {

namespace gpu = platform::gpu;

constexpr size_t kHeaderBytes = 128;
constexpr int64_t kMaxSide = 4096;

uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The block the file's bytes and the half-made texture live in; a failing load leaves
// neither behind.
struct Loading {
  Tex* tex;
  Array* bytes = nullptr;
  ~Loading() {
    if (bytes) FreeBlock(bytes);
    if (tex) {
      ReleaseTex(tex);
      FreeBlock(tex);
    }
  }
};

}  // namespace

void ReleaseTex(void* self) {
  auto* tex = static_cast<Tex*>(self);
  gpu::SafeRelease(tex->view);
  gpu::SafeRelease(tex->texture);
}

}  // namespace quarlo

using namespace quarlo;

extern "C" {

Tex* LoadTex(const TypeInfo* type, Str* name) {
  Loading load{static_cast<Tex*>(AllocTagged(sizeof(Tex), u"Draw@LoadTex"))};
  Tex* tex = load.tex;
  InitLibHeader(&tex->header, type, &ReleaseTex);
  tex->texW = tex->texH = tex->imgW = tex->imgH = 0;
  tex->texture = nullptr;
  tex->view = nullptr;

  const char16_t* text = StrUnits(name);
  load.bytes = ReadPackAll(name);
  if (!load.bytes) ThrowErr(ErrCode::NoFile, text);
  const auto size = static_cast<size_t>(load.bytes->len);
  const uint8_t* file = ArrayItems<uint8_t>(load.bytes);

  if (size < kHeaderBytes || std::memcmp(file, "DDS ", 4) != 0 || U32(file + 4) != 124 ||
      U32(file + 76) != 32) {
    ThrowErr(ErrCode::BadArg, text);
  }
  if ((U32(file + 80) & 0x4) && std::memcmp(file + 84, "DXT1", 4) == 0) {
    ThrowErr(ErrCode::BadArg, text);
  }
  const int64_t w = U32(file + 16), h = U32(file + 12);
  if ((w & (w - 1)) != 0 || (h & (h - 1)) != 0) ThrowErr(ErrCode::Limit, text);
  if (w > kMaxSide || h > kMaxSide) ThrowErr(ErrCode::Limit, text);
  tex->texW = w;
  tex->texH = h;
  tex->imgW = w;
  tex->imgH = h;

  // The top level's blocks must all be there: the file is never read past its end.
  const uint64_t needed = static_cast<uint64_t>((w + 3) / 4) * static_cast<uint64_t>((h + 3) / 4) * 16;
  if (size - kHeaderBytes < needed) ThrowErr(ErrCode::BadArg, text);

  // Sides below 4 (0 among them) are refused by the device: blocks cover 4 by 4.
  gpu::Device& d = *Gfx().device;
  const gpu::TextureDesc desc{static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                              gpu::Format::Bc3, 1, 0, gpu::kBindShaderResource};
  tex->texture = d.CreateTexture2D(desc, file + kHeaderBytes, static_cast<uint32_t>(w * 4));
  if (!tex->texture) ThrowErr(ErrCode::TexFail);
  tex->view = d.CreateShaderResourceView(tex->texture);
  if (!tex->view) ThrowErr(ErrCode::TexFail);

  load.tex = nullptr;
  return tex;
}

int64_t GetTexW(Tex* tex) { return tex->imgW; }
int64_t GetTexH(Tex* tex) { return tex->imgH; }

}  // extern "C"
