#version 330 core
// As a rectangle, and corner (u, v) samples (u s.x + s.y, v s.z + s.w) of the texture.
in vec2 position;
in vec2 texcoord;
// The quad's own values, the same at each of its vertices:
in vec4 placement;
in vec4 source;
in vec4 colour;
out vec2 uv;
flat out vec4 tint;

void main() {
  gl_Position = vec4(position.x * placement.x + placement.y,
                     -(position.y * placement.z + placement.w), 0.0, 1.0);
  tint = colour;
  uv = vec2(texcoord.x * source.x + source.y, texcoord.y * source.z + source.w);
}
