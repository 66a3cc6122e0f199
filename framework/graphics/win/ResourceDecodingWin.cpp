// Resources decoded for GDI+: pictures through WIC, fonts into a private font collection.
#include "framework/graphics/ResourceDecoding.h"

#include "framework/graphics/win/WicImages.h"
#include "framework/graphics/win/WinDrawing.h"

std::shared_ptr<cairo_surface_t> DecodePng(std::span<const unsigned char> bytes) {
  return DecodePngWic(bytes);
}

// Returns a face that owns both the private collection and the family taken from it, since the
// family is found only through that collection. Any failed step gives nullptr, never a half-filled
// face.
std::shared_ptr<cairo_font_face_t> MakeFontFace(std::span<const unsigned char> bytes) {
  if (!StartGdiplus()) return nullptr;
  auto face = std::make_shared<_cairo_font_face>();
  face->collection = std::make_unique<Gdiplus::PrivateFontCollection>();
  if (face->collection->AddMemoryFont(bytes.data(), static_cast<INT>(bytes.size())) !=
          Gdiplus::Ok ||
      face->collection->GetFamilyCount() < 1)
    return nullptr;
  face->family = std::make_unique<Gdiplus::FontFamily>();
  INT found = 0;
  // GetFamilies fills the object supplied by the caller. One is asked for, so further families in
  // the data are ignored.
  if (face->collection->GetFamilies(1, face->family.get(), &found) != Gdiplus::Ok || found != 1)
    return nullptr;
  return face;
}
