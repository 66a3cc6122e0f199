// Turns embedded bytes into cairo objects: PNG pictures into image surfaces, TrueType fonts into
// font faces (through FreeType). The results own their memory and are released when the last
// shared_ptr goes. Called on the editor's thread; FreeType's library object is shared and
// guarded, so other threads may decode too.
#pragma once

#include <cairo.h>

#include <memory>
#include <span>

// nullptr when the bytes are not a PNG that cairo can read.
std::shared_ptr<cairo_surface_t> DecodePng(std::span<const unsigned char> bytes);
// nullptr when FreeType cannot read the bytes as a font. `bytes` must outlive the face (our
// fonts are constant data in the binary).
std::shared_ptr<cairo_font_face_t> MakeFontFace(std::span<const unsigned char> bytes);
