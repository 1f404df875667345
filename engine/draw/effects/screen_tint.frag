#version 330 core
// The frame mixed toward the filter colour by the filter's alpha.
uniform sampler2D frame;
uniform vec4 filterColour;
in vec2 uv;
out vec4 fragColour;

void main() {
  vec3 shown = texture(frame, uv).rgb;
  fragColour = vec4(mix(shown, filterColour.rgb, filterColour.a), 1.0);
}
