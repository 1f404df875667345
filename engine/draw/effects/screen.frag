#version 330 core
// The frame as drawn; this pass leaves the filter colour unused.
uniform sampler2D frame;
in vec2 uv;
out vec4 fragColour;

void main() { fragColour = texture(frame, uv); }
