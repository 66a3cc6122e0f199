// IGraphics: loading the pictures and fonts of its resource source.
#include <algorithm>
#include <cmath>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ResourceDecoding.h"
#include "framework/graphics/ResourceLookup.h"

bool IGraphics::LoadFont(const char* fontID, const char* fileName) {
  if (mFonts.count(fontID)) return true;
  const EmbeddedResource* resource = LocateResource(*mResources, fileName);
  if (!resource) return false;
  std::shared_ptr<cairo_font_face_t> face = MakeFontFace(resource->bytes);
  if (!face) return false;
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
    std::shared_ptr<cairo_surface_t> surface = DecodePng(located->resource->bytes);
    if (!surface) return {};
    cached = mBitmapCache.emplace(key, std::move(surface)).first;
  }
  return IBitmap(cached->second, nFrames, framesAreHorizontal, located->scale, fileName);
}
