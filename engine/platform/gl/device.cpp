// The graphics device over OpenGL 3.3 core: display modes, the context, textures, views,
// buffers, layouts, states, targets, draws and clears. Every entry point runs its OpenGL
// and SDL calls in the default floating-point mode.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/displays.h"
#include "platform/failure.h"
#include "platform/fp.h"
#include "platform/gl/device.h"

namespace quarlo::platform::gpu {
namespace {

bool softwareShortcuts = true;

// Mesa's software rasterizers name themselves in the renderer string.
bool SoftwareRenderer() {
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!renderer) return false;
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (std::strstr(renderer, name)) return true;
  }
  return false;
}

// Attaches a texture's storage by name as the colour of the framebuffer bound at target.
void AttachTexture(GLenum target, GLuint texture) {
  glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
  glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

GLenum CompareOf(Compare c) {
  switch (c) {
    case Compare::Never: return GL_NEVER;
    case Compare::Less: return GL_LESS;
    case Compare::Equal: return GL_EQUAL;
    case Compare::LessEqual: return GL_LEQUAL;
    case Compare::Greater: return GL_GREATER;
    case Compare::NotEqual: return GL_NOTEQUAL;
    case Compare::GreaterEqual: return GL_GEQUAL;
    case Compare::Always: return GL_ALWAYS;
  }
  return GL_ALWAYS;
}

GLenum FactorOf(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DestColor: return GL_DST_COLOR;
  }
  return GL_ONE;
}

// Destination minus source is OpenGL's reverse subtract as well.
GLenum OpOf(BlendOp op) { return op == BlendOp::RevSubtract ? GL_FUNC_REVERSE_SUBTRACT : GL_FUNC_ADD; }

int ComponentsOf(Format f) {
  switch (f) {
    case Format::Float4: return 4;
    case Format::Float2: return 2;
    default: return 0;
  }
}

void DrainErrors() {
  while (glGetError() != GL_NO_ERROR) {
  }
}

// Objects are made and released on the program's thread only.
uint64_t liveObjects = 0;

}  // namespace

Object::Object() { ++liveObjects; }

Object::~Object() { --liveObjects; }

uint64_t LiveObjects() { return liveObjects; }

void Object::Release() {
  if (--refs_ > 0) return;
  FpDefaultScope fp;
  delete this;
}

void UseSoftwareShortcuts(bool use) { softwareShortcuts = use; }

bool GetDisplayModeList(WindowId window, uint32_t* count, DisplayMode* modes) {
  std::vector<DisplayMode> listed;
  if (!count || !GetDisplays().Modes(window, listed)) return false;
  const auto n = static_cast<uint32_t>(listed.size());
  if (modes) std::copy_n(listed.begin(), std::min(n, *count), modes);
  *count = modes ? std::min(n, *count) : n;
  return true;
}

// ---- textures and the other objects -------------------------------------------------

GlTexture::GlTexture(Device::Impl* d, const TextureDesc& desc)
    : Texture(desc), device(Ref<Device::Impl>::Share(d)) {}

GlTexture::~GlTexture() {
  Device::Impl& dev = *device;
  for (int u = 0; u < Device::Impl::kUnits; ++u) {
    if (texture && dev.unitTexture[u] == texture) dev.unitTexture[u] = 0;
    if (spare && dev.unitTexture[u] == spare) dev.unitTexture[u] = 0;
  }
  if (texture) glDeleteTextures(1, &texture);
  if (spare) glDeleteTextures(1, &spare);
  if (renderbuffer) glDeleteRenderbuffers(1, &renderbuffer);
  dev.textureBytes -= bytes;
}

GlBuffer::GlBuffer(Device::Impl* d, GLuint n) : device(Ref<Device::Impl>::Share(d)), name(n) {}

GlBuffer::~GlBuffer() {
  device->attribsValid = false;
  glDeleteBuffers(1, &name);
}

