// Textures and their views: the storage of each format, resolves of multisampled targets,
// and the spare storage a presented target moves to when it is written again.
#include <utility>

#include "platform/fp.h"
#include "platform/gl/device.h"

namespace quarlo::platform::gpu {
namespace {

constexpr uint32_t kMaxSide = 16384;

// What no storage can be made for, whatever the format.
bool Refused(const TextureDesc& desc) {
  if (desc.width == 0 || desc.height == 0 || desc.samples == 0 || desc.quality != 0 || desc.bind == 0) {
    return true;
  }
  if (desc.width > kMaxSide || desc.height > kMaxSide) return true;
  // Dynamic textures are the processor's to fill: plain RGBA, sampled, never drawn into.
  return desc.usage == Usage::Dynamic &&
         (desc.format != Format::Rgba8 || desc.samples != 1 || desc.bind != kBindShaderResource);
}

GLsizei Side(uint32_t side) { return static_cast<GLsizei>(side); }

// The texture's sampled storage, left bound, its texels undefined.
void MakeSampledStorage(GlTexture& t, GLenum internal) {
  glGenTextures(1, &t.texture);
  glBindTexture(GL_TEXTURE_2D, t.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), Side(t.Width()), Side(t.Height()), 0,
               GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

// Blocks of 4 by 4 only, sampled only, one sample.
bool MakeBlocks(GlTexture& t, bool s3tc, const void* initial, uint32_t rowPitch) {
  const TextureDesc& desc = t.desc();
  const uint32_t w = desc.width, h = desc.height;
  const bool drawn = desc.bind & (kBindRenderTarget | kBindDepthStencil);
  if (!s3tc || drawn || desc.samples != 1 || w % 4 || h % 4) return false;
  if (initial && rowPitch != w / 4 * 16) return false;
  glGenTextures(1, &t.texture);
  glBindTexture(GL_TEXTURE_2D, t.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  const auto bytes = static_cast<GLsizei>(uint64_t{w} * h);
  if (initial) {
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, Side(w), Side(h), 0,
                           bytes, initial);
  } else {
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, Side(w), Side(h));
  }
  return true;
}

// One sample: a sampled texture, drawn into as it is. More: a renderbuffer drawn into, with
// a sampled texture to resolve into when the target is sampled too.
bool MakeColor(GlTexture& t, const void* initial, uint32_t rowPitch) {
  const TextureDesc& desc = t.desc();
  const bool target = desc.bind & kBindRenderTarget, sampled = desc.bind & kBindShaderResource;
  if (desc.bind & kBindDepthStencil) return false;
  if (desc.samples == 1) {
    MakeSampledStorage(t, GL_RGBA8);
    if (initial) {
      glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowPitch / 4));
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Side(desc.width), Side(desc.height), GL_RGBA,
                      GL_UNSIGNED_BYTE, initial);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    return true;
  }
  if (initial || !target) return false;
  glGenRenderbuffers(1, &t.renderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, t.renderbuffer);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(desc.samples), GL_RGBA8,
                                   Side(desc.width), Side(desc.height));
  if (sampled) MakeSampledStorage(t, GL_RGBA8);
  return true;
}

// Depth is a renderbuffer, neither drawn into as colour nor sampled.
bool MakeDepth(GlTexture& t, const void* initial) {
  const TextureDesc& desc = t.desc();
  const bool depth = desc.bind & kBindDepthStencil;
  if (!depth || (desc.bind & (kBindRenderTarget | kBindShaderResource)) || initial) return false;
  glGenRenderbuffers(1, &t.renderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, t.renderbuffer);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER,
                                   static_cast<GLsizei>(desc.samples == 1 ? 0 : desc.samples),
                                   GL_DEPTH_COMPONENT32F, Side(desc.width), Side(desc.height));
  return true;
}

// The read framebuffer must have its source attached; the copy lands in texture `to`.
void BlitInto(Device::Impl& d, GlTexture* t, GLuint to) {
  const auto w = static_cast<GLint>(t->Width()), h = static_cast<GLint>(t->Height());
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.auxFbo);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
  AttachTexture(GL_DRAW_FRAMEBUFFER, to);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  d.ApplyColorMask();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.drawFbo);
}

}  // namespace

GlTexture::GlTexture(Device::Impl* d, const TextureDesc& desc)
    : Texture(desc), device(Ref<Device::Impl>::Share(d)) {}

