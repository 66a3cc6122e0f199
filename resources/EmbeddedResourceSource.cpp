/*
 * Puts the free lookup function behind the IResourceSource interface, through one stateless object
 * built on first call and shared afterwards.
 */
#include "resources/EmbeddedResources.h"

namespace {

class EmbeddedSource final : public IResourceSource {
 public:
  const EmbeddedResource* Find(std::string_view storedName, std::string_view type) const override {
    return FindEmbeddedResource(storedName, type);
  }
};

}  // namespace

const IResourceSource& EmbeddedResourceSource() {
  static const EmbeddedSource source;
  return source;
}