// ---- the device --------------------------------------------------------------------

Device::Device(Ref<Impl> impl) : impl_(std::move(impl)) {}

// What is bound goes first; the context stays until the last object made on it goes.
Device::~Device() { ClearState(); }

Device::Impl::~Impl() {
  if (vao) glDeleteVertexArrays(1, &vao);
  GLuint fbos[] = {drawFbo, readFbo, auxFbo};
  glDeleteFramebuffers(3, fbos);
  if (white) glDeleteTextures(1, &white);
  SDL_GL_MakeCurrent(window, nullptr);
  SDL_GL_DeleteContext(context);
}

Device* Device::Create(WindowId window) {
  FpDefaultScope fp;
  SDL_Window* w = window ? SDL_GetWindowFromID(window) : nullptr;
  // A window without OpenGL has had its reason noted when it was made.
  if (!w || !(SDL_GetWindowFlags(w) & SDL_WINDOW_OPENGL)) return nullptr;
  SDL_GLContext context = SDL_GL_CreateContext(w);
  if (!context) {
    NoteFailure(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    return nullptr;
  }
  if (SDL_GL_MakeCurrent(w, context) != 0) {
    NoteFailure(std::string("OpenGL: ") + SDL_GetError());
    SDL_GL_DeleteContext(context);
    return nullptr;
  }
  if (const int version = epoxy_gl_version(); version < 33) {
    NoteFailure("OpenGL 3.3 is needed; the driver offers " + std::to_string(version / 10) + "." +
                std::to_string(version % 10));
    SDL_GL_DeleteContext(context);
    return nullptr;
  }
  auto impl = Attach(new Impl);
  impl->window = w;
  impl->windowId = window;
  impl->context = context;
  impl->s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
  impl->software = softwareShortcuts && SoftwareRenderer();
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, impl->maxViewport);
  glGenVertexArrays(1, &impl->vao);
  glBindVertexArray(impl->vao);
  glGenFramebuffers(1, &impl->drawFbo);
  glGenFramebuffers(1, &impl->readFbo);
  glGenFramebuffers(1, &impl->auxFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, impl->drawFbo);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  {
    static constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
    glGenTextures(1, &impl->white);
    glBindTexture(GL_TEXTURE_2D, impl->white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kWhite);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  // Present waits for the vertical blank where the display has one.
  SDL_GL_SetSwapInterval(1);
  auto* device = new Device(std::move(impl));
  device->ClearState();
  return device;
}

const std::string& Device::LastError() const { return impl_->lastError; }

bool Device::IsSoftware() const { return impl_->software; }

uint64_t Device::TextureBytes() const { return impl_->textureBytes; }

bool Device::CheckMultisampleQualityLevels(Format format, uint32_t samples, uint32_t* levels) {
  FpDefaultScope fp;
  if (!levels) return false;
  *levels = 0;
  GLenum internal = format == Format::Rgba8      ? GL_RGBA8
                    : format == Format::Depth32F ? GL_DEPTH_COMPONENT32F
                                                 : 0;
  if (!internal) return true;
  if (samples == 1) {
    *levels = 1;
    return true;
  }
  // Each sample would be shaded and resolved by the processor.
  if (impl_->software) return true;
  GLint n = 0;
  glGetInternalformativ(GL_RENDERBUFFER, internal, GL_NUM_SAMPLE_COUNTS, 1, &n);
  GLint counts[16] = {};
  n = std::clamp(n, 0, 16);
  if (n > 0) glGetInternalformativ(GL_RENDERBUFFER, internal, GL_SAMPLES, n, counts);
  for (GLint i = 0; i < n; ++i) {
    if (counts[i] == static_cast<GLint>(samples)) *levels = 1;
  }
  return true;
}

Texture* Device::CreateTexture2D(const TextureDesc& desc, const void* initial, uint32_t rowPitch) {
  FpDefaultScope fp;
  const uint32_t w = desc.width, h = desc.height;
  if (w == 0 || h == 0 || desc.samples == 0 || desc.quality != 0 || desc.bind == 0) return nullptr;
  if (w > 16384 || h > 16384) return nullptr;
  // Dynamic textures are the processor's to fill: plain RGBA, sampled, never drawn into.
  if (desc.usage == Usage::Dynamic &&
      (desc.format != Format::Rgba8 || desc.samples != 1 || desc.bind != kBindShaderResource)) {
    return nullptr;
  }
  const bool target = desc.bind & kBindRenderTarget, sampled = desc.bind & kBindShaderResource;
  const bool depth = desc.bind & kBindDepthStencil;
  DrainErrors();
  auto made = Attach(new GlTexture(impl_, desc));
  GlTexture* t = made;
  auto fail = [&]() -> Texture* {
    impl_->RestoreActiveTexture();
    return nullptr;
  };
  auto makeSampled = [&](GLenum internal) {
    glGenTextures(1, &t->texture);
    glBindTexture(GL_TEXTURE_2D, t->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), static_cast<GLsizei>(w),
                 static_cast<GLsizei>(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  };
  switch (desc.format) {
    case Format::Bc3: {
      // Blocks of 4 by 4 only, sampled only, one sample.
      if (!impl_->s3tc || target || depth || desc.samples != 1 || w % 4 || h % 4) return fail();
      if (initial && rowPitch != w / 4 * 16) return fail();
      glGenTextures(1, &t->texture);
      glBindTexture(GL_TEXTURE_2D, t->texture);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
      const GLsizei bytes = static_cast<GLsizei>(uint64_t{w} * h);
      if (initial) {
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
                               static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, bytes, initial);
      } else {
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
                       static_cast<GLsizei>(w), static_cast<GLsizei>(h));
      }
      break;
    }
    case Format::Rgba8: {
      if (depth) return fail();
      if (desc.samples == 1) {
        makeSampled(GL_RGBA8);
        if (initial) {
          glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowPitch / 4));
          glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(w),
                          static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, initial);
          glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
      } else {
        if (initial || !target) return fail();
        glGenRenderbuffers(1, &t->renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, t->renderbuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(desc.samples),
                                         GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
        if (sampled) makeSampled(GL_RGBA8);
      }
      break;
    }
    case Format::Depth32F: {
      if (!depth || target || sampled || initial) return fail();
      glGenRenderbuffers(1, &t->renderbuffer);
      glBindRenderbuffer(GL_RENDERBUFFER, t->renderbuffer);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER,
                                       static_cast<GLsizei>(desc.samples == 1 ? 0 : desc.samples),
                                       GL_DEPTH_COMPONENT32F, static_cast<GLsizei>(w),
                                       static_cast<GLsizei>(h));
      break;
    }
    default: return fail();
  }
  impl_->RestoreActiveTexture();
  if (glGetError() != GL_NO_ERROR) return fail();
  // Only textures that are sampled and nothing else are counted: loaded images and
  // glyph strips, not the frame's targets.
  if (desc.bind == kBindShaderResource) {
    t->bytes = desc.format == Format::Bc3 ? uint64_t{w} * h : uint64_t{w} * h * 4;
    impl_->textureBytes += t->bytes;
  }
  return made.Detach();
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

