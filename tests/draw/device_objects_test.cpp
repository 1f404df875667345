// Device objects held through their handle: copies and moves count references, and what
// the draw module made goes with its end, the device's context last.
#include "draw_fixture.h"
#include "platform/gpu.h"

namespace quarlo::test {
namespace {

namespace gpu = platform::gpu;

TEST(DeviceObjects, AHandleHoldsOneReferenceWhereverItGoes) {
  Runtime rt;
  const uint64_t before = gpu::LiveObjects();
  gpu::Ref<gpu::BlendState> made = gpu::Attach(Gfx().device->CreateBlendState(gpu::BlendDesc{}));
  ASSERT_NE(made.get(), nullptr);
  EXPECT_EQ(gpu::LiveObjects(), before + 1);
  {
    gpu::Ref<gpu::BlendState> copy = made;
    gpu::Ref<gpu::BlendState> moved = std::move(copy);
    EXPECT_EQ(copy.get(), nullptr);
    made.reset();
    EXPECT_EQ(gpu::LiveObjects(), before + 1);  // the moved copy still holds it
    // Handed on as a raw pointer and taken back: still one reference.
    made = gpu::Attach(moved.Detach());
  }
  EXPECT_EQ(gpu::LiveObjects(), before + 1);
  // Bound, it stays after its last handle goes, until the device lets it go.
  Gfx().device->SetBlendState(made);
  made.reset();
  EXPECT_EQ(gpu::LiveObjects(), before + 1);
  Gfx().device->SetBlendState(Gfx().blendStates[BlendKind::Alpha]);
  EXPECT_EQ(gpu::LiveObjects(), before);
}

TEST(DeviceObjects, AFreedRuntimeLeavesNoneWhateverWasBound) {
  Runtime rt;
  EXPECT_GT(gpu::LiveObjects(), 0u);
  // A view left in an effect keeps its texture: both go with the effect.
  {
    gpu::TextureDesc desc{4, 4, gpu::Format::Rgba8, 1, 0, gpu::kBindShaderResource};
    const std::vector<uint8_t> texels(4 * 4 * 4, 255);
    auto texture = gpu::Attach(Gfx().device->CreateTexture2D(desc, texels.data(), 16));
    auto view = gpu::Attach(Gfx().device->CreateShaderResourceView(texture));
    ASSERT_NE(view.get(), nullptr);
    Gfx().tex.var[0]->SetResource(view);
  }
  rt.Free();
  ExpectNoDeviceObjects();
}

}  // namespace
}  // namespace quarlo::test
