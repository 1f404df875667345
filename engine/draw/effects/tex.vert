#version 330 core
// As a rectangle, and corner (u, v) samples (u s.x + s.y, v s.z + s.w) of the texture.
uniform vec4 placement;
uniform vec4 source;
uniform vec4 colour;
in vec4 position;
in vec2 texcoord;
out vec2 uv;
flat out vec4 tint;  // the colour, handed on whole (see tex.frag)

void main() {
  gl_Position = vec4(position.x * placement.x + placement.y,
                     -(position.y * placement.z + placement.w), 0.0, 1.0);
  tint = colour;
  uv = vec2(texcoord.x * source.x + source.y, texcoord.y * source.z + source.w);
}
