// What the desktop asks of the scale: the Xft.dpi entry of the X server's resource database (the
// RESOURCE_MANAGER text that desktop settings write) divided by 96, and GTK's GDK_SCALE. No entry,
// an unreadable one, or 96 DPI gives 1. Pure text parsing: any thread.
#pragma once

#include <string_view>

float ScreenScaleFromResources(std::string_view resources);

// The whole-number scale GTK 3 gives its windows from GDK_SCALE (GNOME-style scaling), from the
// variable's text (nullptr when unset): 1 when unset, not a whole number or below 1.
int GdkScaleFromText(const char* text);
