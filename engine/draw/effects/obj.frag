#version 330 core
// How a mesh is lit, all in world space with the normal renormalised:
//   light = mix(ambColor2, ambColor1, n.y * 0.5 + 0.5)      ambient: 1 from above, 2 from below
//         + dirLightColor * max(n . dirLightDir, 0)           diffuse of the directional light
//         + dirLightColor * 0.25 * max(n . h, 0)^16           a modest highlight, h halfway
//                                                             between the light and the eye
//         + sum of colour_i * max(n . l_i, 0) * (1 - d_i / w_i)  each point light, fading to
//                                                             nothing at its reach w (w <= 0: off)
//   colour = texture1 * texture2 * light, alpha texture1.a * texture2.a
// A texture variable without a view samples white: a mesh without textures shows its light.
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
  vec3 halfway = eyeLen > 0.0 ? dirLightDir.xyz + toEye / eyeLen : vec3(0.0);
  float halfLen = length(halfway);
  if (halfLen > 0.0 && facing > 0.0) {
    light += dirLightColor.rgb * 0.25 * pow(max(dot(n, halfway / halfLen), 0.0), 16.0);
  }
  for (int i = 0; i < 4; ++i) {
    float reach = pointLightColor[i].w;
    if (reach <= 0.0) continue;
    vec3 d = pointLightPos[i].xyz - worldPos;
    float dist = length(d);
    float fade = clamp(1.0 - dist / reach, 0.0, 1.0);
    float lit = dist > 0.0 ? max(dot(n, d / dist), 0.0) : 1.0;
    light += pointLightColor[i].rgb * fade * lit;
  }
  vec4 surfaceColour = texture(surface, uv) * texture(surface2, uv);
  fragColour = vec4(surfaceColour.rgb * light, surfaceColour.a);
}
