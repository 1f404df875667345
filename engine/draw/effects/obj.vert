#version 330 core
uniform mat4 world;
uniform mat4 normalMatrix;
uniform mat4 viewProj;
in vec4 position;
in vec2 texcoord;
in vec4 normal;
out vec3 worldPos;
out vec3 worldNormal;
out vec2 uv;

void main() {
  vec4 p = world * vec4(position.xyz, 1.0);
  worldPos = p.xyz;
  worldNormal = (normalMatrix * vec4(normal.xyz, 0.0)).xyz;
  uv = texcoord;
  gl_Position = viewProj * p;
}
