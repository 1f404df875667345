#version 330 core
// Ambient light between ambColor2 (facing down) and ambColor1 (facing up), the
// directional light on the side it shines on, a little specular toward the eye, and each
// point light fading out over its range w (w = 0: off). The second texture adds its
// colour by its alpha, so an unset one adds nothing.
uniform vec4 eyePos;
uniform vec4 ambColor1;
uniform vec4 ambColor2;
uniform vec4 dirLightDir;
uniform vec4 dirLightColor;
uniform vec4 pointLightPos[4];
uniform vec4 pointLightColor[4];
uniform sampler2D surface;
uniform sampler2D surface2;
in vec3 worldPos;
in vec3 worldNormal;
in vec2 uv;
out vec4 fragColour;

void main() {
  float len = length(worldNormal);
  vec3 n = len > 0.0 ? worldNormal / len : vec3(0.0, 1.0, 0.0);
  vec3 light = mix(ambColor2.rgb, ambColor1.rgb, n.y * 0.5 + 0.5);
  float facing = max(dot(n, dirLightDir.xyz), 0.0);
  light += dirLightColor.rgb * facing;
  vec3 toEye = eyePos.xyz - worldPos;
  float eyeLen = length(toEye);
  if (eyeLen > 0.0 && facing > 0.0) {
    vec3 h = normalize(dirLightDir.xyz + toEye / eyeLen);
    light += dirLightColor.rgb * 0.25 * pow(max(dot(n, h), 0.0), 16.0);
  }
  for (int i = 0; i < 4; ++i) {
    float range = pointLightColor[i].w;
    if (range <= 0.0) continue;
    vec3 d = pointLightPos[i].xyz - worldPos;
    float dist = length(d);
    float fade = clamp(1.0 - dist / range, 0.0, 1.0);
    float lit = dist > 0.0 ? max(dot(n, d / dist), 0.0) : 1.0;
    light += pointLightColor[i].rgb * fade * lit;
  }
  vec4 base = texture(surface, uv);
  vec4 extra = texture(surface2, uv);
  fragColour = vec4(base.rgb * light + extra.rgb * extra.a, base.a);
}
