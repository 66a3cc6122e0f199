// The host's side of a description: a collection that records exactly what a module's description
// function adds, in the order it adds it, as plain data a host can walk afterwards. Host's
// scanning thread; allocates. Subclasses may refuse steps (to try a module's failure paths).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/aaxlib/AAX_ICollection.h"

struct AAX_SContextField {
  int32_t field;
  AAX_EFieldKind kind;
  std::string name;
  uint32_t mask;
};

struct AAX_SProperty {
  int32_t property;
  AAX_CPropertyValue value;
};

class AAX_CPropertyMap final : public AAX_IPropertyMap {
 public:
  AAX_Result AddProperty(int32_t property, AAX_CPropertyValue value) override;
  const std::vector<AAX_SProperty>& Properties() const { return mProperties; }
  // The value of `property`, or `fallback` when absent.
  AAX_CPropertyValue Get(int32_t property, AAX_CPropertyValue fallback = 0) const;

 private:
  std::vector<AAX_SProperty> mProperties;
};

class AAX_CComponentDescriptor final : public AAX_IComponentDescriptor {
 public:
  AAX_Result AddField(int32_t field, AAX_EFieldKind kind, const char* name, uint32_t mask) override;
  AAX_IPropertyMap* NewPropertyMap() override;
  AAX_Result AddProcessProc(AAX_CProcessProc proc, const AAX_IPropertyMap* properties) override;

  const std::vector<AAX_SContextField>& Fields() const { return mFields; }
  AAX_CProcessProc ProcessProc() const { return mProc; }
  // The property map given with the process procedure (empty before).
  const AAX_CPropertyMap& Properties() const;

 private:
  std::vector<AAX_SContextField> mFields;
  std::vector<std::unique_ptr<AAX_CPropertyMap>> mMaps;
  const AAX_CPropertyMap* mProcessProperties = nullptr;
  AAX_CProcessProc mProc = nullptr;
};

class AAX_CEffectDescriptor final : public AAX_IEffectDescriptor {
 public:
  AAX_IComponentDescriptor* NewComponentDescriptor() override;
  AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
  AAX_Result AddName(const char* name) override;
  AAX_Result AddCategory(uint32_t category) override;
  AAX_Result AddProcPtr(AAX_CCreateObjectProc proc, AAX_EProcPtrID selector) override;

  const std::vector<const AAX_CComponentDescriptor*>& Components() const { return mComponents; }
  const std::vector<std::string>& Names() const { return mNames; }
  const std::vector<uint32_t>& Categories() const { return mCategories; }
  // nullptr when no procedure was added for the selector.
  AAX_CCreateObjectProc ProcPtr(AAX_EProcPtrID selector) const;
  const std::vector<AAX_EProcPtrID>& ProcPtrSelectors() const { return mSelectors; }

 private:
  std::vector<std::unique_ptr<AAX_CComponentDescriptor>> mMade;
  std::vector<const AAX_CComponentDescriptor*> mComponents;
  std::vector<std::string> mNames;
  std::vector<uint32_t> mCategories;
  std::vector<AAX_EProcPtrID> mSelectors;
  std::vector<AAX_CCreateObjectProc> mProcs;
};

struct AAX_SEffect {
  std::string id;
  const AAX_CEffectDescriptor* descriptor;
};

class AAX_CCollection : public AAX_ICollection {
 public:
  AAX_IEffectDescriptor* NewDescriptor() override;
  AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) override;
  AAX_Result SetManufacturerName(const char* name) override;
  AAX_Result AddPackageName(const char* name) override;
  AAX_Result SetPackageVersion(uint32_t version) override;

  const std::vector<AAX_SEffect>& Effects() const { return mEffects; }
  const std::string& ManufacturerName() const { return mManufacturer; }
  const std::vector<std::string>& PackageNames() const { return mPackageNames; }
  uint32_t PackageVersion() const { return mPackageVersion; }

 private:
  std::vector<std::unique_ptr<AAX_CEffectDescriptor>> mMade;
  std::vector<AAX_SEffect> mEffects;
  std::string mManufacturer;
  std::vector<std::string> mPackageNames;
  uint32_t mPackageVersion = 0;
};
