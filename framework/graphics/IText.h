// A text style: font name (as registered with IGraphics::LoadFont), size in logical pixels,
// colour and alignment. The default is the framework's default style: "Roboto-Regular" at 14,
// black, centred both ways.
#pragma once

#include <string>

#include "framework/graphics/IColor.h"

enum class EAlign { Near, Center, Far };
enum class EVAlign { Top, Middle, Bottom };

inline constexpr const char* kDefaultFontName = "Roboto-Regular";
inline constexpr float kDefaultTextSize = 14.0f;

struct IText {
  float size = kDefaultTextSize;
  IColor fgColor = COLOR_BLACK;
  std::string font = kDefaultFontName;
  EAlign align = EAlign::Center;
  EVAlign valign = EVAlign::Middle;
};
