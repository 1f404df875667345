// Input layouts: the elements of a vertex matched against a pass's input signature.
#include <strings.h>

#include <iterator>

#include "platform/gl/device.h"

namespace quarlo::platform::gpu {
namespace {

int ComponentsOf(Format f) {
  switch (f) {
    case Format::Float4: return 4;
    case Format::Float2: return 2;
    default: return 0;
  }
}

}  // namespace

InputLayout* Device::CreateInputLayout(const InputElement* elements, size_t count,
                                       const PassDesc& pass) {
  // A signature longer than kMaxAttrs is refused before anything is allocated.
  if (!pass.signature || pass.count > GlInputLayout::kMaxAttrs) return nullptr;
  // Offsets first: an appended element follows the one before it.
  uint32_t offsets[GlInputLayout::kMaxAttrs * 2] = {};
  // The offsets table holds twice kMaxAttrs elements, and a longer element list is refused.
  if (count > std::size(offsets)) return nullptr;
  uint32_t next = 0;
  for (size_t i = 0; i < count; ++i) {
    const int comps = ComponentsOf(elements[i].format);
    if (!comps || !elements[i].semantic) return nullptr;
    // For example, appended Float4, Float2 and Float4 elements get offsets 0, 16 and 24, because
    // each component takes 4 bytes.
    offsets[i] = elements[i].offset == kAppendAligned ? next : elements[i].offset;
    next = offsets[i] + 4 * static_cast<uint32_t>(comps);
  }
  auto* layout = new GlInputLayout;
  for (size_t s = 0; s < pass.count; ++s) {
    const SignatureElement& want = pass.signature[s];
    size_t found = count;
    // Semantics match ignoring case, and the first matching element wins, so a later duplicate is
    // never used.
    for (size_t i = 0; i < count && found == count; ++i) {
      if (strcasecmp(elements[i].semantic, want.semantic.c_str()) == 0 &&
          elements[i].index == want.index) {
        found = i;
      }
    }
    // The element must supply at least as many components as the shader reads: a Float2 element
    // fails a 4-component input.
    if (found == count || ComponentsOf(elements[found].format) < static_cast<int>(want.components)) {
      delete layout;
      return nullptr;
    }
    // The attribute's location is the signature position s, not the element's position in the
    // list.
    layout->attrs[layout->count++] = {static_cast<GLuint>(s), ComponentsOf(elements[found].format),
                                      offsets[found]};
  }
  return layout;
}

}  // namespace quarlo::platform::gpu
