// IGraphics on Windows: the pictures and the font come from the graphics context's resource
// source, searched by the same names and scales as everywhere (ResourceLookup.h). Pictures are
// decoded by WIC; the font is loaded privately into a GDI+ font collection, seen by no other
// program.
#include <algorithm>
#include <string>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ResourceLookup.h"
#include "framework/graphics/win/WicImages.h"
#include "framework/graphics/win/WinDrawing.h"

bool IGraphics::LoadFont(const char* fontID, const char* fileName) {
  if (mFonts.count(fontID)) return true;
  const EmbeddedResource* resource = LocateResource(*mResources, fileName);
  if (!resource || !StartGdiplus()) return false;
  auto face = std::make_shared<_cairo_font_face>();
  face->collection = std::make_unique<Gdiplus::PrivateFontCollection>();
  if (face->collection->AddMemoryFont(resource->bytes.data(),
                                      static_cast<INT>(resource->bytes.size())) != Gdiplus::Ok ||
      face->collection->GetFamilyCount() < 1)
    return false;
  face->family = std::make_unique<Gdiplus::FontFamily>();
  INT found = 0;
  if (face->collection->GetFamilies(1, face->family.get(), &found) != Gdiplus::Ok || found != 1)
    return false;
  mFonts.emplace(fontID, std::move(face));
  return true;
}

IBitmap IGraphics::LoadBitmap(const char* fileName, int nFrames, bool framesAreHorizontal,
                              int targetScale) {
  if (targetScale == 0) targetScale = static_cast<int>(mScreenScale);
  const std::optional<LocatedResource> located =
      LocateScaledResource(*mResources, fileName, std::max(targetScale, 1));
  if (!located) return {};

  // Keyed by the stored name, so names differing only in case share one decoded picture.
  const auto key = std::make_pair(std::string(located->resource->storedName), located->scale);
  auto cached = mBitmapCache.find(key);
  if (cached == mBitmapCache.end()) {
    std::shared_ptr<_cairo_surface> picture = DecodePngWic(located->resource->bytes);
    if (!picture) return {};
    cached = mBitmapCache.emplace(key, std::move(picture)).first;
  }
  return IBitmap(cached->second, nFrames, framesAreHorizontal, located->scale, fileName);
}
