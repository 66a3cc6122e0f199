/*
 * Creates the pictures and privately loaded fonts that the painter draws with, each returned fully
 * built or as nullptr. Both makers start GDI+ first, since none of its objects can be created
 * before that.
 */
#include "framework/graphics/win/WinDrawing.h"

bool StartGdiplus() {
  // Kept for the life of the process: shutting GDI+ down while a host may still hold pictures of
  // ours (or from DllMain) is not allowed.
  static const bool started = [] {
    // The static's initializer runs once, so a failed start is remembered too and never retried.
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  return started;
}

std::shared_ptr<PaintPicture> MakePicture(int width, int height, bool opaque) {
  if (!StartGdiplus() || width < 1 || height < 1) return nullptr;
  auto picture = std::make_shared<PaintPicture>();
  picture->bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppPARGB);
  // GDI+ constructors report failure through a status instead of throwing.
  if (picture->bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
  picture->width = width;
  picture->height = height;
  picture->opaque = opaque;
  // Fills with black at alpha 255, so that areas never drawn on are not left transparent.
  if (opaque) {
    Gdiplus::Graphics g(picture->bitmap.get());
    g.Clear(Gdiplus::Color(255, 0, 0, 0));
  }
  return picture;
}

int PictureWidth(const PaintPicture& picture) {
  return picture.width;
}

int PictureHeight(const PaintPicture& picture) {
  return picture.height;
}

std::shared_ptr<PaintFont> MakeFont(std::span<const unsigned char> bytes) {
  if (!StartGdiplus()) return nullptr;
  auto font = std::make_shared<PaintFont>();
  font->collection = std::make_unique<Gdiplus::PrivateFontCollection>();
  if (font->collection->AddMemoryFont(bytes.data(), static_cast<INT>(bytes.size())) !=
          Gdiplus::Ok ||
      font->collection->GetFamilyCount() < 1)
    return nullptr;
  font->family = std::make_unique<Gdiplus::FontFamily>();
  INT found = 0;
  // Only the first family is taken, even from data that holds several.
  if (font->collection->GetFamilies(1, font->family.get(), &found) != Gdiplus::Ok || found != 1)
    return nullptr;
  return font;
}
