/*
 * Builds the stored form of a name, in quotes, with a scale suffix and an upper-case type, and
 * asks the source for it. LocateScaledResource walks the search order and stops at the first hit,
 * while LocateResource tries the plain name once. No state is kept between calls.
 */
#include "framework/graphics/ResourceLookup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

constexpr int kHighestImageScale = 3;

// Stored names carry double-quote characters around the file name.
// Built by appending: GCC 12 reports a false -Wrestrict overlap for `"\"" + std::string(...)`.
std::string Quoted(std::string_view name) {
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted += '"';
  quoted += name;
  quoted += '"';
  return quoted;
}

}  // namespace

std::string ScaledResourceName(std::string_view fileName, int scale) {
  if (scale == 1) return std::string(fileName);
  const size_t dot = fileName.rfind('.');
  // Without a dot, rfind gives npos and substr takes the whole name, so "BG" at 2 becomes "BG@2x".
  const std::string base(fileName.substr(0, dot));
  const std::string ext(dot == std::string_view::npos ? std::string_view{} : fileName.substr(dot));
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%s@%dx%s", base.c_str(), scale, ext.c_str());
  return buffer;
}

std::string ResourceType(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return "";
  std::string type(fileName.substr(dot + 1));
  // toupper is undefined for negative values, which a signed char holds for bytes above 127.
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return type;
}

std::vector<int> ResourceScaleSearchOrder(int targetScale) {
  const int target = std::max(targetScale, 1);
  std::vector<int> order{target};
  // A target of 2 gives 2, 3, 1; 0 is raised to 1 and gives 1, 3, 2; 5 gives 5, 3, 2, 1.
  for (int s = kHighestImageScale; s >= 1; --s)
    if (s != target) order.push_back(s);
  return order;
}

std::optional<LocatedResource> LocateScaledResource(const IResourceSource& source,
                                                    std::string_view fileName, int targetScale) {
  const std::string type = ResourceType(fileName);
  for (int scale : ResourceScaleSearchOrder(targetScale))
    if (const EmbeddedResource* found =
            source.Find(Quoted(ScaledResourceName(fileName, scale)), type))
      return LocatedResource{found, scale};
  return std::nullopt;
}

const EmbeddedResource* LocateResource(const IResourceSource& source, std::string_view fileName) {
  return source.Find(Quoted(fileName), ResourceType(fileName));
}

const IResourceSource& NoResources() {
  class Empty final : public IResourceSource {
   public:
    const EmbeddedResource* Find(std::string_view, std::string_view) const override {
      return nullptr;
    }
  };
  // Static, so the reference stays valid after the return.
  static const Empty empty;
  return empty;
}
