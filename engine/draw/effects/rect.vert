#version 330 core
// placement = (w/W, x/W - 1, h/H, y/H - 1), (W, H) being kHalfSpace: corner (u, v) of the
// unit quad lands on the logical point (x + u w, y + v h), the screen's y running downward.
uniform vec4 placement;
uniform vec4 colour;
in vec4 position;
flat out vec4 fill;  // the colour, handed on whole (see colour.frag)

void main() {
  fill = colour;
  gl_Position = vec4(position.x * placement.x + placement.y,
                     -(position.y * placement.z + placement.w), 0.0, 1.0);
}
