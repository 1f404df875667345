#version 330 core
// The texel tinted by the colour; the opacity fades the texel's own alpha.
uniform sampler2D sprite;
// The colour comes from the vertex stage as a flat input: a software rasterizer reads an
// input once a triangle, but a uniform once a pixel, and that read was a fifth of a sprite.
flat in vec4 tint;
in vec2 uv;
out vec4 fragColour;

void main() { fragColour = texture(sprite, uv) * tint; }
