/*
 * Derives a screen scale from desktop settings text: a whole number, or the Xft.dpi entry among X
 * resources. Text that does not parse in full is passed over, so the result falls back to 1 or to
 * an earlier entry.
 */
#include "framework/graphics/XftDpi.h"

#include <charconv>
#include <cmath>

namespace {

constexpr float kBaseDpi = 96.0f;

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

int GdkScaleFromText(const char* text) {
  if (!text) return 1;
  const std::string_view value = Trim(text);
  int scale = 0;
  const auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
  // The whole text must be the number: "2" gives 2, while "1.5" stops at the point and gives 1, as
  // "0" does.
  return error == std::errc{} && ptr == value.data() + value.size() && scale >= 1 ? scale : 1;
}

float ScreenScaleFromResources(std::string_view resources) {
  float scale = 1.0f;
  // One "name:\tvalue" entry per line; the last Xft.dpi wins, as in the resource database.
  while (!resources.empty()) {
    const size_t end = resources.find('\n');
    const std::string_view line = resources.substr(0, end);
    resources.remove_prefix(end == std::string_view::npos ? resources.size() : end + 1);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != "Xft.dpi") continue;
    const std::string_view value = Trim(line.substr(colon + 1));
    float dpi = 0.0f;
    const auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), dpi);
    // from_chars also accepts "inf" and "nan", hence the isfinite test. A value of 144 gives 1.5.
    if (error == std::errc{} && ptr == value.data() + value.size() && std::isfinite(dpi) &&
        dpi > 0.0f)
      scale = dpi / kBaseDpi;
  }
  return scale;
}
