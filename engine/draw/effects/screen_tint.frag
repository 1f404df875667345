#version 330 core
// The frame mixed toward the filter colour by the filter's alpha.
uniform sampler2D frame;
flat in vec4 towards;
in vec2 uv;
out vec4 fragColour;

void main() {
  vec3 shown = texture(frame, uv).rgb;
  fragColour = vec4(mix(shown, towards.rgb, towards.a), 1.0);
}
