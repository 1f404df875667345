// Stands before the real header for every module but the sound module.
#error "Ogg Vorbis decoding is the sound module's own (engine/sound/ogg_pages.cpp)"
