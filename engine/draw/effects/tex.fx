# Textured quads: pass 0 as placed, pass 1 turned about a centre.
variable vector placement
variable vector colour
variable vector source
variable vector rotation
variable texture sprite linear clamp
technique
pass
input POSITION 0 4 position
input TEXCOORD 0 2 texcoord
vertex tex.vert
fragment tex.frag
pass
input POSITION 0 4 position
input TEXCOORD 0 2 texcoord
vertex tex_rot.vert
fragment tex.frag
