// The graphics device over OpenGL 3.3 core: objects' counting, display modes, the context
// and what the device can do, settled when it is made. Every entry point runs its OpenGL
// and SDL calls in the default floating-point mode.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/displays.h"
#include "platform/failure.h"
#include "platform/fp.h"
#include "platform/gl/device.h"

namespace quarlo::platform::gpu {
namespace {

// Set by tests for the devices made afterwards.
std::optional<Capabilities> overridden;

// Mesa's software rasterizers name themselves in the renderer string.
bool SoftwareRenderer() {
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!renderer) return false;
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (std::strstr(renderer, name)) return true;
  }
  return false;
}

// What the renderer of the current context can do cheaply.
Capabilities RendererCapabilities() {
  if (!SoftwareRenderer()) return Capabilities{};
  Capabilities caps;
  caps.multisampling = false;
  caps.nativeBlockTextures = false;
  caps.presentAtTick = true;
  caps.reuseStreamStorage = true;
  caps.presentAsQuad = true;
  caps.presentUnseenWindow = false;
  return caps;
}

// The window's OpenGL 3.3 context, made current; null (with the reason noted) when it
// cannot be had.
SDL_GLContext MakeContext(SDL_Window* w) {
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
  return context;
}

// The objects every device has from the start, and the context's settings it relies on.
void MakeDeviceObjects(Device::Impl& impl) {
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, impl.maxViewport);
  glGenVertexArrays(1, &impl.vao);
  glBindVertexArray(impl.vao);
  glGenFramebuffers(1, &impl.drawFbo);
  glGenFramebuffers(1, &impl.readFbo);
  glGenFramebuffers(1, &impl.auxFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, impl.drawFbo);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  static constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
  glGenTextures(1, &impl.white);
  glBindTexture(GL_TEXTURE_2D, impl.white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kWhite);
  glBindTexture(GL_TEXTURE_2D, 0);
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

void OverrideCapabilities(const Capabilities* capabilities) {
  overridden = capabilities ? std::optional(*capabilities) : std::nullopt;
}

bool GetDisplayModeList(WindowId window, uint32_t* count, DisplayMode* modes) {
  std::vector<DisplayMode> listed;
  if (!count || !GetDisplays().Modes(window, listed)) return false;
  const auto n = static_cast<uint32_t>(listed.size());
  if (modes) std::copy_n(listed.begin(), std::min(n, *count), modes);
  *count = modes ? std::min(n, *count) : n;
  return true;
}

Device::Device(Ref<Impl> impl) : impl_(std::move(impl)) {}

// What is bound goes first, then the context: the window it was made for may go right
// after the device, and objects still held are released later without it.
Device::~Device() {
  ClearState();
  impl_->Lose();
}

void Device::Impl::Lose() {
  if (lost) return;
  lost = true;
  if (vao) glDeleteVertexArrays(1, &vao);
  GLuint fbos[] = {drawFbo, readFbo, auxFbo};
  glDeleteFramebuffers(3, fbos);
  if (white) glDeleteTextures(1, &white);
  SDL_GL_MakeCurrent(window, nullptr);
  SDL_GL_DeleteContext(context);
}

Device::Impl::~Impl() { Lose(); }

Device* Device::Create(WindowId window) {
  FpDefaultScope fp;
  SDL_Window* w = window ? SDL_GetWindowFromID(window) : nullptr;
  // A window without OpenGL has had its reason noted when it was made.
  if (!w || !(SDL_GetWindowFlags(w) & SDL_WINDOW_OPENGL)) return nullptr;
  SDL_GLContext context = MakeContext(w);
  if (!context) return nullptr;
  auto impl = Attach(new Impl);
  impl->window = w;
  impl->windowId = window;
  impl->context = context;
  impl->s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
  impl->caps = overridden ? *overridden : RendererCapabilities();
  MakeDeviceObjects(*impl);
  // Present waits for the vertical blank where the display has one.
  SDL_GL_SetSwapInterval(1);
  auto* device = new Device(std::move(impl));
  device->ClearState();
  return device;
}

const std::string& Device::LastError() const { return impl_->lastError; }

const Capabilities& Device::Caps() const { return impl_->caps; }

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
  if (!impl_->caps.multisampling) return true;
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

Effect* Device::CreateEffect(const void* bytes, size_t size) {
  FpDefaultScope fp;
  impl_->lastError.clear();
  return MakeEffect(impl_, bytes, size, impl_->lastError);
}

}  // namespace quarlo::platform::gpu
