// FontFaces: the Roboto faces the artwork prints with, loaded through FreeType into cairo.
// Faces live until the process ends. Text is drawn without hinting so that glyph outlines do not
// depend on the rendering size.
#pragma once

#include <cairo.h>

namespace artwork {

enum class Face { Bold, CondensedBold, CondensedRegular, Black };

// The cairo face for f; exits the program with a message when the font file cannot be loaded.
cairo_font_face_t* FontFace(Face f);

// Selects face f at size (logical pixels) with unhinted, grey-antialiased outlines.
void SelectFont(cairo_t* cr, Face f, double size);

}  // namespace artwork
