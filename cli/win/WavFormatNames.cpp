/*
 * Looks up a --format name in one table to get its sample type, and checks that an output path
 * ends in .wav; either check throws CommandError on failure.
 */
#include "cli/win/WavFormatNames.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "cli/Commands.h"
#include "cli/TextCase.h"

namespace {

struct Named {
  const char* name;
  WavSampleType type;
};

constexpr Named kTypes[] = {
    {"float", WavSampleType::Float}, {"double", WavSampleType::Double},
    {"pcm16", WavSampleType::Pcm16}, {"pcm24", WavSampleType::Pcm24},
    {"pcm32", WavSampleType::Pcm32},
};

}  // namespace

WavSampleType WavSampleTypeForName(const std::string& name) {
  for (const Named& t : kTypes)
    if (LowerCase(name) == t.name) return t.type;
  throw CommandError("--format '" + name + "': expected one of " + WavFormatNames(), 2);
}

// Written out separately from kTypes, so a type added there must be added here too, or the error
// text omits it.
const char* WavFormatNames() {
  return "float, double, pcm16, pcm24, pcm32";
}

void CheckWavOutputName(const std::string& path) {
  // Only the last suffix counts: "a.b.WAV" passes, while "a" has an empty extension and throws.
  if (LowerCase(std::filesystem::path(path).extension().string()) != ".wav")
    throw CommandError("cannot tell the output format from '" + path +
                           "': this tool writes .wav files",
                       2);
}
