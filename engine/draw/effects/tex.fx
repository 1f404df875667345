# Textured quads, drawn many to a draw: each vertex carries its quad's placement, source
# and colour (and, for pass 1, its turn). Pass 0 as placed, pass 1 turned about a centre.
variable texture sprite linear clamp
technique
pass
input POSITION 0 2 position
input TEXCOORD 0 2 texcoord
input TEXCOORD 1 4 placement
input TEXCOORD 2 4 source
input COLOR 0 4 colour
vertex tex.vert
fragment tex.frag
pass
input POSITION 0 2 position
input TEXCOORD 0 2 texcoord
input TEXCOORD 1 4 placement
input TEXCOORD 2 4 source
input COLOR 0 4 colour
input TEXCOORD 3 4 rotation
vertex tex_rot.vert
fragment tex.frag
