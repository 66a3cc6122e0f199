// PNG pictures through the Windows Imaging Component: decoding embedded bytes into GDI+ pictures
// and writing a picture as a PNG file. WIC's factory is made without COM registration
// (WICCreateImagingFactory_Proxy), so the host's thread needs no COM set-up from us.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "framework/graphics/win/WinDrawing.h"

// nullptr when the bytes are not a picture WIC can read.
std::shared_ptr<_cairo_surface> DecodePngWic(std::span<const unsigned char> bytes);
// Writes the picture as an 8-bit RGBA PNG; false when that fails.
bool WritePngWic(_cairo_surface& picture, const std::string& path);
