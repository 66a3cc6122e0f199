// The output formats of the Windows tool's render: WAV files of one of five sample types.
#pragma once

#include <string>

#include "cli/win/WavFile.h"

// The sample type for a --format name ("float", "double", "pcm16", "pcm24", "pcm32"); throws
// CommandError listing the names.
WavSampleType WavSampleTypeForName(const std::string& name);
// The names --format accepts, for help texts.
const char* WavFormatNames();
// Throws CommandError unless `path` names a .wav file (the only type written here).
void CheckWavOutputName(const std::string& path);
