// Effects from their container: variables in index order, then techniques of passes,
// each pass a GLSL 330 program with its input signature. The container is text lines
// with the sources embedded by length:
//
//   quarlo effect 1
//   variable vector NAME | variable vectors NAME COUNT | variable matrix NAME
//   variable texture NAME linear|point clamp|wrap
//   technique
//   pass
//   input SEMANTIC INDEX COMPONENTS ATTRIBUTE      (one line per element, in order)
//   vertex LENGTH\n<LENGTH bytes>\n
//   fragment LENGTH\n<LENGTH bytes>\n
//   end
//
// A variable is the uniform of that name in every pass that uses it; a texture variable
// takes the next texture unit. A vertex stage writes clip space as the device promises it
// (y up, depth 0 to 1); the program turns that into OpenGL's.
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/fp.h"
#include "platform/gl/device.h"

namespace quarlo::platform::gpu {
namespace {

constexpr std::string_view kMagic = "quarlo effect 1";

constexpr const char* kMainPrefix = "#define main quarlo_pass_main\n#line 2\n";
constexpr const char* kMainSuffix =
    "\n#undef main\n"
    "void main() {\n"
    "  quarlo_pass_main();\n"
    "  gl_Position.y = -gl_Position.y;\n"
    "  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
    "}\n";

class Reader {
 public:
  Reader(const void* bytes, size_t size)
      : p_(static_cast<const char*>(bytes)), end_(p_ + size) {}
  bool AtEnd() const { return p_ == end_; }
  // The next line without its line end; false when there is no complete line.
  bool Line(std::string_view& out) {
    const char* nl = p_;
    while (nl < end_ && *nl != '\n') ++nl;
    if (nl == end_) return false;
    out = std::string_view(p_, static_cast<size_t>(nl - p_));
    p_ = nl + 1;
    return true;
  }
  // n bytes followed by a line end.
  bool Block(size_t n, std::string_view& out) {
    if (static_cast<size_t>(end_ - p_) < n + 1 || p_[n] != '\n') return false;
    out = std::string_view(p_, n);
    p_ += n + 1;
    return true;
  }

 private:
  const char* p_;
  const char* end_;
};

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    size_t j = line.find(' ', i);
    if (j == std::string_view::npos) j = line.size();
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j + 1;
  }
  return words;
}

