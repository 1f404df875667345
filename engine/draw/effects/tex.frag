#version 330 core
// The texel tinted by the colour; the opacity fades the texel's own alpha.
uniform sampler2D sprite;
uniform vec4 colour;
in vec2 uv;
out vec4 fragColour;

void main() { fragColour = texture(sprite, uv) * colour; }
