// EmbeddedResources: the pictures and the font that are compiled into the binaries.
//
// Each entry carries its stored name (the upper-case file name wrapped in double-quote
// characters, e.g. "\"BG@2X.PNG\""), its type in upper case ("PNG", "TTF") and the file's bytes.
// The table is constant data built at compile time; nothing here touches the disk, allocates or
// locks, so it may be read from any thread.
#pragma once

#include <span>
#include <string_view>

struct EmbeddedResource {
  std::string_view storedName;  // e.g. "\"KNOB@2X.PNG\"", quotes included
  std::string_view type;        // e.g. "PNG"
  std::span<const unsigned char> bytes;
};

// Every embedded resource, in a fixed order.
std::span<const EmbeddedResource> EmbeddedResources();

// The resource whose stored name and type match, compared without regard to ASCII case;
// nullptr when there is none. The caller forms the stored name, quotes included.
const EmbeddedResource* FindEmbeddedResource(std::string_view storedName, std::string_view type);
