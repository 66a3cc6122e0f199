// The urid:map feature a test host gives a plug-in: every URI gets the next number, once.
#pragma once

#include <lv2/urid/urid.h>

#include <map>
#include <string>

class UridMap {
 public:
  // mData carries this object's address and mFeature that of mData, so a copy would still point
  // into the original; hence no copying.
  UridMap() : mData{this, &UridMap::Map}, mFeature{LV2_URID__map, &mData} {}
  UridMap(const UridMap&) = delete;
  UridMap& operator=(const UridMap&) = delete;

  const LV2_Feature* Feature() const { return &mFeature; }
  LV2_URID_Map* Data() { return &mData; }
  LV2_URID Get(const char* uri) { return Map(this, uri); }

 private:
  static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri) {
    auto& ids = static_cast<UridMap*>(handle)->mIds;
    const auto found = ids.find(uri);
    if (found != ids.end()) return found->second;
    // Counting starts at 1 because LV2 reserves 0 as no valid URID; entries are never erased, so
    // size + 1 is unused.
    const auto id = static_cast<LV2_URID>(ids.size() + 1);
    ids.emplace(uri, id);
    return id;
  }
  std::map<std::string, LV2_URID> mIds;
  LV2_URID_Map mData;
  LV2_Feature mFeature;
};