GlTexture::~GlTexture() {
  Device::Impl& dev = *device;
  if (dev.lost) return;  // the storage went with the context
  for (int u = 0; u < Device::Impl::kUnits; ++u) {
    if (texture && dev.unitTexture[u] == texture) dev.unitTexture[u] = 0;
    if (spare && dev.unitTexture[u] == spare) dev.unitTexture[u] = 0;
  }
  if (texture) glDeleteTextures(1, &texture);
  if (spare) glDeleteTextures(1, &spare);
  if (renderbuffer) glDeleteRenderbuffers(1, &renderbuffer);
  dev.textureBytes -= bytes;
}

Ref<GlTexture> MakeTexture(Device::Impl* device, const TextureDesc& desc, const void* initial,
                           uint32_t rowPitch) {
  if (Refused(desc)) return nullptr;
  DrainErrors();
  auto t = Attach(new GlTexture(device, desc));
  bool made = false;
  switch (desc.format) {
    case Format::Bc3: made = MakeBlocks(*t, device->s3tc, initial, rowPitch); break;
    case Format::Rgba8: made = MakeColor(*t, initial, rowPitch); break;
    case Format::Depth32F: made = MakeDepth(*t, initial); break;
    default: break;
  }
  device->RestoreActiveTexture();
  if (!made || glGetError() != GL_NO_ERROR) return nullptr;
  // Only textures that are sampled and nothing else are counted: loaded images and
  // glyph strips, not the frame's targets.
  if (desc.bind == kBindShaderResource) {
    const uint64_t texels = uint64_t{desc.width} * desc.height;
    t->bytes = desc.format == Format::Bc3 ? texels : texels * 4;
    device->textureBytes += t->bytes;
  }
  return t;
}

Texture* Device::CreateTexture2D(const TextureDesc& desc, const void* initial, uint32_t rowPitch) {
  FpDefaultScope fp;
  return MakeTexture(impl_, desc, initial, rowPitch).Detach();
}

RenderTargetView* Device::CreateRenderTargetView(Texture* texture) {
  auto* t = static_cast<GlTexture*>(texture);
  if (!t || !(t->desc().bind & kBindRenderTarget) || t->desc().format != Format::Rgba8) return nullptr;
  return new GlRenderTargetView(t);
}

DepthStencilView* Device::CreateDepthStencilView(Texture* texture) {
  auto* t = static_cast<GlTexture*>(texture);
  if (!t || !(t->desc().bind & kBindDepthStencil)) return nullptr;
  return new GlDepthStencilView(t);
}

ShaderResourceView* Device::CreateShaderResourceView(Texture* texture) {
  auto* t = static_cast<GlTexture*>(texture);
  if (!t || !(t->desc().bind & kBindShaderResource) || !t->texture) return nullptr;
  return new GlShaderResourceView(t);
}

void Device::Impl::AttachColor(GLenum target, GlTexture* t) {
  if (t && t->renderbuffer) {
    glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t->renderbuffer);
  } else {
    glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t ? t->texture : 0, 0);
  }
}

void Device::Impl::Resolve(GlTexture* t) {
  if (!t || !t->renderbuffer || !t->texture || !t->dirty) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
  AttachColor(GL_READ_FRAMEBUFFER, t);
  BlitInto(*this, t, t->texture);
  t->dirty = false;
}

void Device::Impl::CopyColor(GlTexture* t, GLuint from, GLuint to) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
  AttachTexture(GL_READ_FRAMEBUFFER, from);
  BlitInto(*this, t, to);
}

void Device::Impl::BeforeWrite(GlTexture* t, bool keep) {
  if (!t->presented) return;
  t->presented = false;
  if (!t->spare) {
    DrainErrors();
    glGenTextures(1, &t->spare);
    glBindTexture(GL_TEXTURE_2D, t->spare);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Side(t->Width()), Side(t->Height()), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    RestoreActiveTexture();
    // Without a spare the target stays where it is; only the read-back sees the change.
    if (glGetError() != GL_NO_ERROR) {
      glDeleteTextures(1, &t->spare);
      t->spare = 0;
      return;
    }
  }
  if (keep) CopyColor(t, t->texture, t->spare);
  std::swap(t->texture, t->spare);
  if (target == t) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
    AttachColor(GL_DRAW_FRAMEBUFFER, t);
  }
}

}  // namespace quarlo::platform::gpu
