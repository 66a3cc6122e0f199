// The description function's failure paths and the registration guard, in process, with
// collections that refuse steps.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/aaxlib/AAX_Registration.h"
#include "framework/aaxhost/AAX_CCollection.h"
#include "framework/aaxhost/AAX_CHostModule.h"
#include "host/aax/GrindlHostDescription.h"
#include "plugin/GrindlConfig.h"

namespace {

// Serves as both creation functions. The tests look at what gets described, so no real object is
// needed.
void* MakeNothing() {
  return nullptr;
}

IPlugAAXDescription GrindlDescription() {
  return grindl_host::MakeDescription(MakeNothing, MakeNothing);
}

// Installs recording host services for the duration of a test.
class Description : public ::testing::Test {
 protected:
  // The registered pointer refers to a member of the fixture, so TearDown must clear it before the
  // fixture is destroyed, or it would dangle.
  void SetUp() override { AAX_SetHostServices(&mServices); }
  void TearDown() override { AAX_SetHostServices(nullptr); }
  AAX_CHostModule::Services mServices;
};

// Fails the first step of a description, before there is anything to fill in.
class NoDescriptorCollection final : public AAX_CCollection {
 public:
  AAX_IEffectDescriptor* NewDescriptor() override { return nullptr; }
};

// Lets the whole description be built and refuses the last step, with a code of its own that the
// caller must get back unchanged.
class RefusingCollection final : public AAX_CCollection {
 public:
  AAX_Result AddEffect(const char*, AAX_IEffectDescriptor*) override { return -20010; }
};

// Passes everything on to a recording descriptor but refuses components.
class RefusingDescriptor final : public AAX_IEffectDescriptor {
 public:
  // Components come from the recording descriptor and can be filled in normally, so AddComponent
  // is the one step that fails.
  AAX_IComponentDescriptor* NewComponentDescriptor() override {
    return mInner.NewComponentDescriptor();
  }
  AAX_Result AddComponent(AAX_IComponentDescriptor*) override { return -20003; }
  AAX_Result AddName(const char* name) override { return mInner.AddName(name); }
  AAX_Result AddCategory(uint32_t category) override { return mInner.AddCategory(category); }
  AAX_Result AddProcPtr(AAX_CCreateObjectProc proc, AAX_EProcPtrID id) override {
    return mInner.AddProcPtr(proc, id);
  }

 private:
  AAX_CEffectDescriptor mInner;
};

// Hands out the refusing descriptor and counts attempts to add the effect. The descriptor is a
// member, so it lives as long as the collection that lends it.
class ComponentRefusingCollection final : public AAX_CCollection {
 public:
  AAX_IEffectDescriptor* NewDescriptor() override { return &mDescriptor; }
  AAX_Result AddEffect(const char* id, AAX_IEffectDescriptor* d) override {
    ++addEffectCalls;
    return AAX_CCollection::AddEffect(id, d);
  }
  int addEffectCalls = 0;

 private:
  RefusingDescriptor mDescriptor;
};

TEST_F(Description, HostDescriptionMatchesTheConfiguration) {
  // The channel configurations are held by both the host description and the plug-in's own
  // configuration. If they drifted apart, the host would be offered layouts the plug-in does not
  // have.
  EXPECT_EQ(grindl_host::kChannelIO, MakeGrindlConfig().channelIOStr);
}

TEST_F(Description, MissingDescriptorEndsAtOnce) {
  NoDescriptorCollection collection;
  // The early return comes before any name is set and raises no assertion, unlike a refusal at a
  // later step.
  EXPECT_EQ(IPlugAAXDescribe(&collection, GrindlDescription()), AAX_ERROR_NULL_OBJECT);
  EXPECT_TRUE(collection.PackageNames().empty());
  EXPECT_EQ(collection.ManufacturerName(), "");
  EXPECT_TRUE(mServices.Assertions().empty());
}

TEST_F(Description, RefusedEffectIsReportedAndReturned) {
  RefusingCollection collection;
  EXPECT_EQ(IPlugAAXDescribe(&collection, GrindlDescription()), -20010);
  EXPECT_EQ(mServices.Assertions(), std::vector<std::string>{"err == AAX_SUCCESS"});
  EXPECT_EQ(collection.ManufacturerName(), "Quarnel");  // set even after a failure
  EXPECT_EQ(collection.PackageVersion(), 0x00020200u);
}

TEST_F(Description, FailedComponentsAreCombinedAndKeepTheEffectOut) {
  ComponentRefusingCollection collection;
  // Both components fail with -20003 and the combined result is still -20003: equal codes are
  // merged, not added up.
  EXPECT_EQ(IPlugAAXDescribe(&collection, GrindlDescription()), -20003);
  EXPECT_EQ(collection.addEffectCalls, 0);
  // once after each of the two components, once before adding the effect
  EXPECT_EQ(mServices.Assertions(), std::vector<std::string>(3, "err == AAX_SUCCESS"));
}

TEST_F(Description, SideChainConfigurationsAreNotOffered) {
  IPlugAAXDescription description = GrindlDescription();
  // Two input buses, 2 and 1 channels. With this configuration left out none remains, which is
  // reported as unimplemented.
  description.channelIO = "2.1-2";
  AAX_CCollection collection;
  EXPECT_EQ(IPlugAAXDescribe(&collection, description), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_TRUE(collection.Effects().empty());
}

TEST_F(Description, SwitchedOnMidiNodesJoinTheContext) {
  IPlugAAXDescription description = GrindlDescription();
  description.createEffectParameters = description.createEffectGUI = [] { return MakeNothing(); };
  description.midiIn = true;
  AAX_CCollection collection;
  ASSERT_EQ(IPlugAAXDescribe(&collection, description), AAX_SUCCESS);
  // The at() calls throw when an entry is absent, so an empty description fails the test instead
  // of reading past the end.
  const AAX_CComponentDescriptor& c = *collection.Effects().at(0).descriptor->Components().at(0);
  const AAX_SContextField& last = c.Fields().back();
  EXPECT_EQ(last.kind, AAX_EFieldKind::MIDIInputNode);
  EXPECT_EQ(last.name, "Grindl Midi");
  EXPECT_EQ(last.mask, 1u);
}

// One exception derives from std::exception and one does not. The guard has to stop both, but only
// the first has a what() text to log; the other is logged as unknown.
AAX_Result ThrowStd(AAX_ICollection*) {
  throw std::runtime_error("boom");
}
AAX_Result ThrowOther(AAX_ICollection*) {
  throw 7;
}

TEST_F(Description, RegistrationLogsExceptions) {
  AAX_CCollection collection;
  EXPECT_EQ(AAX_RegisterPlugin(&collection, ThrowStd), AAX_ERROR_PLUGIN_EXCEPTION);
  EXPECT_EQ(AAX_RegisterPlugin(&collection, ThrowOther), AAX_ERROR_PLUGIN_EXCEPTION);
  EXPECT_EQ(mServices.LogMessages(),
            (std::vector<std::string>{"AAXRegisterPlugin exception caught: boom",
                                      "AAXRegisterPlugin exception caught: unknown"}));
}

}  // namespace