Buffer* Device::CreateBuffer(size_t bytes, const void* initial) {
  FpDefaultScope fp;
  if (bytes == 0 || !initial) return nullptr;
  DrainErrors();
  GLuint name = 0;
  glGenBuffers(1, &name);
  glBindBuffer(GL_ARRAY_BUFFER, name);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), initial, GL_STATIC_DRAW);
  impl_->attribsValid = false;
  auto b = Attach(new GlBuffer(impl_, name));
  if (glGetError() != GL_NO_ERROR) return nullptr;
  b->storage = bytes;
  return b.Detach();
}

bool Device::UpdateBuffer(Buffer* buffer, const void* data, size_t bytes) {
  FpDefaultScope fp;
  if (!buffer || bytes == 0 || !data) return false;
  auto* b = static_cast<GlBuffer*>(buffer);
  DrainErrors();
  glBindBuffer(GL_ARRAY_BUFFER, b->name);
  impl_->attribsValid = false;
  // A software rasterizer has read the vertices by the time a draw returns, and fresh
  // storage for each batch would cost it new pages to clear every time, so it keeps the
  // storage while it is big enough. A GPU may still be reading the old contents: it gets new
  // storage, the usual way to stream vertices without waiting for it.
  if (impl_->software && bytes <= b->storage) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    return glGetError() == GL_NO_ERROR;
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
  if (glGetError() != GL_NO_ERROR) {
    b->storage = 0;
    return false;
  }
  b->storage = bytes;
  return true;
}

