# Filled rectangles: the unit quad placed on the logical screen, in one colour.
variable vector placement
variable vector colour
technique
pass
input POSITION 0 4 position
vertex rect.vert
fragment colour.frag
