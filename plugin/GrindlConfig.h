// The configuration record Grindl hands to the framework.
#pragma once

#include "framework/IPlugConfig.h"
#include "plugin/GrindlParams.h"

inline constexpr int kEditorWidth = 409;
inline constexpr int kEditorHeight = 431;
inline constexpr int kEditorFps = 60;
inline constexpr float kEditorDrawScale = 1.1f;
// Mono to mono and stereo to stereo.
inline constexpr char kGrindlChannelIO[] = "1-1 2-2";

constexpr Config MakeGrindlConfig() {
  Config c;
  c.nParams = kNumParams;
  c.nPresets = 1;
  c.channelIOStr = kGrindlChannelIO;
  c.pluginName = "Grindl";
  c.productName = "Grindl";
  c.mfrName = "Quarnel";
  c.vendorVersion = 0x00020200;  // 2.2.0
  c.uniqueID = FourCharCode("GRN1");
  c.mfrID = FourCharCode("Qrnl");
  c.latency = 0;
  c.plugDoesMidiIn = false;
  c.plugDoesMidiOut = false;
  c.plugDoesMpe = false;
  c.plugDoesChunks = false;
  c.plugType = 0;
  c.plugHasUI = true;
  c.plugWidth = kEditorWidth;
  c.plugHeight = kEditorHeight;
  c.plugMinWidth = kEditorWidth / 2;
  c.plugMaxWidth = kEditorWidth * 2;
  c.plugMinHeight = kEditorHeight / 2;
  c.plugMaxHeight = kEditorHeight * 2;
  c.plugHostResize = false;
  c.bundleID = "";
  return c;
}
