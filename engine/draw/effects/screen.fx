# The finished frame onto the back buffer: pass 0 as it is, pass 1 blended toward the
# filter colour by its alpha.
variable vector filterColour
variable texture frame linear clamp
technique
pass
input POSITION 0 4 position
input TEXCOORD 0 2 texcoord
vertex screen.vert
fragment screen.frag
pass
input POSITION 0 4 position
input TEXCOORD 0 2 texcoord
vertex screen.vert
fragment screen_tint.frag
