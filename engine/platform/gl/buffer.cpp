// Vertex buffers: fixed contents, or contents made anew for each draw.
#include "platform/fp.h"
#include "platform/gl/device.h"

namespace quarlo::platform::gpu {

GlBuffer::GlBuffer(Device::Impl* d, GLuint n) : device(Ref<Device::Impl>::Share(d)), name(n) {}

GlBuffer::~GlBuffer() {
  if (device->lost) return;  // the storage went with the context
  device->attribsValid = false;
  glDeleteBuffers(1, &name);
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
  // A software rasterizer has read the old contents already, and keeps the storage while it
  // is big enough. A GPU may still be reading them: it gets new storage, the usual way to
  // stream vertices without waiting for it.
  if (impl_->caps.reuseStreamStorage && bytes <= b->storage) {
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

}  // namespace quarlo::platform::gpu
