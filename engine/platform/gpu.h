// The graphics device the draw module paints through: display modes, multisampling,
// textures and their views (render target, depth, sampling), vertex buffers, input
// layouts, blend and depth states, effects, viewports, clears, draws and the swap chain
// that presents a frame with vertical sync. Over OpenGL 3.3 core on the main window.
//
// Conventions the draw module relies on, whatever OpenGL does underneath:
// - every target stores its rows top first: clip-space y = +1 lands on row 0, and a
//   viewport's y counts rows from the top; texture coordinate (0, 0) is the first texel
//   of the first row;
// - clip-space depth runs 0 to 1;
// - clears ignore the viewport and the write masks of the states in force.
//
// Every object is reference counted: a creator returns it with one reference, Release
// drops one, and the last one frees the OpenGL objects. Holders own their references
// through Ref. An object keeps the device's shared part (Device::Impl) alive (not the
// device, which holds what is bound: no cycle), a view keeps its texture alive, and an
// effect keeps the texture views it was given. The device's end deletes its context, and
// every OpenGL object with it: an object still held then is released later without OpenGL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/window.h"

namespace quarlo::platform::gpu {

class Device;

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  void AddRef() { ++refs_; }
  void Release();

 protected:
  Object();
  virtual ~Object();

 private:
  int64_t refs_ = 1;
};

// How many device objects are alive in the process (devices and their contexts among
// them): none once everything made has been released, so a leak or a double release shows.
uint64_t LiveObjects();

// One reference to a device object, owned: a copy adds a reference, destruction and reset
// drop it. A creator's new object is taken over by Attach; Detach hands the reference on
// as a raw pointer, to a holder that gives it back through Attach later. Converts to the
// raw pointer for the calls that take one, which add references of their own.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: null is no reference
  Ref(const Ref& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(Ref<U>&& o) noexcept : p_(o.Detach()) {}  // NOLINT: a derived object as its base
  ~Ref() { reset(); }
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  static Ref Attach(T* object) {
    Ref r;
    r.p_ = object;
    return r;
  }
  // Another holder's object, with a reference of its own.
  static Ref Share(T* object) {
    if (object) object->AddRef();
    return Attach(object);
  }
  T* Detach() { return std::exchange(p_, nullptr); }
  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }

  T* get() const { return p_; }
  operator T*() const { return p_; }  // NOLINT: passed where a raw pointer is taken
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }

 private:
  T* p_ = nullptr;
};

// Takes over a new object's reference: Ref<T>::Attach with T deduced.
template <typename T>
Ref<T> Attach(T* object) {
  return Ref<T>::Attach(object);
}

enum class Format : uint32_t {
  Unknown = 0,
  Float4,     // four 32-bit floats
  Float2,     // two 32-bit floats
  Rgba8,      // 8 bits a channel, normalised
  Bc3,        // DXT5 blocks: 4 x 4 texels in 16 bytes
  Depth32F,   // 32-bit float depth
};

// One mode of the display: 28 bytes, as the mode list is laid out in memory.
struct DisplayMode {
  uint32_t width;
  uint32_t height;
  uint32_t refreshNum;
  uint32_t refreshDen;
  Format format;
  uint32_t scanlineOrder;
  uint32_t scaling;
};
static_assert(sizeof(DisplayMode) == 28);

// The display modes of the display that shows the window (see displays.h), in format
// Rgba8: the count when modes is null, else up to *count modes, *count set to how many were
// written. False when the display cannot be asked.
bool GetDisplayModeList(WindowId window, uint32_t* count, DisplayMode* modes);

// What the device does one way or the other depending on its renderer, settled when the
// device is made. A software rasterizer pays processor time for every sample, every texel
// decoded and every copy, and has read a draw's vertices by the time the draw returns; a
// GPU does not. The values as constructed are a GPU's.
struct Capabilities {
  // Render targets of more than one sample are offered (CheckMultisampleQualityLevels).
  bool multisampling = true;
  // Block textures are sampled as blocks; without, the loader decodes them once to plain
  // texels, which a software rasterizer would otherwise decode at every sample.
  bool nativeBlockTextures = true;
  // A present with vertical sync is drawn and flushed, and shown by ShowPending at the
  // frame's tick: the rasterizer's threads finish it while the program waits.
  bool presentAtTick = false;
  // UpdateBuffer rewrites a buffer's storage while it is big enough, instead of taking new
  // storage whose pages would be cleared again for every batch.
  bool reuseStreamStorage = false;
  // A present draws the picture into the window as a quad of its own, cheaper there than a
  // blit through a general shader.
  bool presentAsQuad = false;
  // A present copies the picture into a window that no display shows.
  bool presentUnseenWindow = true;
};

// The capabilities of the devices made from now on, in place of their renderer's: tests run
// a software rasterizer the way a GPU is run. Null gives devices their renderer's again.
void OverrideCapabilities(const Capabilities* capabilities);

