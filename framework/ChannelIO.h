// Channel I/O configurations parsed from text such as "1-1 2-2": configurations separated by
// spaces, inputs and outputs by '-', buses by '.', each bus given by its channel count.
#pragma once

#include <string_view>
#include <vector>

struct IOConfig {
  std::vector<int> inputBuses;   // channel count of each input bus
  std::vector<int> outputBuses;  // channel count of each output bus

  int NInputChannels() const;
  int NOutputChannels() const;
};

// Returns no configuration for text that does not parse.
std::vector<IOConfig> ParseChannelIO(std::string_view text);
