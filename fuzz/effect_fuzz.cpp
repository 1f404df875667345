// Effect containers as the device builds them; every pass an effect has is applied and drawn
// with, after each of its variables was given a value.
#include <vector>

#include "draw/device.h"
#include "fuzz_support.h"
#include "platform/gpu.h"

namespace {

namespace gpu = quarlo::platform::gpu;

// The built-in effects have one technique of at most three passes and twelve variables.
constexpr uint32_t kTechniques = 4, kPasses = 8, kVariables = 32, kMaxInputs = 16;

// A texture for the texture variables, made once: the device keeps it for the process.
gpu::Ref<gpu::ShaderResourceView> view;

void Draw(gpu::Device& d, gpu::EffectPass* pass, const gpu::PassDesc& desc) {
  if (desc.count > kMaxInputs) return;
  // Every input the pass reads as four floats, one after another.
  std::vector<gpu::InputElement> inputs;
  for (size_t i = 0; i < desc.count; ++i) {
    inputs.push_back({desc.signature[i].semantic.c_str(), desc.signature[i].index,
                      gpu::Format::Float4, gpu::kAppendAligned});
  }
  gpu::Ref<gpu::InputLayout> layout = gpu::Attach(d.CreateInputLayout(inputs.data(), inputs.size(), desc));
  if (!layout) return;
  const uint32_t stride = 16 * static_cast<uint32_t>(desc.count ? desc.count : 1);
  std::vector<float> vertices(3 * stride / sizeof(float), 0.25f);
  gpu::Ref<gpu::Buffer> buffer = gpu::Attach(d.CreateBuffer(vertices.size() * sizeof(float), vertices.data()));
  if (!buffer) return;
  d.SetVertexBuffer(buffer, stride, 0);
  d.SetTopology(gpu::Topology::TriangleList);
  d.SetInputLayout(layout);
  pass->Apply();
  d.Draw(3, 0);
  // Nothing the next input frees may stay bound.
  d.SetVertexBuffer(nullptr, 0, 0);
  d.SetInputLayout(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace quarlo::fuzz;
  StartRuntime(false);
  gpu::Device& d = *quarlo::Gfx().device;
  const uint32_t texels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x80FFFFFF};
  gpu::TextureDesc desc{2, 2, gpu::Format::Rgba8, 1, 0, gpu::kBindShaderResource, gpu::Usage::Default};
  gpu::Ref<gpu::Texture> texture = gpu::Attach(d.CreateTexture2D(desc, texels, 8));
  if (texture) view = gpu::Attach(d.CreateShaderResourceView(texture));
  BeforeFree([] { view.reset(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarlo::fuzz;
  Input([&] {
    Try([&] {
      gpu::Device& d = *quarlo::Gfx().device;
      gpu::Ref<gpu::Effect> effect = gpu::Attach(d.CreateEffect(data, size));
      if (!effect) return;
      const float matrix[16] = {1, 0, 0, 0.1f, 0, 1, 0, 0.2f, 0, 0, 1, 0, 0, 0, 0, 1};
      const float vectors[16] = {0.5f, 0.25f, 1, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0.1f, 0.2f, 0.3f, 0.4f};
      for (uint32_t i = 0; i < kVariables; ++i) {
        gpu::EffectVariable* v = effect->GetVariableByIndex(i);
        v->SetMatrix(matrix);
        v->SetFloatVector(vectors);
        v->SetFloatVectorArray(vectors, i % 3, 4);
        v->SetResource(view);
      }
      for (uint32_t t = 0; t < kTechniques; ++t) {
        for (uint32_t p = 0; p < kPasses; ++p) {
          gpu::EffectPass* pass = effect->GetPass(t, p);
          gpu::PassDesc desc;
          if (!pass->GetDesc(&desc)) break;
          Draw(d, pass, desc);
        }
      }
    });
  });
  return 0;
}
