/*
 * Answers the host's questions about the module and makes its objects on request. The host gets
 * one shared factory from GetFactory, reads the ids of the two classes from it, and passes an id
 * to CreateInstance, which builds a processor or a controller from the same description. The three
 * class-info calls share ClassFields, so they agree on which index has which id and category.
 * Calls arrive through a table of plain functions, and Self finds the factory again from the facet
 * the host holds.
 */
#include "framework/vst3/Vst3Factory.h"

#include <cstring>
#include <exception>
#include <new>

#include "framework/vst3/Vst3Controller.h"
#include "framework/vst3/Vst3Processor.h"
#include "framework/vst3/Vst3Unknown.h"

namespace vst3 {

namespace {

constexpr int32_t kUnicodeFactory = 0x10;
constexpr int32_t kManyInstances = 0x7FFFFFFF;
// Hosts compare the category strings to tell an effect from a controller, so VST3 fixes their
// spelling.
constexpr char kAudioModuleClass[] = "Audio Module Class";
constexpr char kControllerClass[] = "Component Controller Class";
// The interface version the classes are written against, as hosts read it.
constexpr char kSdkVersion[] = "VST 3.7.2";

class Factory final : public Unknown {
 public:
  explicit Factory(const PlugDescription& description)
      : mDescription(description), mFacet{&kTable, this} {}

  v3_plugin_factory** Handle() { return reinterpret_cast<v3_plugin_factory**>(&mFacet); }

 private:
  // One facet serves the four interfaces because kTable lays the later versions' functions after
  // the earlier ones: a host that knows just the first version reads the front of the same table.
  void* FacetFor(const v3_tuid iid) override {
    if (SameId(iid, v3_funknown_iid) || SameId(iid, v3_plugin_factory_iid) ||
        SameId(iid, v3_plugin_factory_2_iid) || SameId(iid, v3_plugin_factory_3_iid))
      return &mFacet;
    return nullptr;
  }

  static Factory& Self(void* self) { return OwnerOf<Factory>(self); }

  static v3_result V3_API FactoryInfo(void* self, v3_factory_info* info) {
    if (!info) return V3_INVALID_ARG;
    const PlugDescription& d = Self(self).mDescription;
    *info = {};
    CopyText(info->vendor, d.vendor);
    CopyText(info->url, d.url);
    CopyText(info->email, d.email);
    info->flags = kUnicodeFactory;
    return V3_OK;
  }

  // Must agree with ClassFields, which accepts the indices 0 and 1.
  static int32_t V3_API NumClasses(void* /*self*/) { return 2; }

  // Class 0 is the effect, class 1 its controller.
  static bool ClassFields(const PlugDescription& d, int32_t index, const uint8_t*& id,
                          const char*& category) {
    if (index == 0) {
      id = d.processorId;
      category = kAudioModuleClass;
      return true;
    }
    if (index == 1) {
      id = d.controllerId;
      category = kControllerClass;
      return true;
    }
    // A negative or too large index ends here, and the callers turn it into V3_INVALID_ARG.
    return false;
  }

  static v3_result V3_API ClassInfo(void* self, int32_t index, v3_class_info* info) {
    const PlugDescription& d = Self(self).mDescription;
    const uint8_t* id = nullptr;
    const char* category = nullptr;
    if (!info || !ClassFields(d, index, id, category)) return V3_INVALID_ARG;
    *info = {};
    std::memcpy(info->class_id, id, sizeof(v3_tuid));
    info->cardinality = kManyInstances;
    CopyText(info->category, category);
    CopyText(info->name, d.name);
    return V3_OK;
  }

  static v3_result V3_API ClassInfo2(void* self, int32_t index, v3_class_info_2* info) {
    const PlugDescription& d = Self(self).mDescription;
    const uint8_t* id = nullptr;
    const char* category = nullptr;
    if (!info || !ClassFields(d, index, id, category)) return V3_INVALID_ARG;
    *info = {};
    std::memcpy(info->class_id, id, sizeof(v3_tuid));
    info->cardinality = kManyInstances;
    CopyText(info->category, category);
    CopyText(info->name, d.name);
    // The description's sub-categories classify the effect, so the controller gets an empty text.
    CopyText(info->sub_categories, index == 0 ? d.subCategories : "");
    CopyText(info->vendor, d.vendor);
    CopyText(info->version, d.version);
    CopyText(info->sdk_version, kSdkVersion);
    return V3_OK;
  }

  // Gives the same answers as ClassInfo2, but with name, vendor and versions in UTF-16; the
  // category and sub-categories stay 8-bit text.
  static v3_result V3_API ClassInfo3(void* self, int32_t index, v3_class_info_3* info) {
    const PlugDescription& d = Self(self).mDescription;
    const uint8_t* id = nullptr;
    const char* category = nullptr;
    if (!info || !ClassFields(d, index, id, category)) return V3_INVALID_ARG;
    *info = {};
    std::memcpy(info->class_id, id, sizeof(v3_tuid));
    info->cardinality = kManyInstances;
    CopyText(info->category, category);
    CopyUtf16(info->name, d.name);
    CopyText(info->sub_categories, index == 0 ? d.subCategories : "");
    CopyUtf16(info->vendor, d.vendor);
    CopyUtf16(info->version, d.version);
    CopyUtf16(info->sdk_version, kSdkVersion);
    return V3_OK;
  }

  static v3_result V3_API CreateInstance(void* self, const v3_tuid classId, const v3_tuid iid,
                                         void** instance) {
    // The result is set to null before the ids are looked at, so an unknown class or a failed
    // creation leaves the caller with a null pointer.
    if (!instance) return V3_INVALID_ARG;
    *instance = nullptr;
    if (!classId || !iid) return V3_INVALID_ARG;
    const PlugDescription& d = Self(self).mDescription;
    Unknown* object = nullptr;
    if (SameId(classId, d.processorId))
      object = Processor::Create(d);
    else if (SameId(classId, d.controllerId))
      object = Controller::Create(d);
    else
      return V3_NO_INTERFACE;
    if (!object) return V3_NOMEM;
    // The new object starts with a reference of its own. If Query finds no such interface, the
    // Unref below drops that one and the object goes.
    const v3_result result = object->Query(iid, instance);
    object->Unref();  // the caller's reference is the one Query added
    return result;
  }

  static v3_result V3_API SetHostContext(void* /*self*/, v3_funknown** /*host*/) { return V3_OK; }

  // Hosts call these entries by position, so their order must follow the interface.
  static constexpr v3_plugin_factory_cpp kTable{
      kUnknownTable,
      {FactoryInfo, NumClasses, ClassInfo, CreateInstance},
      {ClassInfo2},
      {ClassInfo3, SetHostContext}};

  // Held by reference, so the description must outlive the factory.
  const PlugDescription& mDescription;
  Facet mFacet;
};

}  // namespace

// The static is initialised once, even when threads race to the first call. A later call's
// description is therefore not looked at, and a failed allocation is not tried again.
v3_plugin_factory** GetFactory(const PlugDescription& description) {
  // The module keeps one reference for as long as it is loaded.
  static Factory* factory = new (std::nothrow) Factory(description);
  if (!factory) return nullptr;
  factory->Ref();
  return factory->Handle();
}

}  // namespace vst3
