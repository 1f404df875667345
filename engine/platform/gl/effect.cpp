// Effects on OpenGL: the container's description (platform/effect_container.h) made into
// programs, samplers and uniform locations. A pass's vertex stage writes clip space as the
// device promises it (y up, depth 0 to 1); its program turns that into OpenGL's.
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/effect_container.h"
#include "platform/fp.h"
#include "platform/gl/device.h"

namespace quarlo::platform::gpu {
namespace {

constexpr const char* kMainPrefix = "#define main quarlo_pass_main\n#line 2\n";
// Runs the pass's main, then turns clip space into OpenGL's: y is negated, and z becomes 2z − w,
// so depth 0 (w = 1) lands at −1 and depth w at w.
constexpr const char* kMainSuffix =
    "\n#undef main\n"
    "void main() {\n"
    "  quarlo_pass_main();\n"
    "  gl_Position.y = -gl_Position.y;\n"
    "  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
    "}\n";

// A variable as the container describes it, with its value and, for a texture, its sampler.
struct Var final : EffectVariable, EffectVariableDesc {
  // Sixteen vectors of 4 floats, or one matrix of 16.
  float values[64] = {};  // up to 16 vectors or one matrix
  Ref<ShaderResourceView> view;
  GLuint sampler = 0;
  int unit = -1;
  // Starts one above each pass's uploaded value of 0, so the first Apply uploads every variable
  // the pass uses.
  uint64_t serial = 1;

  void SetFloatVector(const float v[4]) override {
    // Only vector kinds take vectors; any other call is ignored, as in the other setters.
    if (kind != Vector && kind != Vectors) return;
    // The same value again needs no upload: every upload makes the device copy all of them.
    if (std::memcmp(v, values, 4 * sizeof(float)) == 0) return;
    std::copy(v, v + 4, values);
    ++serial;
  }
  // Writes vectors first onward, clipped to count: with count 4, first 3 and n 5, only one vector
  // is copied. No comparison is made, so each call leads to an upload.
  void SetFloatVectorArray(const float* v, uint32_t first, uint32_t n) override {
    if (kind != Vector && kind != Vectors) return;
    if (first >= count) return;
    n = std::min(n, count - first);
    std::copy(v, v + 4 * n, values + 4 * first);
    ++serial;
  }
  void SetMatrix(const float m[16]) override {
    if (kind != Matrix) return;
    // Apply uploads these with transpose set, so OpenGL reads the 16 floats as rows.
    std::copy(m, m + 16, values);
    ++serial;
  }
  // The view is held, not uploaded; each Apply binds whatever view is held then.
  void SetResource(ShaderResourceView* v) override {
    if (kind != Texture) return;
    view = Ref<ShaderResourceView>::Share(v);
  }
};

// Stands in for an index past the last variable, so callers may set it without checking; every
// setter does nothing.
struct NoVariable final : EffectVariable {
  void SetFloatVector(const float*) override {}
  void SetFloatVectorArray(const float*, uint32_t, uint32_t) override {}
  void SetMatrix(const float*) override {}
  void SetResource(ShaderResourceView*) override {}
};

// Stands in for a technique or pass out of range: it has no description and applies nothing.
struct NoPass final : EffectPass {
  bool GetDesc(PassDesc*) override { return false; }
  void Apply() override {}
};

NoVariable noVariable;
NoPass noPass;

class GlEffect;

struct Pass final : EffectPass {
  GlEffect* effect = nullptr;
  GLuint program = 0;
  // Built from the container's inputs in order; attributes[i] is bound to location i at link time.
  std::vector<SignatureElement> signature;
  std::vector<std::string> attributes;
  std::vector<GLint> locations;  // per variable; -1 where the pass does not use it
  // Per variable, the serial last uploaded to this program: each program keeps its own uniform
  // values.
  std::vector<uint64_t> uploaded;
  bool GetDesc(PassDesc* desc) override {
    if (!desc) return false;
    // Points into this pass's vector, valid while the pass lives.
    desc->signature = signature.data();
    desc->count = signature.size();
    return true;
  }
  void Apply() override;
};

class GlEffect final : public Effect {
 public:
  explicit GlEffect(Device::Impl* device) : device(Ref<Device::Impl>::Share(device)) {}
  ~GlEffect() override {
    Device::Impl& d = *device;
    if (d.lost) return;  // the programs and samplers went with the context
    for (auto& technique : techniques) {
      for (auto& pass : technique) {
        // Clears the device's record of the bound program: OpenGL may give the freed name to a new
        // program, and UseProgram would then skip binding it.
        if (pass->program == d.program) d.program = 0;
        if (pass->program) glDeleteProgram(pass->program);
      }
    }
    for (auto& v : vars) {
      if (!v->sampler) continue;
      for (int u = 0; u < Device::Impl::kUnits; ++u) {
        // As with the program, a unit still recorded with this sampler would skip binding a new
        // sampler given the same name.
        if (d.unitSampler[u] == v->sampler) d.unitSampler[u] = 0;
      }
      glDeleteSamplers(1, &v->sampler);
    }
    vars.clear();
  }
  EffectPass* GetPass(uint32_t technique, uint32_t pass) override {
    if (technique >= techniques.size() || pass >= techniques[technique].size()) return &noPass;
    return techniques[technique][pass].get();
  }
  EffectVariable* GetVariableByIndex(uint32_t index) override {
    return index < vars.size() ? static_cast<EffectVariable*>(vars[index].get()) : &noVariable;
  }

