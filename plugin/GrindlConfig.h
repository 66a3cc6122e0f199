// The configuration record Grindl hands to the framework.
#pragma once

#include "framework/IPlugConfig.h"
#include "plugin/GrindlParams.h"
#include "plugin/GrindlVersion.h"

inline constexpr int kEditorWidth = 409;
inline constexpr int kEditorHeight = 431;
inline constexpr int kEditorFps = 60;
inline constexpr float kEditorDrawScale = 1.1f;
// Mono to mono and stereo to stereo.
inline constexpr char kGrindlChannelIO[] = "1-1 2-2";

// Every field is filled as the plug-in's configuration record lists it, but plugDoesMpe,
// plugDoesChunks, plugType and plugHostResize are kept for that record only: nothing here reads
// them (state always travels as one chunk; the editor resizes from its corner, never the host).
constexpr Config MakeGrindlConfig() {
  Config c;
  c.nParams = kNumParams;
  c.nPresets = 1;
  c.channelIOStr = kGrindlChannelIO;
  c.pluginName = "Grindl";
  c.productName = "Grindl";
  c.mfrName = "Quarnel";
  c.vendorVersion = kGrindlVendorVersion;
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