enum BindFlags : uint32_t {
  kBindShaderResource = 1,
  kBindRenderTarget = 2,
  kBindDepthStencil = 4,
};

enum class Usage : uint32_t {
  Default,  // filled at creation, or drawn into
  Dynamic,  // Rgba8, one sample, sampled only: rewritten by the processor through Map
};

struct TextureDesc {
  uint32_t width = 0;
  uint32_t height = 0;
  Format format = Format::Unknown;
  uint32_t samples = 1;
  uint32_t quality = 0;
  uint32_t bind = 0;
  Usage usage = Usage::Default;
};

// Where the processor writes a mapped texture: row y starts y * rowPitch bytes after data,
// and the pitch may be more than the row's own bytes.
struct MappedTexture {
  void* data = nullptr;
  uint32_t rowPitch = 0;
};

class Texture;
class Effect;
// Handles whose insides only the device knows.
#define QUARLO_GPU_HANDLE(name)    \
  class name : public Object {     \
   protected:                      \
    name() = default;              \
  };
QUARLO_GPU_HANDLE(RenderTargetView)
QUARLO_GPU_HANDLE(DepthStencilView)
QUARLO_GPU_HANDLE(ShaderResourceView)
QUARLO_GPU_HANDLE(Buffer)
QUARLO_GPU_HANDLE(InputLayout)
QUARLO_GPU_HANDLE(DepthStencilState)
QUARLO_GPU_HANDLE(BlendState)
#undef QUARLO_GPU_HANDLE
class EffectPass;
class EffectVariable;
class SwapChain;

// An element of a pass's input signature, as its vertex shader declares it.
struct SignatureElement {
  std::string semantic;
  uint32_t index = 0;
  uint32_t components = 0;
};
struct PassDesc {
  const SignatureElement* signature = nullptr;
  size_t count = 0;
};

inline constexpr uint32_t kAppendAligned = 0xFFFFFFFF;  // right after the previous element

struct InputElement {
  const char* semantic;
  uint32_t index;
  Format format;
  uint32_t offset;  // or kAppendAligned
};

enum class Compare : uint32_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };

struct DepthStencilDesc {
  bool depthEnable = false;
  bool depthWrite = false;
  Compare depthFunc = Compare::Always;
};

enum class BlendFactor : uint32_t { Zero, One, SrcAlpha, InvSrcAlpha, DestColor };
enum class BlendOp : uint32_t { Add, RevSubtract };

// Render target 0; the device has no others.
struct BlendDesc {
  bool enable = false;
  BlendFactor srcColor = BlendFactor::One;
  BlendFactor dstColor = BlendFactor::Zero;
  BlendOp opColor = BlendOp::Add;
  BlendFactor srcAlpha = BlendFactor::One;
  BlendFactor dstAlpha = BlendFactor::Zero;
  BlendOp opAlpha = BlendOp::Add;
  uint8_t writeMask = 0xF;  // 1 red, 2 green, 4 blue, 8 alpha
};

struct Viewport {
  int32_t x = 0, y = 0;
  uint32_t width = 0, height = 0;
  float minDepth = 0.0f, maxDepth = 1.0f;
};

enum class Topology : uint32_t { TriangleStrip, TriangleList };

class Device : public Object {
 public:
  // The device on the window's drawing context; null when it cannot be made.
  static Device* Create(WindowId window);

  // Quality levels of a sample count for a format: 0 when the count is not supported,
  // and for any count above 1 on a device without multisampling.
  bool CheckMultisampleQualityLevels(Format format, uint32_t samples, uint32_t* levels);
  // What the device does depending on its renderer, settled when it was made.
  const Capabilities& Caps() const;
  // The bytes of storage that the live sampled textures of the device take.
  uint64_t TextureBytes() const;

  // The window's swap chain: one back buffer of the mode's size and of one sample, scaled to
  // the window when presented (see gl/swap_chain.cpp).
  SwapChain* CreateSwapChain(const DisplayMode& mode);

  // A 2D texture of one mip level; initial data (may be null) rows of rowPitch bytes
  // (for Bc3, a row of blocks).
  Texture* CreateTexture2D(const TextureDesc& desc, const void* initial, uint32_t rowPitch);
  // A dynamic texture mapped for writing with discard: its old texels are lost, and every
  // row must be written before Unmap makes them the texture's. False when the texture is
  // not dynamic or is mapped already.
  bool Map(Texture* texture, MappedTexture* mapped);
  void Unmap(Texture* texture);
  RenderTargetView* CreateRenderTargetView(Texture* texture);
  DepthStencilView* CreateDepthStencilView(Texture* texture);
  ShaderResourceView* CreateShaderResourceView(Texture* texture);
  // A vertex buffer of fixed contents.
  Buffer* CreateBuffer(size_t bytes, const void* initial);
  // Gives a buffer new contents of any size, for vertices made anew for each draw. The
  // draws made from its old contents keep them. False when the storage cannot be had.
  bool UpdateBuffer(Buffer* buffer, const void* data, size_t bytes);
  // A layout of the listed elements matched against a pass's input signature.
  InputLayout* CreateInputLayout(const InputElement* elements, size_t count, const PassDesc& pass);
  DepthStencilState* CreateDepthStencilState(const DepthStencilDesc& desc);
  BlendState* CreateBlendState(const BlendDesc& desc);
  // An effect from its container bytes (see gl/effect.cpp); null when the bytes are no
  // effect or a pass does not compile.
  Effect* CreateEffect(const void* bytes, size_t size);