  Ref<Device::Impl> device;
  std::vector<std::unique_ptr<Var>> vars;
  std::vector<std::vector<std::unique_ptr<Pass>>> techniques;
};

void Pass::Apply() {
  FpDefaultScope fp;
  Device::Impl& d = *effect->device;
  d.UseProgram(program);
  for (size_t i = 0; i < effect->vars.size(); ++i) {
    Var& v = *effect->vars[i];
    // Textures are bound on every Apply; BindTexture skips what is already there. Resolve first so
    // a multisampled target's sampled storage holds its latest drawing; without a view the unit
    // samples the white texel.
    if (v.kind == Var::Texture) {
      GlTexture* t = TextureOf(v.view);
      d.Resolve(t);
      d.BindTexture(v.unit, t ? t->texture : d.white, v.sampler);
      continue;
    }
    // Skipped when this program has no such uniform, or already holds the value of this serial.
    if (locations[i] < 0 || uploaded[i] == v.serial) continue;
    if (v.kind == Var::Matrix) {
      glUniformMatrix4fv(locations[i], 1, GL_TRUE, v.values);
    } else {
      // A Vector has a count of 1, so this sends one vector or a Vectors variable's count of them.
      glUniform4fv(locations[i], static_cast<GLsizei>(v.count), v.values);
    }
    uploaded[i] = v.serial;
  }
}

GLuint Compile(GLenum stage, std::string_view source, std::string& error) {
  std::vector<const char*> parts;
  std::vector<GLint> lengths;
  if (stage == GL_VERTEX_SHADER) {
    // The #version line must stay first; the pass's main runs inside ours.
    size_t nl = source.find('\n');
    if (!source.starts_with("#version") || nl == std::string_view::npos) {
      error = "a vertex source must start with its #version line";
      return 0;
    }
    // For "#version 330\nvoid main()…", nl is 12: the first 13 bytes, then the prefix, then the
    // rest, then the suffix. A length of −1 marks a part read up to its terminating zero.
    parts = {source.data(), kMainPrefix, source.data() + nl + 1, kMainSuffix};
    lengths = {static_cast<GLint>(nl + 1), -1, static_cast<GLint>(source.size() - nl - 1), -1};
  } else {
    parts = {source.data()};
    lengths = {static_cast<GLint>(source.size())};
  }
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, static_cast<GLsizei>(parts.size()), parts.data(), lengths.data());
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  // The log is cut to 2048 bytes; the shader is deleted and 0 returned.
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

bool Link(Pass& pass, std::string_view vs, std::string_view fs, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return false;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return false;
  }
  pass.program = glCreateProgram();
  glAttachShader(pass.program, v);
  glAttachShader(pass.program, f);
  // Locations must be bound before linking to take effect.
  for (size_t i = 0; i < pass.attributes.size(); ++i) {
    glBindAttribLocation(pass.program, static_cast<GLuint>(i), pass.attributes[i].c_str());
  }
  glLinkProgram(pass.program);
  // Deleting after the link only flags the shaders; they go with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(pass.program, GL_LINK_STATUS, &ok);
  // The failed program stays in pass.program for the effect to delete.
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(pass.program, sizeof log, nullptr, log);
    error = log;
    return false;
  }
  return true;
}

