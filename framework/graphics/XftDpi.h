// The screen scale an X server asks for: the Xft.dpi entry of its resource database (the
// RESOURCE_MANAGER text that desktop settings write) divided by 96. No entry, an unreadable one,
// or 96 DPI gives 1. Pure text parsing: any thread.
#pragma once

#include <string_view>

float ScreenScaleFromResources(std::string_view resources);
