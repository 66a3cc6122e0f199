/*
 * Turns the feature array a host passes at instantiation into typed values. ReadLV2HostOptions
 * finds the URID map and the options array through FindLV2Feature, maps the keys and atom types it
 * understands to the host's own numbers, then walks the options once and takes the values whose
 * type, size and range fit.
 */
#include "framework/lv2/LV2Options.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <cmath>
#include <cstring>

// The array ends at a null pointer and may itself be null. A feature that is present with null
// data gives the same result as one that is missing.
const void* FindLV2Feature(const LV2_Feature* const* features, const char* uri) {
  for (const LV2_Feature* const* f = features; f && *f; ++f)
    if ((*f)->URI && std::strcmp((*f)->URI, uri) == 0) return (*f)->data;
  return nullptr;
}

namespace {

// An integer option as a block length: Int or Long, at least 1.
std::optional<int> BlockLength(const LV2_Options_Option& option, LV2_URID atomInt,
                               LV2_URID atomLong) {
  long long value = 0;
  if (option.type == atomInt && option.size == sizeof(int32_t))
    value = *static_cast<const int32_t*>(option.value);
  else if (option.type == atomLong && option.size == sizeof(int64_t))
    value = *static_cast<const int64_t*>(option.value);
  else
    return std::nullopt;
  // The upper bound, 16777216, keeps the narrowing to int below exact even for a 64-bit option.
  if (value < 1 || value > (1 << 24)) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

LV2HostOptions ReadLV2HostOptions(const LV2_Feature* const* features) {
  LV2HostOptions result;
  const auto* map = static_cast<const LV2_URID_Map*>(FindLV2Feature(features, LV2_URID__map));
  const auto* options =
      static_cast<const LV2_Options_Option*>(FindLV2Feature(features, LV2_OPTIONS__options));
  if (!map || !map->map || !options) return result;

  const auto urid = [map](const char* uri) { return map->map(map->handle, uri); };
  const LV2_URID atomInt = urid(LV2_ATOM__Int);
  const LV2_URID atomLong = urid(LV2_ATOM__Long);
  const LV2_URID atomFloat = urid(LV2_ATOM__Float);
  const LV2_URID maxBlock = urid(LV2_BUF_SIZE__maxBlockLength);
  const LV2_URID nominalBlock = urid(LV2_BUF_SIZE__nominalBlockLength);
  const LV2_URID scaleFactor = urid(LV2_UI__scaleFactor);

  // Only an entry with both key 0 and a null value ends the array; one with a key but no value is
  // skipped.
  for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
    if (!o->value) continue;
    if (o->key == maxBlock) {
      result.maxBlockLength = BlockLength(*o, atomInt, atomLong);
    } else if (o->key == nominalBlock) {
      result.nominalBlockLength = BlockLength(*o, atomInt, atomLong);
    } else if (o->key == scaleFactor && o->type == atomFloat && o->size == sizeof(float)) {
      const float scale = *static_cast<const float*>(o->value);
      // NaN and infinity are refused along with the range: 2.0 is taken, 10.0 is not.
      if (std::isfinite(scale) && scale >= 0.25f && scale <= 8.0f) result.scaleFactor = scale;
    }
  }
  return result;
}
