/*
 * Pins what a host sees of a fresh plug-in: its identity, size limits and parameter table. Every
 * test builds its own instances through NewGrindl, and the parameter test compares the defaults
 * before it moves any value.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "plugin/Grindl.h"
#include "tests/support/PublishedParameters.h"

namespace {

std::unique_ptr<Grindl> NewGrindl() {
  return std::unique_ptr<Grindl>(MakePlug(InstanceInfo{}));
}

}  // namespace

TEST(GrindlConfiguration, DeclaresItself) {
  auto plug = NewGrindl();
  EXPECT_STREQ(plug->GetPluginName(), "Grindl");
  EXPECT_STREQ(plug->GetMfrName(), "Quarnel");
  EXPECT_EQ(plug->GetPluginVersionStr(), "v2.2.0");
  EXPECT_EQ(plug->GetUniqueID(), 0x47524E31u);
  EXPECT_EQ(plug->GetMfrID(), 0x51726E6Cu);
  EXPECT_EQ(plug->MaxNInputChannels(), 2);
  const Config& c = plug->GetConfig();
  // Each minimum is a quarter of its maximum with the fraction dropped: 818 / 4 = 204.5 gives 204,
  // and 862 / 4 = 215.5 gives 215.
  EXPECT_EQ(c.plugMinWidth, 204);
  EXPECT_EQ(c.plugMaxWidth, 818);
  EXPECT_EQ(c.plugMinHeight, 215);
  EXPECT_EQ(c.plugMaxHeight, 862);
  EXPECT_EQ(plug->NPresets(), 1);
}

TEST(GrindlParameters, DefaultsRangesAndDisplays) {
  auto plug = NewGrindl();
  // A wrong count ends the test here, because the loop indexes both the plug-in and the table up
  // to 6.
  ASSERT_EQ(plug->NParams(), 7);
  for (int i = 0; i < 7; ++i) {
    const PublishedParameter& expected = kPublishedParameters[static_cast<size_t>(i)];
    const IParam& p = *plug->GetParam(i);
    EXPECT_STREQ(p.GetName(), expected.name);
    EXPECT_EQ(p.Value(), expected.defaultValue) << i;
    EXPECT_EQ(p.GetMin(), expected.minValue) << i;
    EXPECT_EQ(p.GetMax(), expected.maxValue) << i;
    EXPECT_EQ(p.GetStepped(), expected.integer) << i;
    EXPECT_EQ(p.GetDisplay(), expected.shown) << i;
    EXPECT_STREQ(p.GetLabel(), "");
    EXPECT_EQ(p.GetUnit(), 21);
  }
  IParam& gain = *plug->GetParam(kGain);
  // These points fit a square law, value = 10 * n * n: 0.316228 gives the default 1, and 0.5 gives
  // 2.5. The default has to be read before SetNormalized replaces it.
  EXPECT_NEAR(gain.GetNormalized(), 0.316228, 1e-6);
  gain.SetNormalized(0.5);
  EXPECT_DOUBLE_EQ(gain.Value(), 2.5);
  gain.SetNormalized(1.0);
  EXPECT_DOUBLE_EQ(gain.Value(), 10.0);

  IParam& model = *plug->GetParam(kModel);
  // Stepped parameters round to the nearest integer: 2.6 becomes 3, and 0.4 on kBypass below
  // becomes 0.
  model.Set(2.6);
  EXPECT_EQ(model.Value(), 3.0);
  model.Set(2);
  EXPECT_EQ(model.GetDisplay(), "HALVERDUN");
  EXPECT_DOUBLE_EQ(model.GetNormalized(), 0.5);
  plug->GetParam(kBypass)->Set(0.4);
  EXPECT_EQ(plug->GetParam(kBypass)->Value(), 0.0);
  EXPECT_FALSE(plug->GetParam(kTone)->GetStepped());
}

TEST(GrindlFactory, TwoThreadsGetTwoWholeInstances) {
  std::unique_ptr<Grindl> a, b;
  // Each thread writes only its own pointer, and both are joined before either is read, so the
  // test itself adds no race.
  std::thread ta([&] { a = NewGrindl(); });
  std::thread tb([&] { b = NewGrindl(); });
  ta.join();
  tb.join();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  for (Grindl* plug : {a.get(), b.get()}) {
    EXPECT_EQ(plug->NParams(), 7);
    EXPECT_EQ(plug->GetParam(kBypass)->Value(), 1.0);
    EXPECT_EQ(plug->GetParam(kModel)->NDisplayTexts(), 5);
  }
}
