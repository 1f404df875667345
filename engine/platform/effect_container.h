// The effect container, read apart from any device: variables in index order, then
// techniques of passes, each pass a GLSL 330 program with its input signature. The
// container is text lines with the sources embedded by length:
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
// (y up, depth 0 to 1); the device's program turns that into its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarlo::platform {

// Texture units an effect may take, and the input elements of one pass.
inline constexpr size_t kEffectTextures = 16;
inline constexpr size_t kEffectInputs = 8;
// Vectors one "vectors" variable may hold.
inline constexpr uint32_t kEffectVectors = 16;

struct EffectVariableDesc {
  enum Kind { Vector, Vectors, Matrix, Texture } kind = Vector;
  std::string name;
  uint32_t count = 1;  // vectors of a Vectors variable
  bool linear = false;  // a texture's filter: linear, else point
  bool wrap = false;    // a texture's address: wrap, else clamp
};

struct EffectInputDesc {
  std::string semantic;
  uint32_t index = 0;
  uint32_t components = 0;  // 1 to 4
  std::string attribute;    // the vertex stage's input it feeds
};

struct EffectPassDesc {
  std::vector<EffectInputDesc> inputs;
  // Views into the container's bytes: they live as long as those do.
  std::string_view vertex, fragment;
};

struct EffectDesc {
  std::vector<EffectVariableDesc> variables;
  std::vector<std::vector<EffectPassDesc>> techniques;
};

// Reads a whole container; false, with the reason in `error`, when it is not one. What it
// reads before the fault is left in `out`.
bool ReadEffectContainer(const void* bytes, size_t size, EffectDesc& out, std::string& error);

}  // namespace quarlo::platform
