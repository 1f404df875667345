// The texture object that LoadTex (and the font module) return.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gpu.h"
#include "quarlo/abi.h"
#include "system/runtime.h"

namespace quarlo {

struct Tex {
  ObjectHeader header;
  int64_t texW;  // texture size in texels: powers of two up to 4096
  int64_t texH;
  int64_t imgW;  // the size GetTexW and GetTexH report
  int64_t imgH;
  platform::gpu::Texture* texture;
  platform::gpu::ShaderResourceView* view;
};
static_assert(offsetof(Tex, texW) == 64 && offsetof(Tex, imgH) == 88);
static_assert(offsetof(Tex, texture) == 96 && offsetof(Tex, view) == 104 && sizeof(Tex) == 112);

// The destructor slot: releases the view, then the texture; the block stays.
void ReleaseTex(void* tex);

// A Tex being made: sizes 0 and no device objects until its maker fills them.
class MakingTex : public MakingObject<Tex> {
 public:
  MakingTex(const TypeInfo* type, const char16_t* tag) : MakingObject(type, tag, &ReleaseTex) {}
};

}  // namespace quarlo
