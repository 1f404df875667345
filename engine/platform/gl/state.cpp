// Depth and blend states: made from their descriptions, and given to OpenGL when set.
#include "platform/fp.h"
#include "platform/gl/device.h"

namespace quarlo::platform::gpu {
namespace {

// A value outside the enum falls through to GL_ALWAYS.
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

// A value outside the enum falls through to GL_ONE.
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

}  // namespace

// Only the description is kept here; OpenGL is touched when the state is set.
DepthStencilState* Device::CreateDepthStencilState(const DepthStencilDesc& desc) {
  return new GlDepthStencilState(desc);
}

BlendState* Device::CreateBlendState(const BlendDesc& desc) { return new GlBlendState(desc); }

void Device::Impl::ApplyDepthMask() {
  glDepthMask(depthDesc.depthEnable && depthDesc.depthWrite ? GL_TRUE : GL_FALSE);
}

// Each nonzero bit counts as GL_TRUE. Blits and presents force a full colour mask and call this
// afterwards to restore the bound state's mask.
void Device::Impl::ApplyColorMask() {
  const uint8_t m = blendDesc.writeMask;
  glColorMask(m & 1, m & 2, m & 4, m & 8);
}

void Device::SetDepthStencilState(DepthStencilState* state) {
  FpDefaultScope fp;
  // The device holds its own reference, so the state outlives the caller's release while it is
  // bound; null holds nothing.
  depthState_ = Ref<DepthStencilState>::Share(state);
  // A null state means kDefaultDepth. The description recorded in impl lets the present quad turn
  // the depth test back on after it draws.
  const DepthStencilDesc& d = impl_->depthDesc =
      state ? static_cast<GlDepthStencilState*>(state)->desc : kDefaultDepth;
  if (d.depthEnable) {
    glEnable(GL_DEPTH_TEST);
    // The compare function is given only while testing is on.
    glDepthFunc(CompareOf(d.depthFunc));
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  impl_->ApplyDepthMask();
}

void Device::SetBlendState(BlendState* state) {
  FpDefaultScope fp;
  blendState_ = Ref<BlendState>::Share(state);
  // A null state means kDefaultBlend. The recorded description lets the present quad re-enable
  // GL_BLEND after it draws.
  const BlendDesc& b = impl_->blendDesc = state ? static_cast<GlBlendState*>(state)->desc : kDefaultBlend;
  if (b.enable) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(FactorOf(b.srcColor), FactorOf(b.dstColor), FactorOf(b.srcAlpha),
                        FactorOf(b.dstAlpha));
    glBlendEquationSeparate(OpOf(b.opColor), OpOf(b.opAlpha));
  } else {
    glDisable(GL_BLEND);
  }
  // The colour mask applies whether or not blending is enabled.
  impl_->ApplyColorMask();
}

}  // namespace quarlo::platform::gpu