InputLayout* Device::CreateInputLayout(const InputElement* elements, size_t count,
                                       const PassDesc& pass) {
  if (!pass.signature || pass.count > GlInputLayout::kMaxAttrs) return nullptr;
  // Offsets first: an appended element follows the one before it.
  uint32_t offsets[GlInputLayout::kMaxAttrs * 2] = {};
  if (count > std::size(offsets)) return nullptr;
  uint32_t next = 0;
  for (size_t i = 0; i < count; ++i) {
    const int comps = ComponentsOf(elements[i].format);
    if (!comps || !elements[i].semantic) return nullptr;
    offsets[i] = elements[i].offset == kAppendAligned ? next : elements[i].offset;
    next = offsets[i] + 4 * static_cast<uint32_t>(comps);
  }
  auto* layout = new GlInputLayout;
  for (size_t s = 0; s < pass.count; ++s) {
    const SignatureElement& want = pass.signature[s];
    size_t found = count;
    for (size_t i = 0; i < count && found == count; ++i) {
      if (strcasecmp(elements[i].semantic, want.semantic.c_str()) == 0 &&
          elements[i].index == want.index) {
        found = i;
      }
    }
    if (found == count || ComponentsOf(elements[found].format) < static_cast<int>(want.components)) {
      delete layout;
      return nullptr;
    }
    layout->attrs[layout->count++] = {static_cast<GLuint>(s), ComponentsOf(elements[found].format),
                                      offsets[found]};
  }
  return layout;
}

DepthStencilState* Device::CreateDepthStencilState(const DepthStencilDesc& desc) {
  return new GlDepthStencilState(desc);
}

BlendState* Device::CreateBlendState(const BlendDesc& desc) { return new GlBlendState(desc); }

Effect* Device::CreateEffect(const void* bytes, size_t size) {
  FpDefaultScope fp;
  impl_->lastError.clear();
  return MakeEffect(impl_, bytes, size, impl_->lastError);
}

// ---- binding -----------------------------------------------------------------------

void Device::Impl::AttachColor(GLenum target, GlTexture* t) {
  if (t && t->renderbuffer) {
    glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t->renderbuffer);
  } else {
    glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t ? t->texture : 0, 0);
  }
}

void Device::SetRenderTargets(RenderTargetView* target, DepthStencilView* depth) {
  FpDefaultScope fp;
  target_ = Ref<RenderTargetView>::Share(target);
  depth_ = Ref<DepthStencilView>::Share(depth);
  impl_->target = TextureOf(target);
  GlTexture* color = TextureOf(target);
  GlTexture* z = TextureOf(depth);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl_->drawFbo);
  Impl::AttachColor(GL_DRAW_FRAMEBUFFER, color);
  // A depth buffer of another sampling than the target cannot serve it: the target is
  // drawn without depth (the swap chain's one-sample back buffer under a screen pass).
  if (z && color && z->Samples() != color->Samples()) z = nullptr;
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                            z ? z->renderbuffer : 0);
  impl_->depthTarget = z;
  glDrawBuffer(color ? GL_COLOR_ATTACHMENT0 : GL_NONE);
}

