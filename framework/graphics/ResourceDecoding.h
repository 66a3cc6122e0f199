// Turns a resource's bytes into what the platform draws with: a PNG into a picture, a TrueType
// font into a font face. Linux: cairo image surfaces and FreeType faces (linux/CairoDecoding.cpp);
// Windows: WIC-decoded GDI+ pictures and a private GDI+ font collection, seen by no other program
// (win/ResourceDecodingWin.cpp). The results own their memory and are released when the last
// shared_ptr goes. Editor's thread (other threads may decode too).
#pragma once

#include <memory>
#include <span>

#include "framework/graphics/CairoForward.h"

// nullptr when the bytes are not a PNG the platform can read.
std::shared_ptr<cairo_surface_t> DecodePng(std::span<const unsigned char> bytes);
// nullptr when the bytes cannot be read as a font. `bytes` must outlive the face (resources are
// constant data in the binary).
std::shared_ptr<cairo_font_face_t> MakeFontFace(std::span<const unsigned char> bytes);
