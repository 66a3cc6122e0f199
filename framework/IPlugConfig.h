// The configuration record a plug-in hands to its base class, and the host's instance record.
#pragma once

#include <cstdint>

// Builds a four-character code, first character in the most significant byte.
constexpr uint32_t FourCharCode(const char (&code)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

// Fields in the order the plug-in fills them.
struct Config {
  int nParams = 0;
  int nPresets = 0;
  const char* channelIOStr = "";
  const char* pluginName = "";
  const char* productName = "";
  const char* mfrName = "";
  uint32_t vendorVersion = 0;  // major << 16 | minor << 8 | patch
  uint32_t uniqueID = 0;
  uint32_t mfrID = 0;
  int latency = 0;
  bool plugDoesMidiIn = false;
  bool plugDoesMidiOut = false;
  bool plugDoesMpe = false;
  bool plugDoesChunks = false;
  int plugType = 0;  // 0 effect, 1 instrument
  bool plugHasUI = false;
  int plugWidth = 0;
  int plugHeight = 0;
  int plugMinWidth = 0;
  int plugMaxWidth = 0;
  int plugMinHeight = 0;
  int plugMaxHeight = 0;
  bool plugHostResize = false;
  const char* bundleID = "";
};

// What the host passes when it asks for an instance; nothing in it is read by the plug-in.
struct InstanceInfo {};
