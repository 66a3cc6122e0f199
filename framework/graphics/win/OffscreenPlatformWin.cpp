// The offscreen target's drawing on Windows: a GDI+ picture, written out through WIC.
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/OffscreenPlatform.h"
#include "framework/graphics/win/WicImages.h"
#include "framework/graphics/win/WinDrawing.h"

std::shared_ptr<cairo_surface_t> RenderEditorImage(IGraphics& graphics) {
  std::shared_ptr<_cairo_surface> image =
      MakePicture(graphics.DeviceWidth(), graphics.DeviceHeight());
  if (!image) return nullptr;
  Gdiplus::Graphics g(image->bitmap.get());
  _cairo context{&g};
  graphics.Draw(&context);
  return image;
}

bool WriteImagePng(cairo_surface_t* image, const std::string& path) {
  return image && WritePngWic(*image, path);
}
