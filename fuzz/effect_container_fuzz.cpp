// The effect container's reader alone, no device: what it takes keeps to the limits, its
// sources lie inside the input, and the description written out again reads the same.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/effect_container.h"

namespace {

using namespace quarlo::platform;

// Aborts with a line naming the broken property, so the fuzzer keeps the input as a crash.
void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "effect container: %s\n", what);
  std::abort();
}

// True when every byte of the view lies in data[0, size). The size test comes first so size -
// view.size() cannot wrap: with size 10, a view of 4 bytes passes at offset 6 and fails at offset
// 7.
bool Inside(std::string_view view, const uint8_t* data, size_t size) {
  const auto* p = reinterpret_cast<const uint8_t*>(view.data());
  return p >= data && view.size() <= size && p - data <= static_cast<ptrdiff_t>(size - view.size());
}

// The container a description reads back from, in its plainest form.
std::string Write(const EffectDesc& desc) {
  // Indexed by v.kind, so the order must follow the numbering of EffectVariableDesc's kinds.
  static const char* const kKinds[] = {"vector", "vectors", "matrix", "texture"};
  std::string out = "quarlo effect 1\n";
  for (const EffectVariableDesc& v : desc.variables) {
    out += std::string("variable ") + kKinds[v.kind] + " " + v.name;
    // Only Vectors writes its count, yet Same compares count for every kind, so the reader must
    // give the other kinds the same count on both reads.
    if (v.kind == EffectVariableDesc::Vectors) out += " " + std::to_string(v.count);
    if (v.kind == EffectVariableDesc::Texture) {
      out += std::string(v.linear ? " linear" : " point") + (v.wrap ? " wrap" : " clamp");
    }
    out += "\n";
  }
  for (const auto& technique : desc.techniques) {
    out += "technique\n";
    for (const EffectPassDesc& pass : technique) {
      out += "pass\n";
      for (const EffectInputDesc& e : pass.inputs) {
        out += "input " + e.semantic + " " + std::to_string(e.index) + " " +
               std::to_string(e.components) + " " + e.attribute + "\n";
      }
      // Each source goes out with its byte length first, so sources holding newlines or any other
      // bytes can be read back.
      out += "vertex " + std::to_string(pass.vertex.size()) + "\n" + std::string(pass.vertex) + "\n";
      out += "fragment " + std::to_string(pass.fragment.size()) + "\n" + std::string(pass.fragment) + "\n";
    }
  }
  return out + "end\n";
}

bool Same(const EffectDesc& a, const EffectDesc& b) {
  auto sameVariable = [](const EffectVariableDesc& x, const EffectVariableDesc& y) {
    return x.kind == y.kind && x.name == y.name && x.count == y.count && x.linear == y.linear &&
           x.wrap == y.wrap;
  };
  auto sameInput = [](const EffectInputDesc& x, const EffectInputDesc& y) {
    return x.semantic == y.semantic && x.index == y.index && x.components == y.components &&
           x.attribute == y.attribute;
  };
  auto samePass = [&](const EffectPassDesc& x, const EffectPassDesc& y) {
    return x.vertex == y.vertex && x.fragment == y.fragment &&
           std::equal(x.inputs.begin(), x.inputs.end(), y.inputs.begin(), y.inputs.end(), sameInput);
  };
  auto sameTechnique = [&](const auto& x, const auto& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), samePass);
  };
  // The four-iterator std::equal also compares lengths, so a missing or extra variable, technique,
  // pass or input makes the descriptions differ.
  return std::equal(a.variables.begin(), a.variables.end(), b.variables.begin(), b.variables.end(),
                    sameVariable) &&
         std::equal(a.techniques.begin(), a.techniques.end(), b.techniques.begin(), b.techniques.end(),
                    sameTechnique);
}

void CheckTaken(const EffectDesc& desc, const uint8_t* data, size_t size) {
  size_t textures = 0;
  for (const EffectVariableDesc& v : desc.variables) {
    // Every kind needs a count from 1 to kEffectVectors, including those whose text carries none.
    Check(v.count >= 1 && v.count <= kEffectVectors, "a variable's count outside 1 to 16");
    // The bool adds 0 or 1, counting texture variables across all techniques together.
    textures += v.kind == EffectVariableDesc::Texture;
  }
  Check(textures <= kEffectTextures, "too many textures taken");
  for (const auto& technique : desc.techniques) {
    for (const EffectPassDesc& pass : technique) {
      Check(pass.inputs.size() <= kEffectInputs, "too many inputs taken");
      for (const EffectInputDesc& e : pass.inputs) {
        Check(e.components >= 1 && e.components <= 4, "an input's components outside 1 to 4");
      }
      // Sources must be views into the caller's bytes, not copies; a view anywhere else fails
      // here.
      Check(Inside(pass.vertex, data, size) && Inside(pass.fragment, data, size),
            "a source outside the input");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EffectDesc desc;
  std::string error;
  if (!ReadEffectContainer(data, size, desc, error)) {
    // A refusal must always leave a reason in error.
    Check(!error.empty(), "refused without a reason");
    return 0;
  }
  // The limits are checked on the first read; after that the description goes through a write and
  // a second read.
  CheckTaken(desc, data, size);
  const std::string again = Write(desc);
  EffectDesc reread;
  // The written text must be accepted, and it must describe the same effect as the first read.
  Check(ReadEffectContainer(again.data(), again.size(), reread, error), "written out, refused");
  Check(Same(desc, reread), "written out, read otherwise");
  return 0;
}
