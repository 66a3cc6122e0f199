#include "framework/graphics/win/WinDrawing.h"

bool StartGdiplus() {
  // Kept for the life of the process: shutting GDI+ down while a host may still hold pictures of
  // ours (or from DllMain) is not allowed.
  static const bool started = [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  return started;
}

std::shared_ptr<_cairo_surface> MakePicture(int width, int height) {
  if (!StartGdiplus() || width < 1 || height < 1) return nullptr;
  auto picture = std::make_shared<_cairo_surface>();
  picture->bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppPARGB);
  if (picture->bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
  picture->width = width;
  picture->height = height;
  return picture;
}
