#version 330 core
// The colour comes from the vertex stage as a flat input, not as a uniform: a software
// rasterizer fetches a uniform again for every pixel, an input once a triangle.
flat in vec4 fill;
out vec4 fragColour;

void main() { fragColour = fill; }