  // A depth view whose sampling differs from the target's is left unbound.
  void SetRenderTargets(RenderTargetView* target, DepthStencilView* depth);
  void SetDepthStencilState(DepthStencilState* state);
  void SetBlendState(BlendState* state);
  void SetViewport(const Viewport& viewport);
  void SetVertexBuffer(Buffer* buffer, uint32_t stride, uint32_t offset);
  void SetTopology(Topology topology);
  void SetInputLayout(InputLayout* layout);
  void Draw(uint32_t vertexCount, uint32_t first);
  void ClearRenderTarget(RenderTargetView* target, const float rgba[4]);
  void ClearDepth(DepthStencilView* depth, float value);
  // Unbinds everything and returns every state to its default.
  void ClearState();

  // The last message of a failed creation (a shader's compile log), for developers.
  const std::string& LastError() const;

  // The context while the device lives, and what OpenGL was last given: every object made
  // on the device holds it, and it goes with the last of them. An object released after the
  // device finds it lost and leaves OpenGL alone.
  struct Impl;

 private:
  explicit Device(Ref<Impl> impl);
  ~Device() override;
  // What is bound holds references to the context: declared after it, released before it.
  Ref<Impl> impl_;
  // What is bound, each with a reference.
  Ref<RenderTargetView> target_;
  Ref<DepthStencilView> depth_;
  Ref<DepthStencilState> depthState_;
  Ref<BlendState> blendState_;
  Ref<Buffer> vertexBuffer_;
  Ref<InputLayout> layout_;
};

class Texture : public Object {
 public:
  uint32_t Width() const { return desc_.width; }
  uint32_t Height() const { return desc_.height; }
  uint32_t Samples() const { return desc_.samples; }
  // Marked by whoever filled it when no texel lets anything behind show through.
  void MarkOpaque() { opaque_ = true; }
  bool Opaque() const { return opaque_; }

 protected:
  explicit Texture(const TextureDesc& desc) : desc_(desc) {}
  TextureDesc desc_;
  bool opaque_ = false;
};

class SwapChain : public Object {
 public:
  // The back buffer, with a reference for the caller.
  virtual Texture* GetBuffer() = 0;
  // Shows the back buffer scaled to the window's client area; syncInterval 1 waits for
  // the vertical blank.
  virtual void Present(uint32_t syncInterval) = 0;
  // Shows a render target of the back buffer's size as it is, in place of the back buffer:
  // no pass over the back buffer, no copy of it. The target is then kept as the presented
  // picture; drawing into it later does not change that picture.
  virtual void PresentTarget(Texture* target, uint32_t syncInterval) = 0;
  // Where no vertical blank paces the window (presentAtTick), a present with
  // syncInterval 1 leaves the picture drawn and on its way, and this shows it: called at the
  // frame's tick, it stands in for the blank. Nothing when no picture waits.
  virtual void ShowPending() = 0;
  // The last presented frame at the back buffer's size, RGBA rows top first (tests). Until
  // the first read a present keeps no copy of the back buffer: that read sees the back
  // buffer itself, which is the presented frame unless something drew into it since.
  virtual bool ReadPresented(std::vector<uint8_t>& rgba, uint32_t* width, uint32_t* height) = 0;
};

// Effects: techniques of passes, and variables by index. A texture variable without a view
// samples white, the neutral colour to multiply with.
class EffectVariable {
 public:
  virtual ~EffectVariable() = default;
  virtual void SetFloatVector(const float v[4]) = 0;
  virtual void SetFloatVectorArray(const float* v, uint32_t first, uint32_t count) = 0;
  virtual void SetMatrix(const float m[16]) = 0;  // row by row, mapping column vectors
  virtual void SetResource(ShaderResourceView* view) = 0;
};

class EffectPass {
 public:
  virtual ~EffectPass() = default;
  // The pass's input signature; false for a pass the effect does not have.
  virtual bool GetDesc(PassDesc* desc) = 0;
  // Makes the pass and the effect's variables the ones the next draw uses.
  virtual void Apply() = 0;
};

class Effect : public Object {
 public:
  // Never null: a technique or pass the effect lacks reports it through GetDesc, and a
  // variable it lacks ignores every value it is given.
  virtual EffectPass* GetPass(uint32_t technique, uint32_t pass) = 0;
  virtual EffectVariable* GetVariableByIndex(uint32_t index) = 0;
};

}  // namespace quarlo::platform::gpu
