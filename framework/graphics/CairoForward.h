// Names of cairo's types for headers that only pass pointers around, so that code which never
// draws (the framework's editor delegate, the plug-in) compiles without cairo's headers.
#pragma once

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_font_face cairo_font_face_t;