void Device::Impl::ApplyDepthMask() {
  glDepthMask(depthDesc.depthEnable && depthDesc.depthWrite ? GL_TRUE : GL_FALSE);
}

void Device::Impl::ApplyColorMask() {
  const uint8_t m = blendDesc.writeMask;
  glColorMask(m & 1, m & 2, m & 4, m & 8);
}

void Device::SetDepthStencilState(DepthStencilState* state) {
  FpDefaultScope fp;
  depthState_ = Ref<DepthStencilState>::Share(state);
  const DepthStencilDesc& d = impl_->depthDesc =
      state ? static_cast<GlDepthStencilState*>(state)->desc : kDefaultDepth;
  if (d.depthEnable) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(CompareOf(d.depthFunc));
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  impl_->ApplyDepthMask();
}

void Device::SetBlendState(BlendState* state) {
  FpDefaultScope fp;
  blendState_ = Ref<BlendState>::Share(state);
  const BlendDesc& b = impl_->blendDesc = state ? static_cast<GlBlendState*>(state)->desc : kDefaultBlend;
  if (b.enable) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(FactorOf(b.srcColor), FactorOf(b.dstColor), FactorOf(b.srcAlpha),
                        FactorOf(b.dstAlpha));
    glBlendEquationSeparate(OpOf(b.opColor), OpOf(b.opAlpha));
  } else {
    glDisable(GL_BLEND);
  }
  impl_->ApplyColorMask();
}

void Device::SetViewport(const Viewport& v) {
  FpDefaultScope fp;
  // Rows count from the top in every target (the vertex stage turns y over), so the
  // viewport's top row is OpenGL's first row as it is.
  const auto w = static_cast<GLsizei>(std::min<uint64_t>(v.width, static_cast<uint64_t>(impl_->maxViewport[0])));
  const auto h = static_cast<GLsizei>(std::min<uint64_t>(v.height, static_cast<uint64_t>(impl_->maxViewport[1])));
  glViewport(v.x, v.y, w, h);
  glDepthRange(v.minDepth, v.maxDepth);
}

void Device::SetVertexBuffer(Buffer* buffer, uint32_t stride, uint32_t offset) {
  if (buffer != vertexBuffer_ || stride != impl_->stride || offset != impl_->offset) {
    impl_->attribsValid = false;
  }
  if (buffer != vertexBuffer_) vertexBuffer_ = Ref<Buffer>::Share(buffer);
  impl_->stride = stride;
  impl_->offset = offset;
}

void Device::SetTopology(Topology topology) {
  impl_->topology = topology == Topology::TriangleList ? GL_TRIANGLES : GL_TRIANGLE_STRIP;
}

void Device::SetInputLayout(InputLayout* layout) {
  if (layout == layout_) return;
  impl_->attribsValid = false;
  layout_ = Ref<InputLayout>::Share(layout);
}

void Device::Draw(uint32_t vertexCount, uint32_t first) {
  FpDefaultScope fp;
  Impl& d = *impl_;
  if (!d.attribsValid) {
    uint32_t enabled = 0;
    if (vertexBuffer_ && layout_) {
      glBindBuffer(GL_ARRAY_BUFFER, static_cast<GlBuffer*>(vertexBuffer_.get())->name);
      auto* layout = static_cast<GlInputLayout*>(layout_.get());
      for (int i = 0; i < layout->count; ++i) {
        const GlInputLayout::Attr& a = layout->attrs[i];
        glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE,
                              static_cast<GLsizei>(d.stride),
                              reinterpret_cast<const void*>(uintptr_t{d.offset} + a.offset));
        enabled |= 1u << a.location;
      }
    }
    for (GLuint loc = 0; loc < 32; ++loc) {
      const uint32_t bit = 1u << loc;
      if ((enabled & bit) && !(d.enabledAttribs & bit)) glEnableVertexAttribArray(loc);
      if (!(enabled & bit) && (d.enabledAttribs & bit)) glDisableVertexAttribArray(loc);
    }
    d.enabledAttribs = enabled;
    d.attribsValid = true;
  }
  if (!vertexBuffer_ || !layout_) return;
  GlTexture* t = d.target;
  if (t) d.BeforeWrite(t, true);
  glDrawArrays(d.topology, static_cast<GLint>(first), static_cast<GLsizei>(vertexCount));
  if (t) t->dirty = true;
}

