/*
 * Cuts a channel I/O string at spaces into configurations, each at its first dash into inputs and
 * outputs, and each side at dots, so "1.2-2" gives input buses {1, 2} and output bus {2}. Parsing
 * is all or nothing: one malformed item discards the configurations already read. Channel totals
 * are summed afresh on each call.
 */
#include "framework/ChannelIO.h"

#include <charconv>
#include <numeric>

namespace {

bool ParseBuses(std::string_view text, std::vector<int>& buses) {
  while (!text.empty()) {
    const size_t dot = text.find('.');
    const std::string_view bus = text.substr(0, dot);
    int channels = 0;
    const auto [end, error] = std::from_chars(bus.data(), bus.data() + bus.size(), channels);
    // The number must fill the whole piece: "2x", an empty piece and "-1" fail, while 0 is
    // accepted.
    if (error != std::errc{} || end != bus.data() + bus.size() || channels < 0) return false;
    buses.push_back(channels);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return !buses.empty();
}

}  // namespace

int IOConfig::NInputChannels() const {
  return std::accumulate(inputBuses.begin(), inputBuses.end(), 0);
}

int IOConfig::NOutputChannels() const {
  return std::accumulate(outputBuses.begin(), outputBuses.end(), 0);
}

std::vector<IOConfig> ParseChannelIO(std::string_view text) {
  std::vector<IOConfig> configs;
  while (!text.empty()) {
    const size_t space = text.find(' ');
    const std::string_view item = text.substr(0, space);
    // Repeated spaces leave empty items, which are skipped.
    if (!item.empty()) {
      const size_t dash = item.find('-');
      IOConfig config;
      if (dash == std::string_view::npos || !ParseBuses(item.substr(0, dash), config.inputBuses) ||
          !ParseBuses(item.substr(dash + 1), config.outputBuses))
        return {};
      configs.push_back(std::move(config));
    }
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return configs;
}
