// Stands before the real header for every module but the platform layer.
#error "OpenGL is the platform layer's own (engine/platform/gl/): draw through platform/gpu.h"
