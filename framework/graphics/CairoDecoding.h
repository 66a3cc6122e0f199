// The resource decoding (ResourceDecoding.h) as cairo objects, for Linux code that draws with
// cairo itself: PNG pictures as image surfaces, TrueType fonts as font faces through FreeType,
// whose library object is shared and guarded.
#pragma once

#include <cairo.h>

#include "framework/graphics/ResourceDecoding.h"
