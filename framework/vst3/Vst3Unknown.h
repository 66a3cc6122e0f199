// Reference counting and interface lookup for the objects we hand to a VST3 host.
//
// One C++ object may show several interfaces; each is a Facet (a table pointer and the owner), so
// `self` in a call names both the interface and the object. The count starts at 1 for the
// creator; the last unref deletes the object. Any thread may ref and unref.
#pragma once

#include <atomic>
#include <cstdint>

#include "framework/vst3/Vst3Api.h"

namespace vst3 {

class Unknown {
 public:
  virtual ~Unknown() = default;
  uint32_t Ref() { return mRefs.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t Unref() {
    const uint32_t left = mRefs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }
  // The facet for `iid` with a reference added, or V3_NO_INTERFACE and *obj = nullptr.
  v3_result Query(const v3_tuid iid, void** obj) {
    if (!obj) return V3_INVALID_ARG;
    *obj = FacetFor(iid);
    if (!*obj) return V3_NO_INTERFACE;
    Ref();
    return V3_OK;
  }

 protected:
  virtual void* FacetFor(const v3_tuid iid) = 0;

 private:
  std::atomic<uint32_t> mRefs{1};
};

struct Facet {
  const void* table;
  Unknown* owner;
};

// The owner of the facet `self` points at, as its own class.
template <class Owner>
Owner& OwnerOf(void* self) {
  return static_cast<Owner&>(*static_cast<Facet*>(self)->owner);
}

// FUnknown's three for every facet.
inline v3_result V3_API QueryInterface(void* self, const v3_tuid iid, void** obj) {
  return static_cast<Facet*>(self)->owner->Query(iid, obj);
}
inline uint32_t V3_API AddRef(void* self) {
  return static_cast<Facet*>(self)->owner->Ref();
}
inline uint32_t V3_API Release(void* self) {
  return static_cast<Facet*>(self)->owner->Unref();
}
inline constexpr v3_funknown kUnknownTable{QueryInterface, AddRef, Release};

}  // namespace vst3
