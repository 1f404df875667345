// Dynamic textures written by the processor: a mapping hands out fresh rows, and unmapping
// uploads them whole into the texture.
#include "platform/fp.h"
#include "platform/gl/device.h"

namespace quarlo::platform::gpu {
namespace {

// Rows start 256 bytes apart at the least, as devices commonly lay them out, so a writer
// that steps by anything but the reported pitch shows at once.
constexpr uint32_t kPitchAlign = 256;
constexpr uint8_t kFiller = 0xCD;

}  // namespace

bool Device::Map(Texture* texture, MappedTexture* mapped) {
  auto* t = static_cast<GlTexture*>(texture);
  if (!t || !mapped || t->desc().usage != Usage::Dynamic || !t->mapped.empty()) return false;
  const uint64_t pitch = (uint64_t{t->Width()} * 4 + kPitchAlign - 1) / kPitchAlign * kPitchAlign;
  // Discard: the old texels are gone. The new rows hold a marked filler, never zeros, so
  // a writer that leaves texels out shows it.
  t->mapped.assign(pitch * t->Height(), kFiller);
  t->mappedPitch = static_cast<uint32_t>(pitch);
  mapped->data = t->mapped.data();
  mapped->rowPitch = t->mappedPitch;
  return true;
}

void Device::Unmap(Texture* texture) {
  auto* t = static_cast<GlTexture*>(texture);
  if (!t || t->mapped.empty()) return;
  FpDefaultScope fp;
  glBindTexture(GL_TEXTURE_2D, t->texture);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(t->mappedPitch / 4));
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(t->Width()),
                  static_cast<GLsizei>(t->Height()), GL_RGBA, GL_UNSIGNED_BYTE, t->mapped.data());
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  impl_->RestoreActiveTexture();
  std::vector<uint8_t>().swap(t->mapped);
  t->mappedPitch = 0;
}

}  // namespace quarlo::platform::gpu