void Device::ClearRenderTarget(RenderTargetView* target, const float rgba[4]) {
  FpDefaultScope fp;
  GlTexture* t = TextureOf(target);
  if (!t) return;
  impl_->BeforeWrite(t, false);
  // A bound target is cleared where it is bound: a software rasterizer then clears each
  // tile just before the draws that follow, instead of in a pass of its own that a change
  // of framebuffer would start.
  if (t == impl_->target) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearBufferfv(GL_COLOR, 0, rgba);
    impl_->ApplyColorMask();
    t->dirty = true;
    return;
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl_->auxFbo);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
  Impl::AttachColor(GL_DRAW_FRAMEBUFFER, t);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearBufferfv(GL_COLOR, 0, rgba);
  impl_->ApplyColorMask();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl_->drawFbo);
  t->dirty = true;
}

void Device::ClearDepth(DepthStencilView* depth, float value) {
  FpDefaultScope fp;
  GlTexture* t = TextureOf(depth);
  if (!t) return;
  if (t == impl_->depthTarget) {  // as ClearRenderTarget does
    glDepthMask(GL_TRUE);
    glClearBufferfv(GL_DEPTH, 0, &value);
    impl_->ApplyDepthMask();
    return;
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl_->auxFbo);
  Impl::AttachColor(GL_DRAW_FRAMEBUFFER, nullptr);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t->renderbuffer);
  glDrawBuffer(GL_NONE);
  glDepthMask(GL_TRUE);
  glClearBufferfv(GL_DEPTH, 0, &value);
  impl_->ApplyDepthMask();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl_->drawFbo);
}

void Device::ClearState() {
  FpDefaultScope fp;
  SetRenderTargets(nullptr, nullptr);
  SetDepthStencilState(nullptr);
  SetBlendState(nullptr);
  vertexBuffer_.reset();
  layout_.reset();
  impl_->stride = impl_->offset = 0;
  impl_->attribsValid = false;
  impl_->topology = GL_TRIANGLE_STRIP;
  impl_->UseProgram(0);
  for (int u = 0; u < Impl::kUnits; ++u) impl_->BindTexture(u, 0, 0);
  glViewport(0, 0, 0, 0);
}

void Device::Impl::UseProgram(GLuint p) {
  if (p == program) return;
  glUseProgram(p);
  program = p;
}

void Device::Impl::BindTexture(int unit, GLuint t, GLuint sampler) {
  if (unit < 0 || unit >= kUnits) return;
  if (unitTexture[unit] != t) {
    if (activeUnit != unit) glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    activeUnit = unit;
    glBindTexture(GL_TEXTURE_2D, t);
    unitTexture[unit] = t;
  }
  if (unitSampler[unit] != sampler) {
    glBindSampler(static_cast<GLuint>(unit), sampler);
    unitSampler[unit] = sampler;
  }
}

