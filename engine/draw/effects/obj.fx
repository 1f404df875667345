# Meshes: world and normal matrices, the camera's view-projection and eye point, two
# ambient colours, one directional light, four point lights and two textures.
variable matrix world
variable matrix normalMatrix
variable matrix viewProj
variable vector eyePos
variable vector ambColor1
variable vector ambColor2
variable vector dirLightDir
variable vector dirLightColor
variable vectors pointLightPos 4
variable vectors pointLightColor 4
variable texture surface linear wrap
variable texture surface2 linear wrap
technique
pass
input POSITION 0 4 position
input TEXCOORD 0 2 texcoord
input NORMAL 0 4 normal
vertex obj.vert
fragment obj.frag
