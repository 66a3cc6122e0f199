// What the drawing layer's handles are on Windows, where it draws with GDI+ (pictures decoded by
// WIC): the graphics context, a picture and a font behind the names IGraphics and IBitmap use
// (CairoForward.h), so that the platform-neutral code passes them around unchanged.
//
// Editor thread only, like the rest of the drawing layer.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// GDI+'s headers expect the COM interfaces of objidl.h.
#include <objidl.h>
#include <gdiplus.h>
// windows.h renames these to their ANSI forms; here they are IGraphics's own operations.
#undef DrawText
#undef LoadBitmap

#include <memory>

// The context a frame is drawn through (cairo_t).
struct _cairo {
  Gdiplus::Graphics* graphics;
};

// A picture in premultiplied 32-bit BGRA (cairo_surface_t).
struct _cairo_surface {
  std::unique_ptr<Gdiplus::Bitmap> bitmap;
  int width = 0;
  int height = 0;
};

// A font loaded privately from memory (cairo_font_face_t).
struct _cairo_font_face {
  std::unique_ptr<Gdiplus::PrivateFontCollection> collection;
  std::unique_ptr<Gdiplus::FontFamily> family;
};

// Starts GDI+ once for the process (never from DllMain: on the first editor's thread). False
// when it cannot start.
bool StartGdiplus();
// A new picture of the given size, cleared to transparent; nullptr when GDI+ cannot make it.
std::shared_ptr<_cairo_surface> MakePicture(int width, int height);
