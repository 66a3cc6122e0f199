// IResourceSource: where a graphics context finds the pictures and fonts it loads. The binary
// hands one to each IGraphics (resources/ makes the product's: compiled-in byte arrays on Linux,
// the module's own resources on Windows), so the drawing layer names no product data.
//
// Entries carry their stored name (the upper-case file name wrapped in double-quote characters,
// e.g. "\"BG@2X.PNG\""), their type in upper case ("PNG", "TTF") and their bytes. A source is
// constant once made: any thread may search it.
#pragma once

#include <span>
#include <string_view>

struct EmbeddedResource {
  std::string_view storedName;  // e.g. "\"KNOB@2X.PNG\"", quotes included
  std::string_view type;        // e.g. "PNG"
  std::span<const unsigned char> bytes;
};

class IResourceSource {
 public:
  virtual ~IResourceSource() = default;
  // The resource whose stored name (quotes included) and type match, compared without regard to
  // ASCII case; nullptr when there is none. Valid as long as the source.
  virtual const EmbeddedResource* Find(std::string_view storedName,
                                       std::string_view type) const = 0;
};

// A source that holds nothing: what a graphics context searches until it is given one.
const IResourceSource& NoResources();
