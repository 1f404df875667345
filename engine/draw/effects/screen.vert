#version 330 core
uniform vec4 filterColour;
in vec4 position;
in vec2 texcoord;
out vec2 uv;
flat out vec4 towards;  // the filter colour, handed on whole (see colour.frag)

void main() {
  gl_Position = position;
  uv = texcoord;
  towards = filterColour;
}
