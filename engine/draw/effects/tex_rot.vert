#version 330 core
// As tex.vert, turned by rotation.x radians about the centre rotation.yz * kHalfSpace
// logical units from the rectangle's top-left corner. The turn is made in logical units,
// where x runs right and y down, so a positive angle turns clockwise on screen and the
// sprite keeps its proportions.
in vec2 position;
in vec2 texcoord;
// The quad's own values, the same at each of its vertices:
in vec4 placement;
in vec4 source;
in vec4 colour;
in vec4 rotation;
out vec2 uv;
flat out vec4 tint;

void main() {
  vec2 corner = vec2(position.x * placement.x, position.y * placement.z) * kHalfSpace;
  vec2 centre = rotation.yz * kHalfSpace;
  vec2 d = corner - centre;
  float c = cos(rotation.x), s = sin(rotation.x);
  vec2 turned = centre + vec2(d.x * c - d.y * s, d.x * s + d.y * c);
  vec2 topLeft = vec2(placement.y, placement.w);
  gl_Position = vec4(turned.x / kHalfSpace.x + topLeft.x, -(turned.y / kHalfSpace.y + topLeft.y),
                     0.0, 1.0);
  tint = colour;
  uv = vec2(texcoord.x * source.x + source.y, texcoord.y * source.z + source.w);
}
