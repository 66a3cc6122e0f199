// What the painter's pictures and fonts are on Windows, where it draws with GDI+ (pictures
// decoded and written by WIC): a GDI+ bitmap in premultiplied 32-bit BGRA and a font loaded
// privately from memory. For the Windows files that hand them to GDI+ themselves.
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

#include "framework/graphics/Painter.h"

struct PaintPicture {
  std::unique_ptr<Gdiplus::Bitmap> bitmap;
  int width = 0;
  int height = 0;
  bool opaque = false;  // written without alpha
};

struct PaintFont {
  std::unique_ptr<Gdiplus::PrivateFontCollection> collection;
  std::unique_ptr<Gdiplus::FontFamily> family;
};

// Starts GDI+ once for the process (never from DllMain: on the first editor's thread). False
// when it cannot start.
bool StartGdiplus();
