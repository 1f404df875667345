// What the device binds (targets, vertices, layout, viewport, programs and textures), the
// draws made with it and the clears.
#include <algorithm>

#include "platform/fp.h"
#include "platform/gl/device.h"

namespace quarlo::platform::gpu {
namespace {

// Recorded, so that the swap chain puts it back without asking OpenGL.
void SetGlViewport(Device::Impl& d, GLint x, GLint y, GLsizei w, GLsizei h) {
  glViewport(x, y, w, h);
  d.viewport[0] = x;
  d.viewport[1] = y;
  d.viewport[2] = w;
  d.viewport[3] = h;
}

}  // namespace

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

void Device::SetViewport(const Viewport& v) {
  FpDefaultScope fp;
  // Rows count from the top in every target (the vertex stage turns y over), so the
  // viewport's top row is OpenGL's first row as it is.
  const auto w = static_cast<GLsizei>(std::min<uint64_t>(v.width, static_cast<uint64_t>(impl_->maxViewport[0])));
  const auto h = static_cast<GLsizei>(std::min<uint64_t>(v.height, static_cast<uint64_t>(impl_->maxViewport[1])));
  SetGlViewport(*impl_, v.x, v.y, w, h);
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
  SetGlViewport(*impl_, 0, 0, 0, 0);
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

}  // namespace quarlo::platform::gpu
