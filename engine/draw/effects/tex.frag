#version 330 core
// The texel tinted by the colour; the opacity fades the texel's own alpha.
uniform sampler2D sprite;
// The quad's colour arrives flat, exactly as the vertices carry it.
flat in vec4 tint;
in vec2 uv;
out vec4 fragColour;

void main() { fragColour = texture(sprite, uv) * tint; }
