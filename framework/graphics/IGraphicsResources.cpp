// IGraphics: loading the pictures and fonts of its resource source.
#include <algorithm>
#include <cmath>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/Painter.h"
#include "framework/graphics/ResourceLookup.h"

bool IGraphics::LoadFont(const char* fontID, const char* fileName) {
  // An ID already registered succeeds without looking at the file name, so a second font under the
  // same ID is ignored.
  if (mFonts.count(fontID)) return true;
  const EmbeddedResource* resource = LocateResource(*mResources, fileName);
  if (!resource) return false;
  std::shared_ptr<PaintFont> face = MakeFont(resource->bytes);
  if (!face) return false;
  mFonts.emplace(fontID, std::move(face));
  return true;
}

IBitmap IGraphics::LoadBitmap(const char* fileName, int nFrames, bool framesAreHorizontal,
                              int targetScale) {
  // A fractional screen scale is truncated, 1.5 to 1, and the search below never starts under 1.
  if (targetScale == 0) targetScale = static_cast<int>(mScreenScale);
  const std::optional<LocatedResource> located =
      LocateScaledResource(*mResources, fileName, std::max(targetScale, 1));
  if (!located) return {};
  // The scale passed on is that of the picture found, which may differ from the one asked for.
  return CachedBitmap(*located->resource, located->scale, nFrames, framesAreHorizontal, fileName);
}