// The read framebuffer must have its source attached; the copy lands in texture `to`.
static void BlitInto(Device::Impl& d, GlTexture* t, GLuint to) {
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
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(t->Width()),
                 static_cast<GLsizei>(t->Height()), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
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

// ---- the swap chain ----------------------------------------------------------------

namespace {

class GlSwapChain final : public SwapChain {
 public:
  GlSwapChain(Device::Impl* device, Ref<GlTexture> back, Ref<GlTexture> shown)
      : device_(Ref<Device::Impl>::Share(device)), back_(std::move(back)), shown_(std::move(shown)),
        headless_(!GetDisplays().Seen(device->windowId)) {
    Keep(shown_, shown_->texture);
  }
  ~GlSwapChain() override { FreeProgram(); }

  Texture* GetBuffer() override { return Ref<GlTexture>(back_).Detach(); }

  void Present(uint32_t syncInterval) override {
    FpDefaultScope fp;
    // Copy the back buffer (always one sample) into the frame kept for read-back, then show
    // that frame.
    device_->CopyColor(back_, back_->texture, shown_->texture);
    Show(shown_, syncInterval);
    Keep(shown_, shown_->texture);
  }

  void PresentTarget(Texture* target, uint32_t syncInterval) override {
    FpDefaultScope fp;
    auto* t = static_cast<GlTexture*>(target);
    if (!t || !t->texture || t->Width() != back_->Width() || t->Height() != back_->Height()) return;
    device_->Resolve(t);
    Show(t, syncInterval);
    // A one-sample target is its own picture until it is written again; a multisampled
    // one keeps it in its resolved storage until the next resolve, which only a present
    // or a pass over the back buffer makes.
    if (!t->renderbuffer) t->presented = true;
    Keep(t, t->texture);
  }

  void ShowPending() override {
    FpDefaultScope fp;
    Swap();
  }

  bool ReadPresented(std::vector<uint8_t>& rgba, uint32_t* width, uint32_t* height) override {
    FpDefaultScope fp;
    Device::Impl& d = *device_;
    const uint32_t w = shown_->Width(), h = shown_->Height();
    rgba.assign(size_t{w} * h * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.readFbo);
    AttachTexture(GL_READ_FRAMEBUFFER, pictureName_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    if (width) *width = w;
    if (height) *height = h;
    return glGetError() == GL_NO_ERROR;
  }

 private:
  // Shows a texture's sampled storage scaled to the window, turned over: the window's
  // first row is at its bottom.
  void Show(GlTexture* t, uint32_t syncInterval) {
    Device::Impl& d = *device_;
    // A picture still waiting goes first, so none is drawn over before it is shown.
    Swap();
    if (syncInterval != interval_) {
      SDL_GL_SetSwapInterval(syncInterval ? 1 : 0);
      interval_ = syncInterval;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const auto w = static_cast<GLint>(t->Width()), h = static_cast<GLint>(t->Height());
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(d.window, &ww, &wh);
    // Without a display nobody sees the window: a software rasterizer spares the copy into
    // it. The picture read back is the presented texture either way.
    if (d.software && headless_) ww = wh = 0;
    if (ww > 0 && wh > 0) {
      const bool same = ww == w && wh == h;
      if (d.software) {
        DrawScaled(t, ww, wh, same);
      } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.readFbo);
        AttachTexture(GL_READ_FRAMEBUFFER, t->texture);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBlitFramebuffer(0, 0, w, h, 0, wh, ww, 0, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
      }
    }
    if (d.software && syncInterval != 0) {
      // The rasterizer's threads finish the picture while the program waits for its tick.
      glFlush();
      pending_ = true;
    } else {
      SDL_GL_SwapWindow(d.window);
    }
    d.ApplyColorMask();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.drawFbo);
  }

  void Swap() {
    if (!pending_) return;
    pending_ = false;
    SDL_GL_SwapWindow(device_->window);
  }

  // A software rasterizer blits through a general shader that costs several times a quad
  // of its own: the picture is drawn as one, sampled as the blit would, turned over.
  void DrawScaled(GlTexture* t, int ww, int wh, bool same) {
    Device::Impl& d = *device_;
    if (!program_ && !MakeProgram()) return;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST), blend = glIsEnabled(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glViewport(0, 0, ww, wh);
    glBindVertexArray(vao_);
    d.UseProgram(program_);
    d.BindTexture(0, t->texture, same ? nearest_ : linear_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(d.vao);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (depthTest) glEnable(GL_DEPTH_TEST);
    if (blend) glEnable(GL_BLEND);
  }

  bool MakeProgram() {
    static constexpr const char* kVertex =
        "#version 330 core\n"
        "const vec2 corner[4] = vec2[4](vec2(-1, -1), vec2(1, -1), vec2(-1, 1), vec2(1, 1));\n"
        "out vec2 uv;\n"
        "void main() {\n"
        "  vec2 p = corner[gl_VertexID];\n"
        "  uv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);\n"
        "  gl_Position = vec4(p, 0.0, 1.0);\n"
        "}\n";
    static constexpr const char* kFragment =
        "#version 330 core\n"
        "in vec2 uv;\n"
        "uniform sampler2D picture;\n"
        "out vec4 colour;\n"
        "void main() { colour = texture(picture, uv); }\n";
    GLuint stages[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
    const char* sources[2] = {kVertex, kFragment};
    const GLuint program = glCreateProgram();
    for (int i = 0; i < 2; ++i) {
      glShaderSource(stages[i], 1, &sources[i], nullptr);
      glCompileShader(stages[i]);
      glAttachShader(program, stages[i]);
    }
    glLinkProgram(program);
    for (GLuint stage : stages) glDeleteShader(stage);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
      glDeleteProgram(program);
      return false;
    }
    program_ = program;
    glGenVertexArrays(1, &vao_);
    for (GLuint* sampler : {&linear_, &nearest_}) {
      const GLint filter = sampler == &linear_ ? GL_LINEAR : GL_NEAREST;
      glGenSamplers(1, sampler);
      glSamplerParameteri(*sampler, GL_TEXTURE_MIN_FILTER, filter);
      glSamplerParameteri(*sampler, GL_TEXTURE_MAG_FILTER, filter);
      glSamplerParameteri(*sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glSamplerParameteri(*sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return true;
  }

  void FreeProgram() {
    if (!program_) return;
    Device::Impl& d = *device_;
    if (d.program == program_) d.UseProgram(0);
    for (int u = 0; u < Device::Impl::kUnits; ++u) {
      if (d.unitSampler[u] == linear_ || d.unitSampler[u] == nearest_) d.BindTexture(u, d.unitTexture[u], 0);
    }
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteSamplers(1, &linear_);
    glDeleteSamplers(1, &nearest_);
  }

  // The storage that holds the presented picture, and the texture that owns it.
  void Keep(GlTexture* t, GLuint name) {
    picture_ = Ref<GlTexture>::Share(t);
    pictureName_ = name;
  }

  Ref<Device::Impl> device_;  // declared first, so it goes after the textures
  Ref<GlTexture> back_;
  Ref<GlTexture> shown_;
  Ref<GlTexture> picture_;
  GLuint pictureName_ = 0;
  uint32_t interval_ = 1;
  bool headless_;
  bool pending_ = false;
  GLuint program_ = 0, vao_ = 0, linear_ = 0, nearest_ = 0;
};

}  // namespace

SwapChain* Device::CreateSwapChain(const DisplayMode& mode, uint32_t samples, uint32_t quality) {
  // The back buffer is kept at one sample whatever the sampling asked for: only the screen
  // pass fills it, whole pixels at a time, so more samples would change nothing but the cost.
  (void)samples;
  (void)quality;
  TextureDesc desc{mode.width, mode.height, Format::Rgba8, 1, 0, kBindRenderTarget};
  auto back = Attach(static_cast<GlTexture*>(CreateTexture2D(desc, nullptr, 0)));
  if (!back) return nullptr;
  desc.bind = kBindRenderTarget | kBindShaderResource;
  auto shown = Attach(static_cast<GlTexture*>(CreateTexture2D(desc, nullptr, 0)));
  if (!shown) return nullptr;
  return new GlSwapChain(impl_, std::move(back), std::move(shown));
}

}  // namespace quarlo::platform::gpu
