// Stands before the real header for every module but the platform layer.
#error "SDL is the platform layer's own (engine/platform/sdl/): use the interfaces in engine/platform/"
