// Keeping shared libraries mapped for the rest of the process. A plug-in module may be unloaded
// and loaded again by its host; the drawing libraries keep process-wide state that must outlive
// that: pixman allocates its tables when it is loaded and never frees them, and cairo's font
// caches may call back into our module (to release a FreeType face) long after an editor closed.
#pragma once

// Marks the already loaded library `soname` never to be unloaded; false when it is not loaded.
bool KeepLibraryLoaded(const char* soname);
// The same for the library or program that contains `address`.
bool KeepLibraryLoadedAt(const void* address);
