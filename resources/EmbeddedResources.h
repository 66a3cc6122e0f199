// EmbeddedResources: the pictures and the font that are compiled into the binaries (see
// framework/graphics/IResourceSource.h for the entries). On Linux they are byte arrays made at
// build time (linux/); on Windows resources of the binary that links this library, found through
// the system's lookup (win/). Constant data: nothing here touches the disk or allocates after
// first use, so it may be read from any thread.
#pragma once

#include <span>
#include <string_view>

#include "framework/graphics/IResourceSource.h"

// Every embedded resource, in a fixed order.
std::span<const EmbeddedResource> EmbeddedResources();

// The resource whose stored name and type match, compared without regard to ASCII case;
// nullptr when there is none. The caller forms the stored name, quotes included.
const EmbeddedResource* FindEmbeddedResource(std::string_view storedName, std::string_view type);

// The embedded resources as the source a binary hands its graphics contexts.
const IResourceSource& EmbeddedResourceSource();
