// Settings files: the plug-in's saved state in a form a person can read and edit, and that the
// tool can recognise before it reads or replaces one.
//
//   Grindl settings
//   Drive = 3
//   Model = KREVO
//   Pre-tone = 7
//   Bass = 5
//   Treble = 2.5
//   Output = 5
//   Footswitch = on
//   Oversample = 4
//   Width = 409
//   Height = 431
//   Scale = 1.1
//
// The first line is the header; every other line is `name = value` (names in any case, values in
// the parameter's own units; Model by its model name or its number, Footswitch on or off, or 1 or
// 0), a blank line or a `#` comment. Parameters are named by the words of the pedal's panel; the
// names files were written with before are read too (Gain, Tone, Out, and Bypass = 1 or 0, where
// 1 is on). A parameter left out keeps its default; Width, Height and Scale left out (or 0) mean
// that no editor state is remembered. Oversample is the clip stage's oversampling factor (1, 2,
// 4 or 8), which is not part of the plug-in's state chunk; left out, it is 1. A UTF-8 byte-order
// mark before the header is allowed. The raw 68-byte state chunk a host stores is accepted too,
// and carries no factor (1): a chunk counts as settings only when every value in it is in range
// and it is not all zero bytes (what an empty or wiped file holds, never a host's saved state).
// Values are written in their shortest exact form, a zero always as 0 (never -0).
//
// Pure functions of their input (no files, no plug-in instance), so a fuzzer can drive them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "framework/IByteChunk.h"
#include "framework/StateChunkLayout.h"
#include "plugin/GrindlParams.h"

inline constexpr char kSettingsHeader[] = "Grindl settings";
inline constexpr int kStateChunkBytes = state_chunk::ChunkBytes(kNumParams);  // 68
// Larger files are refused unread: no settings file comes near this.
inline constexpr size_t kMaxSettingsFileBytes = 64 * 1024;

struct SettingsParseResult {
  bool ok = false;
  IByteChunk chunk;    // the state chunk, 68 bytes, when ok
  int oversample = 1;  // the oversampling factor, when ok: one of Oversampler::kFactors
  std::string error;   // why not, when !ok: "line 3: ..." or a reason for the whole file
};

// Reads a settings file's contents: the text form or a raw chunk whose values are all in range.
SettingsParseResult ParseSettings(std::string_view content);
// The text form of a state chunk (values a chunk lacks are written as 0; Model by name; no Width,
// Height and Scale lines when the chunk holds no editor state) and an oversampling factor (1, 2,
// 4 or 8).
std::string FormatSettings(const IByteChunk& chunk, int oversample = 1);
// "1, 2, 4 or 8": the oversampling factors there are (Oversampler::kFactors), for messages.
std::string OversampleFactorList();
// True when `content` is something ParseSettings reads: replacing such a file loses nothing that
// was not settings.
bool IsSettingsContent(std::string_view content);
