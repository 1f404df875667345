// The OpenGL side of the graphics device, shared by its files: the device, textures,
// buffers, input layouts, states, binding, the swap chain and effects.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "platform/gpu.h"

namespace quarlo::platform::gpu {

// A texture's storage. Sampled storage is a GL texture; a multisampled target renders into
// a renderbuffer and, when it is sampled too, is resolved into its texture on demand.
class GlTexture final : public Texture {
 public:
  GlTexture(Device::Impl* device, const TextureDesc& desc);
  ~GlTexture() override;
  Ref<Device::Impl> device;
  GLuint texture = 0;       // single-sample storage, sampled (and drawn into when samples = 1)
  GLuint renderbuffer = 0;  // multisampled colour, or depth
  bool dirty = false;       // drawn into since the last resolve
  // A one-sample target presented as it is holds the presented picture until it is drawn
  // into again; then it moves to its spare storage, and the picture stays behind.
  bool presented = false;
  GLuint spare = 0;
  uint64_t bytes = 0;       // sampled storage, counted in the device's texture bytes
  std::vector<uint8_t> mapped;  // a dynamic texture's rows while it is mapped
  uint32_t mappedPitch = 0;
  const TextureDesc& desc() const { return desc_; }
};

// A texture of the description on the device, filled from initial (see CreateTexture2D);
// null when the description or OpenGL refuses it.
Ref<GlTexture> MakeTexture(Device::Impl* device, const TextureDesc& desc, const void* initial,
                           uint32_t rowPitch);

// Views, buffers, layouts and states: what OpenGL needs of each.
template <typename Base>
class GlViewOf final : public Base {
 public:
  explicit GlViewOf(GlTexture* t) : texture(Ref<GlTexture>::Share(t)) {}
  Ref<GlTexture> texture;
};
using GlRenderTargetView = GlViewOf<RenderTargetView>;
using GlDepthStencilView = GlViewOf<DepthStencilView>;
using GlShaderResourceView = GlViewOf<ShaderResourceView>;

inline GlTexture* TextureOf(RenderTargetView* v) { return v ? static_cast<GlRenderTargetView*>(v)->texture : nullptr; }
inline GlTexture* TextureOf(DepthStencilView* v) { return v ? static_cast<GlDepthStencilView*>(v)->texture : nullptr; }
inline GlTexture* TextureOf(ShaderResourceView* v) { return v ? static_cast<GlShaderResourceView*>(v)->texture : nullptr; }

class GlBuffer final : public Buffer {
 public:
  GlBuffer(Device::Impl* device, GLuint name);
  ~GlBuffer() override;
  Ref<Device::Impl> device;
  GLuint name;
  size_t storage = 0;  // bytes of the storage OpenGL holds for it
};

// Where each attribute of a pass's signature is found in a vertex.
class GlInputLayout final : public InputLayout {
 public:
  struct Attr {
    GLuint location;
    GLint components;
    uint32_t offset;
  };
  static constexpr int kMaxAttrs = 8;
  Attr attrs[kMaxAttrs];
  int count = 0;
};

class GlDepthStencilState final : public DepthStencilState {
 public:
  explicit GlDepthStencilState(const DepthStencilDesc& d) : desc(d) {}
  DepthStencilDesc desc;
};

class GlBlendState final : public BlendState {
 public:
  explicit GlBlendState(const BlendDesc& d) : desc(d) {}
  BlendDesc desc;
};

// The device's defaults, as ClearState leaves them: depth test on (less, writing), no
// blending, every channel written.
inline constexpr DepthStencilDesc kDefaultDepth{true, true, Compare::Less};
inline constexpr BlendDesc kDefaultBlend{};

struct Device::Impl final : Object {
  ~Impl() override;
  SDL_Window* window = nullptr;
  WindowId windowId = 0;
  SDL_GLContext context = nullptr;
  // The device has stopped (see Lose): its context is gone with every OpenGL object made in
  // it, and the objects still held are released without a call to OpenGL.
  bool lost = false;
  bool s3tc = false;
  Capabilities caps;
  uint64_t textureBytes = 0;
  GLint maxViewport[2] = {0, 0};
  GLuint vao = 0;
  GLuint drawFbo = 0;  // the bound render targets
  GLuint readFbo = 0;  // source of resolves and read-backs
  GLuint auxFbo = 0;   // destination of resolves, and clears of views not bound
  GLuint white = 0;    // one white texel: what a texture variable without a view samples
  std::string lastError;

  // Of what the device binds (and holds): the target's texture and the states' settings.
  GlTexture* target = nullptr;
  GlTexture* depthTarget = nullptr;  // attached with the target (see SetRenderTargets)
  DepthStencilDesc depthDesc = kDefaultDepth;
  BlendDesc blendDesc = kDefaultBlend;
  uint32_t stride = 0, offset = 0;
  GLenum topology = GL_TRIANGLE_STRIP;
  GLint viewport[4] = {0, 0, 0, 0};  // as glViewport was given it

  // What OpenGL was last given, to skip repeating it.
  bool attribsValid = false;
  uint32_t enabledAttribs = 0;
  GLuint program = 0;
  static constexpr int kUnits = 16;
  GLuint unitTexture[kUnits] = {};
  GLuint unitSampler[kUnits] = {};
  int activeUnit = 0;

  // Deletes the context, and with it every OpenGL object made in it, while the window is
  // still there; from then on nothing calls OpenGL for this device. Once only.
  void Lose();
  void UseProgram(GLuint p);
  void BindTexture(int unit, GLuint texture, GLuint sampler);
  // Puts back the active unit's texture after a creation bound another one there.
  void RestoreActiveTexture() { glBindTexture(GL_TEXTURE_2D, unitTexture[activeUnit]); }
  // Brings a multisampled texture's sampled storage up to date.
  void Resolve(GlTexture* t);
  // Before a target is written: a target that holds the presented picture moves to its
  // spare storage, taking its picture along when the write keeps what is there.
  void BeforeWrite(GlTexture* t, bool keep);
  // Copies one colour storage of a texture's size into another, rows as they are.
  void CopyColor(GlTexture* t, GLuint from, GLuint to);
  void ApplyColorMask();
  void ApplyDepthMask();
  // Attaches a texture's drawable storage to the framebuffer bound at target.
  static void AttachColor(GLenum target, GlTexture* t);
};

// Attaches a texture's storage by name as the colour of the framebuffer bound at target.
inline void AttachTexture(GLenum target, GLuint texture) {
  glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
  glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

// Forgets earlier errors, so that glGetError afterwards speaks of the calls in between.
inline void DrainErrors() {
  while (glGetError() != GL_NO_ERROR) {
  }
}

// The effect container: reads the bytes and builds the passes' programs.
Effect* MakeEffect(Device::Impl* device, const void* bytes, size_t size, std::string& error);

}  // namespace quarlo::platform::gpu
