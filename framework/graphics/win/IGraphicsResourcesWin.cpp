// IGraphics on Windows: the pictures and the font come from the resources of the module the
// editor factory named (IGraphics::SetResourceModule; by default the module recorded at load),
// searched by the same names and scales as everywhere (ResourceLookup.h). Pictures are decoded
// by WIC; the font is loaded privately into a GDI+ font collection, seen by no other program.
#include <algorithm>
#include <string>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ResourceLookup.h"
#include "framework/win/WinModule.h"
#include "resources/win/EmbeddedResourcesWin.h"

namespace {

std::string Quoted(std::string_view name) {
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted += '"';
  quoted += name;
  quoted += '"';
  return quoted;
}

void* ModuleOf(const IGraphics& graphics) {
  return graphics.GetResourceModule() ? graphics.GetResourceModule() : GetWinModuleHandle();
}

}  // namespace

bool IGraphics::LoadFont(const char* fontID, const char* fileName) {
  if (mFonts.count(fontID)) return true;
  const EmbeddedResource* resource =
      FindModuleResource(ModuleOf(*this), Quoted(fileName), ResourceType(fileName));
  if (!resource) return false;
  std::shared_ptr<PaintFont> font = MakeFont(resource->bytes);
  if (!font) return false;
  mFonts.emplace(fontID, std::move(font));
  return true;
}

IBitmap IGraphics::LoadBitmap(const char* fileName, int nFrames, bool framesAreHorizontal,
                              int targetScale) {
  if (targetScale == 0) targetScale = static_cast<int>(mScreenScale);
  const std::string type = ResourceType(fileName);
  for (const int scale : ResourceScaleSearchOrder(std::max(targetScale, 1))) {
    const EmbeddedResource* resource =
        FindModuleResource(ModuleOf(*this), Quoted(ScaledResourceName(fileName, scale)), type);
    if (resource) return CachedBitmap(*resource, scale, nFrames, framesAreHorizontal, fileName);
  }
  return {};
}