bool Number(std::string_view text, uint32_t& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

struct Var final : EffectVariable {
  enum Kind { Vector, Vectors, Matrix, Tex } kind = Vector;
  std::string name;
  uint32_t count = 1;
  float values[64] = {};  // up to 16 vectors or one matrix
  Ref<ShaderResourceView> view;
  GLuint sampler = 0;
  int unit = -1;
  uint64_t serial = 1;

  void SetFloatVector(const float v[4]) override {
    if (kind != Vector && kind != Vectors) return;
    // The same value again needs no upload: every upload makes the device copy all of them.
    if (std::memcmp(v, values, 4 * sizeof(float)) == 0) return;
    std::copy(v, v + 4, values);
    ++serial;
  }
  void SetFloatVectorArray(const float* v, uint32_t first, uint32_t n) override {
    if (kind != Vector && kind != Vectors) return;
    if (first >= count) return;
    n = std::min(n, count - first);
    std::copy(v, v + 4 * n, values + 4 * first);
    ++serial;
  }
  void SetMatrix(const float m[16]) override {
    if (kind != Matrix) return;
    std::copy(m, m + 16, values);
    ++serial;
  }
  void SetResource(ShaderResourceView* v) override {
    if (kind != Tex) return;
    view = Ref<ShaderResourceView>::Share(v);
  }
};

struct NoVariable final : EffectVariable {
  void SetFloatVector(const float*) override {}
  void SetFloatVectorArray(const float*, uint32_t, uint32_t) override {}
  void SetMatrix(const float*) override {}
  void SetResource(ShaderResourceView*) override {}
};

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
  std::vector<SignatureElement> signature;
  std::vector<std::string> attributes;
  std::vector<GLint> locations;  // per variable; -1 where the pass does not use it
  std::vector<uint64_t> uploaded;
  bool GetDesc(PassDesc* desc) override {
    if (!desc) return false;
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
    for (auto& technique : techniques) {
      for (auto& pass : technique) {
        if (pass->program == d.program) d.program = 0;
        if (pass->program) glDeleteProgram(pass->program);
      }
    }
    for (auto& v : vars) {
      if (!v->sampler) continue;
      for (int u = 0; u < Device::Impl::kUnits; ++u) {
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
    if (v.kind == Var::Tex) {
      GlTexture* t = TextureOf(v.view);
      d.Resolve(t);
      d.BindTexture(v.unit, t ? t->texture : d.white, v.sampler);
      continue;
    }
    if (locations[i] < 0 || uploaded[i] == v.serial) continue;
    if (v.kind == Var::Matrix) {
      glUniformMatrix4fv(locations[i], 1, GL_TRUE, v.values);
    } else {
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
  for (size_t i = 0; i < pass.attributes.size(); ++i) {
    glBindAttribLocation(pass.program, static_cast<GLuint>(i), pass.attributes[i].c_str());
  }
  glLinkProgram(pass.program);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(pass.program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(pass.program, sizeof log, nullptr, log);
    error = log;
    return false;
  }
  return true;
}

bool ParseVariable(const std::vector<std::string_view>& w, Var& v, std::string& error) {
  error = "bad variable line";
  if (w.size() < 3) return false;
  v.name = std::string(w[2]);
  if (w[1] == "vector" && w.size() == 3) {
    v.kind = Var::Vector;
  } else if (w[1] == "vectors" && w.size() == 4) {
    v.kind = Var::Vectors;
    if (!Number(w[3], v.count) || v.count == 0 || v.count > 16) return false;
  } else if (w[1] == "matrix" && w.size() == 3) {
    v.kind = Var::Matrix;
  } else if (w[1] == "texture" && w.size() == 5) {
    v.kind = Var::Tex;
    const bool linear = w[3] == "linear", wrap = w[4] == "wrap";
    if ((!linear && w[3] != "point") || (!wrap && w[4] != "clamp")) return false;
    glGenSamplers(1, &v.sampler);
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    const GLint address = wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glSamplerParameteri(v.sampler, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(v.sampler, GL_TEXTURE_MAG_FILTER, filter);
    glSamplerParameteri(v.sampler, GL_TEXTURE_WRAP_S, address);
    glSamplerParameteri(v.sampler, GL_TEXTURE_WRAP_T, address);
  } else {
    return false;
  }
  error.clear();
  return true;
}

bool Parse(GlEffect& effect, Reader& in, std::string& error) {
  std::string_view line;
  if (!in.Line(line) || line != kMagic) {
    error = "not an effect";
    return false;
  }
  int units = 0;
  Pass* pass = nullptr;
  std::string_view vs, fs;
  bool haveVs = false, haveFs = false;
  auto finishPass = [&]() {
    if (!pass) return true;
    if (!haveVs || !haveFs) {
      error = "a pass lacks a source";
      return false;
    }
    if (!Link(*pass, vs, fs, error)) return false;
    Device::Impl& d = *effect.device;
    const GLuint current = d.program;
    glUseProgram(pass->program);
    for (auto& v : effect.vars) {
      GLint loc = glGetUniformLocation(pass->program, v->name.c_str());
      if (v->kind == Var::Tex && loc >= 0) glUniform1i(loc, v->unit);
      pass->locations.push_back(v->kind == Var::Tex ? -1 : loc);
      pass->uploaded.push_back(0);
    }
    glUseProgram(current);
    pass = nullptr;
    haveVs = haveFs = false;
    return true;
  };
  for (;;) {
    if (!in.Line(line)) {
      error = "the effect ends early";
      return false;
    }
    auto w = Words(line);
    if (w.empty()) {
      error = "empty line";
      return false;
    }
    if (w[0] == "end" && w.size() == 1) {
      if (!finishPass()) return false;
      if (!in.AtEnd()) {
        error = "bytes after the end";
        return false;
      }
      return true;
    }
    if (w[0] == "variable") {
      if (!effect.techniques.empty()) {
        error = "variables come before the techniques";
        return false;
      }
      auto v = std::make_unique<Var>();
      if (!ParseVariable(w, *v, error)) return false;
      if (v->kind == Var::Tex) {
        if (units == Device::Impl::kUnits) {
          error = "too many textures";
          return false;
        }
        v->unit = units++;
      }
      effect.vars.push_back(std::move(v));
    } else if (w[0] == "technique" && w.size() == 1) {
      if (!finishPass()) return false;
      effect.techniques.emplace_back();
    } else if (w[0] == "pass" && w.size() == 1) {
      if (effect.techniques.empty() || !finishPass()) {
        if (error.empty()) error = "a pass outside a technique";
        return false;
      }
      effect.techniques.back().push_back(std::make_unique<Pass>());
      pass = effect.techniques.back().back().get();
      pass->effect = &effect;
    } else if (w[0] == "input" && w.size() == 5 && pass && !haveVs) {
      SignatureElement e;
      e.semantic = std::string(w[1]);
      if (!Number(w[2], e.index) || !Number(w[3], e.components) || e.components < 1 ||
          e.components > 4 || pass->signature.size() == 8) {
        error = "bad input line";
        return false;
      }
      pass->signature.push_back(e);
      pass->attributes.emplace_back(w[4]);
    } else if ((w[0] == "vertex" || w[0] == "fragment") && w.size() == 2 && pass) {
      uint32_t n = 0;
      std::string_view source;
      if (!Number(w[1], n) || !in.Block(n, source)) {
        error = "bad source block";
        return false;
      }
      if (w[0] == "vertex") {
        vs = source;
        haveVs = true;
      } else {
        fs = source;
        haveFs = true;
      }
    } else {
      error = "unknown line: " + std::string(line.substr(0, 40));
      return false;
    }
  }
}

}  // namespace

Effect* MakeEffect(Device::Impl* device, const void* bytes, size_t size, std::string& error) {
  if (!bytes) return nullptr;
  auto effect = Attach(new GlEffect(device));
  Reader in(bytes, size);
  if (!Parse(*effect, in, error)) return nullptr;
  return effect.Detach();
}

}  // namespace quarlo::platform::gpu
