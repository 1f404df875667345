#version 330 core
// As a rectangle, and corner (u, v) samples (u s.x + s.y, v s.z + s.w) of the texture.
uniform vec4 placement;
uniform vec4 source;
in vec4 position;
in vec2 texcoord;
out vec2 uv;

void main() {
  gl_Position = vec4(position.x * placement.x + placement.y,
                     -(position.y * placement.z + placement.w), 0.0, 1.0);
  uv = vec2(texcoord.x * source.x + source.y, texcoord.y * source.z + source.w);
}
