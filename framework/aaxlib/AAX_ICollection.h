// The description interfaces a host hands to a plug-in module when it scans it: the collection,
// effect descriptors, component descriptors with their algorithm context, and property maps.
// The host implements them (see host/AAX_CCollection.h); the module's description function calls
// them once, on the host's scanning thread, and may not keep any pointer after it returns.
// Objects handed out by New* stay owned by the object that made them.
#pragma once

#include "framework/aaxlib/AAX.h"

class AAX_IPropertyMap {
 public:
  virtual ~AAX_IPropertyMap() = default;
  virtual AAX_Result AddProperty(int32_t property, AAX_CPropertyValue value) = 0;
};

class AAX_IComponentDescriptor {
 public:
  virtual ~AAX_IComponentDescriptor() = default;
  // One algorithm-context field with the number `field`; names and masks only for nodes.
  virtual AAX_Result AddField(int32_t field, AAX_EFieldKind kind, const char* name = "",
                              uint32_t mask = 0) = 0;
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  virtual AAX_Result AddProcessProc(AAX_CProcessProc proc, const AAX_IPropertyMap* properties) = 0;
};

class AAX_IEffectDescriptor {
 public:
  virtual ~AAX_IEffectDescriptor() = default;
  virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
  virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
  virtual AAX_Result AddName(const char* name) = 0;
  virtual AAX_Result AddCategory(uint32_t category) = 0;
  virtual AAX_Result AddProcPtr(AAX_CCreateObjectProc proc, AAX_EProcPtrID selector) = 0;
};

class AAX_ICollection {
 public:
  virtual ~AAX_ICollection() = default;
  // Returns nullptr when the host has no descriptor to give.
  virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
  virtual AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) = 0;
  virtual AAX_Result SetManufacturerName(const char* name) = 0;
  virtual AAX_Result AddPackageName(const char* name) = 0;
  virtual AAX_Result SetPackageVersion(uint32_t version) = 0;
};

// Services the host offers a module from ACFStartup until ACFShutdown. Any thread.
class AAX_IHostServices {
 public:
  virtual ~AAX_IHostServices() = default;
  // A failed check inside the module: `expression` is the text of the condition that failed.
  virtual void HandleAssertion(const char* expression, const char* file, int line) = 0;
  virtual void Log(const char* message) = 0;
};
