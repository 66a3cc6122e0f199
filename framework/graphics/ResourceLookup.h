// Finds the pictures and fonts in a resource source by the plain file names the layout asks for.
//
// A picture wanted at scale s is stored as "name@<s>x.ext" (scale 1: the plain name); names
// compare without regard to case and the type is the extension in upper case. Only
// double-resolution pictures exist, so the search goes from the wanted scale to 3 and then down,
// and the picture found says which scale its pixels are for. Pure look-ups over constant data:
// any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/graphics/IResourceSource.h"

// "BG.png" at 2 -> "BG@2x.png"; at 1 -> "BG.png".
std::string ScaledResourceName(std::string_view fileName, int scale);
// "BG.png" -> "PNG"; "" when the name has no extension.
std::string ResourceType(std::string_view fileName);
// The scales tried for a picture wanted at `targetScale` (whole number, at least 1): the target
// first, then 3 and each scale below it, skipping the target.
std::vector<int> ResourceScaleSearchOrder(int targetScale);

struct LocatedResource {
  const EmbeddedResource* resource;
  int scale;  // the scale the picture's pixels are drawn for
};

// The picture for `fileName` at the first scale of the search order that exists.
std::optional<LocatedResource> LocateScaledResource(const IResourceSource& source,
                                                    std::string_view fileName, int targetScale);
// A resource by its plain name (fonts): nullptr when there is none.
const EmbeddedResource* LocateResource(const IResourceSource& source, std::string_view fileName);
