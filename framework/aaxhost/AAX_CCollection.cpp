/*
 * Records a module's description as vectors nested in the collection, its effect descriptors and
 * their components. Each New method keeps ownership of the object it makes and hands out a plain
 * pointer; a later Add call makes that object part of the description. The Add calls look the
 * pointer up by address among the parent's own objects and refuse one made elsewhere. Handed-out
 * pointers are valid only while the collection lives.
 */
#include "framework/aaxhost/AAX_CCollection.h"

#include <algorithm>

AAX_Result AAX_CPropertyMap::AddProperty(int32_t property, AAX_CPropertyValue value) {
  mProperties.push_back({property, value});
  return AAX_SUCCESS;
}

AAX_CPropertyValue AAX_CPropertyMap::Get(int32_t property, AAX_CPropertyValue fallback) const {
  // AddProperty does not check for duplicates, so the first entry wins: after adding a property as
  // 1 and then as 2, this returns 1.
  for (const AAX_SProperty& p : mProperties)
    if (p.property == property) return p.value;
  return fallback;
}

AAX_Result AAX_CComponentDescriptor::AddField(int32_t field, AAX_EFieldKind kind, const char* name,
                                              uint32_t mask) {
  // AAX_CHostEffect uses the number as an array index, so it must not be negative, and a repeated
  // number would make two fields share a slot.
  if (field < 0) return AAX_ERROR_INVALID_ARGUMENT;
  for (const AAX_SContextField& f : mFields)
    if (f.field == field) return AAX_ERROR_INVALID_ARGUMENT;
  mFields.push_back({field, kind, name ? name : "", mask});
  return AAX_SUCCESS;
}

AAX_IPropertyMap* AAX_CComponentDescriptor::NewPropertyMap() {
  // Growing the vector moves the unique_ptrs, not the maps, so pointers handed out earlier stay
  // valid.
  mMaps.push_back(std::make_unique<AAX_CPropertyMap>());
  return mMaps.back().get();
}

AAX_Result AAX_CComponentDescriptor::AddProcessProc(AAX_CProcessProc proc,
                                                    const AAX_IPropertyMap* properties) {
  const auto made = std::find_if(mMaps.begin(), mMaps.end(),
                                 [properties](const auto& map) { return map.get() == properties; });
  if (!proc || made == mMaps.end()) return AAX_ERROR_INVALID_ARGUMENT;
  mProc = proc;
  // The map is kept by pointer, so properties added to it afterwards still count. A second call
  // replaces both procedure and map.
  mProcessProperties = made->get();
  return AAX_SUCCESS;
}

const AAX_CPropertyMap& AAX_CComponentDescriptor::Properties() const {
  static const AAX_CPropertyMap kEmpty;
  return mProcessProperties ? *mProcessProperties : kEmpty;
}

AAX_IComponentDescriptor* AAX_CEffectDescriptor::NewComponentDescriptor() {
  mMade.push_back(std::make_unique<AAX_CComponentDescriptor>());
  return mMade.back().get();
}

AAX_Result AAX_CEffectDescriptor::AddComponent(AAX_IComponentDescriptor* component) {
  const auto made = std::find_if(mMade.begin(), mMade.end(),
                                 [component](const auto& c) { return c.get() == component; });
  // The process procedure must be set by now, as AAX_CHostEffect::Render calls it without a check.
  if (made == mMade.end() || !(*made)->ProcessProc()) return AAX_ERROR_INVALID_ARGUMENT;
  mComponents.push_back(made->get());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDescriptor::AddName(const char* name) {
  if (!name) return AAX_ERROR_INVALID_ARGUMENT;
  mNames.emplace_back(name);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDescriptor::AddCategory(uint32_t category) {
  mCategories.push_back(category);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDescriptor::AddProcPtr(AAX_CCreateObjectProc proc, AAX_EProcPtrID selector) {
  if (!proc) return AAX_ERROR_INVALID_ARGUMENT;
  // The two vectors run in parallel and ProcPtr pairs them by index, so an addition must extend
  // both.
  mSelectors.push_back(selector);
  mProcs.push_back(proc);
  return AAX_SUCCESS;
}

AAX_CCreateObjectProc AAX_CEffectDescriptor::ProcPtr(AAX_EProcPtrID selector) const {
  for (size_t i = 0; i < mSelectors.size(); ++i)
    if (mSelectors[i] == selector) return mProcs[i];
  return nullptr;
}

AAX_IEffectDescriptor* AAX_CCollection::NewDescriptor() {
  mMade.push_back(std::make_unique<AAX_CEffectDescriptor>());
  return mMade.back().get();
}

AAX_Result AAX_CCollection::AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) {
  const auto made = std::find_if(mMade.begin(), mMade.end(),
                                 [descriptor](const auto& d) { return d.get() == descriptor; });
  if (!effectID || !*effectID || made == mMade.end()) return AAX_ERROR_INVALID_ARGUMENT;
  // The identifier is copied, while the descriptor stays owned by mMade and is only pointed to.
  mEffects.push_back({effectID, made->get()});
  return AAX_SUCCESS;
}

AAX_Result AAX_CCollection::SetManufacturerName(const char* name) {
  if (!name) return AAX_ERROR_INVALID_ARGUMENT;
  mManufacturer = name;
  return AAX_SUCCESS;
}

AAX_Result AAX_CCollection::AddPackageName(const char* name) {
  if (!name) return AAX_ERROR_INVALID_ARGUMENT;
  mPackageNames.emplace_back(name);
  return AAX_SUCCESS;
}

AAX_Result AAX_CCollection::SetPackageVersion(uint32_t version) {
  mPackageVersion = version;
  return AAX_SUCCESS;
}
