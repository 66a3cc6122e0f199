// The search over the generated resource table (EmbeddedResourceTable.cpp in the build tree).
#include "resources/EmbeddedResources.h"

#include <algorithm>

namespace {

// Changes A to Z only, whatever the locale: 'P' becomes 'p', quotes stay.
char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because std::equal reads as many characters from b as a holds.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

}  // namespace

const EmbeddedResource* FindEmbeddedResource(std::string_view storedName, std::string_view type) {
  // The first match in table order wins; the result points at the table's own entry.
  for (const EmbeddedResource& resource : EmbeddedResources()) {
    if (EqualIgnoringCase(resource.storedName, storedName) &&
        EqualIgnoringCase(resource.type, type))
      return &resource;
  }
  return nullptr;
}
