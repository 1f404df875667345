#version 330 core
flat in vec4 fill;
out vec4 fragColour;

void main() { fragColour = fill; }
