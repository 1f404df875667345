// The swap chain: the back buffer, presents scaled to the window, and the presented picture
// kept for read-back.
#include <utility>

#include "platform/displays.h"
#include "platform/fp.h"
#include "platform/gl/device.h"

namespace quarlo::platform::gpu {
namespace {

class GlSwapChain final : public SwapChain {
 public:
  GlSwapChain(Device::Impl* device, Ref<GlTexture> back)
      : device_(Ref<Device::Impl>::Share(device)), back_(std::move(back)),
        headless_(!GetDisplays().Seen(device->windowId)) {
    Keep(back_, back_->texture);
  }
  ~GlSwapChain() override { FreeProgram(); }

  Texture* GetBuffer() override { return Ref<GlTexture>(back_).Detach(); }

  void Present(uint32_t syncInterval) override {
    FpDefaultScope fp;
    // Nobody reads the picture back but tests, so it is copied aside (for the next frame to
    // be drawn over the back buffer) only once a reader has asked. Until then the picture
    // is the back buffer itself, which the draw module fills only right before a present.
    GlTexture* shown = back_;
    if (read_ && (shown_ || (shown_ = MakeShown()))) {
      device_->CopyColor(back_, back_->texture, shown_->texture);
      shown = shown_;
    }
    Show(shown, syncInterval);
    Keep(shown, shown->texture);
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
    read_ = true;
    const uint32_t w = back_->Width(), h = back_->Height();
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
    // Without a display nobody sees the window, and the copy into it can be spared. The
    // picture read back is the presented texture either way.
    if (!d.caps.presentUnseenWindow && headless_) ww = wh = 0;
    if (ww > 0 && wh > 0) {
      const bool same = ww == w && wh == h;
      if (d.caps.presentAsQuad) {
        DrawScaled(t, ww, wh, same);
      } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.readFbo);
        AttachTexture(GL_READ_FRAMEBUFFER, t->texture);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBlitFramebuffer(0, 0, w, h, 0, wh, ww, 0, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
      }
    }
    if (d.caps.presentAtTick && syncInterval != 0) {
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
  // of its own: the picture is drawn as one, sampled as the blit would, turned over. The
  // device's viewport and states are put back as it recorded them.
  void DrawScaled(GlTexture* t, int ww, int wh, bool same) {
    Device::Impl& d = *device_;
    if (!program_ && !MakeProgram()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glViewport(0, 0, ww, wh);
    glBindVertexArray(vao_);
    d.UseProgram(program_);
    d.BindTexture(0, t->texture, same ? nearest_ : linear_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(d.vao);
    glViewport(d.viewport[0], d.viewport[1], d.viewport[2], d.viewport[3]);
    if (d.depthDesc.depthEnable) glEnable(GL_DEPTH_TEST);
    if (d.blendDesc.enable) glEnable(GL_BLEND);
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
    // A lost device's context took the program with it.
    if (!program_ || device_->lost) return;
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

  // Where the pictures go once a reader has asked.
  Ref<GlTexture> MakeShown() {
    const TextureDesc desc{back_->Width(), back_->Height(), Format::Rgba8, 1, 0,
                           kBindRenderTarget | kBindShaderResource};
    return MakeTexture(device_, desc, nullptr, 0);
  }

  // The storage that holds the presented picture, and the texture that owns it.
  void Keep(GlTexture* t, GLuint name) {
    picture_ = Ref<GlTexture>::Share(t);
    pictureName_ = name;
  }

  Ref<Device::Impl> device_;  // declared first, so it goes after the textures
  Ref<GlTexture> back_;
  Ref<GlTexture> shown_;  // made when a reader first asks
  Ref<GlTexture> picture_;
  GLuint pictureName_ = 0;
  uint32_t interval_ = 1;
  bool headless_;
  bool pending_ = false;
  bool read_ = false;  // a reader has asked for the presented picture
  GLuint program_ = 0, vao_ = 0, linear_ = 0, nearest_ = 0;
};

}  // namespace

SwapChain* Device::CreateSwapChain(const DisplayMode& mode) {
  FpDefaultScope fp;
  // The back buffer has one sample: only the screen pass fills it, whole pixels at a time,
  // so more samples would change nothing but the cost.
  const TextureDesc desc{mode.width, mode.height, Format::Rgba8, 1, 0, kBindRenderTarget};
  auto back = MakeTexture(impl_, desc, nullptr, 0);
  if (!back) return nullptr;
  return new GlSwapChain(impl_, std::move(back));
}

}  // namespace quarlo::platform::gpu