// Each texture variable takes a unit of its own.
static_assert(kEffectTextures == static_cast<size_t>(Device::Impl::kUnits));

// The variables with their samplers; a texture takes the next unit.
void AddVariables(GlEffect& effect, const std::vector<EffectVariableDesc>& variables) {
  // Units count texture variables in order: vector, texture, matrix, texture gives units 0 and 1.
  int units = 0;
  for (const EffectVariableDesc& desc : variables) {
    auto v = std::make_unique<Var>();
    // Copies the description into the Var's own fields.
    static_cast<EffectVariableDesc&>(*v) = desc;
    if (v->kind == Var::Texture) {
      glGenSamplers(1, &v->sampler);
      const GLint filter = v->linear ? GL_LINEAR : GL_NEAREST;
      const GLint address = v->wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      glSamplerParameteri(v->sampler, GL_TEXTURE_MIN_FILTER, filter);
      glSamplerParameteri(v->sampler, GL_TEXTURE_MAG_FILTER, filter);
      glSamplerParameteri(v->sampler, GL_TEXTURE_WRAP_S, address);
      glSamplerParameteri(v->sampler, GL_TEXTURE_WRAP_T, address);
      v->unit = units++;
    }
    effect.vars.push_back(std::move(v));
  }
}

// Links the pass's program and finds each variable's uniform in it.
bool BuildPass(GlEffect& effect, Pass& pass, const EffectPassDesc& desc, std::string& error) {
  for (const EffectInputDesc& input : desc.inputs) {
    pass.signature.push_back({input.semantic, input.index, input.components});
    pass.attributes.push_back(input.attribute);
  }
  if (!Link(pass, desc.vertex, desc.fragment, error)) return false;
  Device::Impl& d = *effect.device;
  const GLuint current = d.program;
  // glUniform1i writes the current program, so this one is bound directly; putting back current
  // keeps the device's record of the bound program true.
  glUseProgram(pass.program);
  for (auto& v : effect.vars) {
    GLint loc = glGetUniformLocation(pass.program, v->name.c_str());
    // A texture's sampler uniform is set once to its fixed unit; Apply then binds by unit, so its
    // location is stored as −1.
    if (v->kind == Var::Texture && loc >= 0) glUniform1i(loc, v->unit);
    pass.locations.push_back(v->kind == Var::Texture ? -1 : loc);
    pass.uploaded.push_back(0);
  }
  glUseProgram(current);
  return true;
}

}  // namespace

Effect* MakeEffect(Device::Impl* device, const void* bytes, size_t size, std::string& error) {
  if (!bytes) return nullptr;
  EffectDesc desc;
  if (!ReadEffectContainer(bytes, size, desc, error)) return nullptr;
  // Held by a counted reference: returning null releases it, and with it any programs and samplers
  // made so far.
  auto effect = Attach(new GlEffect(device));
  AddVariables(*effect, desc.variables);
  for (const auto& technique : desc.techniques) {
    auto& passes = effect->techniques.emplace_back();
    for (const EffectPassDesc& passDesc : technique) {
      // Kept before it is built: the effect deletes what a failed build leaves.
      Pass& pass = *passes.emplace_back(std::make_unique<Pass>());
      pass.effect = effect.get();
      if (!BuildPass(*effect, pass, passDesc, error)) return nullptr;
    }
  }
  // Hands the one reference to the caller.
  return effect.Detach();
}

}  // namespace quarlo::platform::gpu
