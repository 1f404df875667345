// Stands before the real header for every module but the sound module.
#error "Ogg pages are the sound module's own (engine/sound/ogg_pages.cpp)"
