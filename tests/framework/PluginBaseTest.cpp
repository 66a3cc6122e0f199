/*
 * Exercises the plug-in base without any host: parsing of channel configurations, version
 * formatting, parameter notifications and the saved parameter block. A small plug-in records each
 * parameter index it is notified of, so the tests can compare the calls and their order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/ChannelIO.h"
#include "framework/IPlugAPIBase.h"

namespace {

Config TestConfig() {
  Config c;
  c.nParams = 3;
  c.nPresets = 1;
  c.channelIOStr = "1-1 2-2";
  c.pluginName = "Name";
  c.mfrName = "Maker";
  c.vendorVersion = 0x00020200;
  return c;
}

class RecordingPlugin : public IPlugAPIBase {
 public:
  RecordingPlugin() : IPlugAPIBase(TestConfig()) {
    // The default 1.0 differs from the 0 a failed read yields, so the tests can tell an untouched
    // parameter from a zeroed one.
    for (int i = 0; i < NParams(); ++i) GetParam(i)->InitDouble("p", 1.0, 0.0, 10.0, 0.1);
  }
  void OnParamChange(int paramIdx) override { calls.push_back(paramIdx); }
  std::vector<int> calls;
};

}  // namespace

TEST(ChannelIO, ParsesConfigurationsAndBuses) {
  const auto configs = ParseChannelIO("1-1 2-2");
  ASSERT_EQ(configs.size(), 2u);
  EXPECT_EQ(configs[0].NInputChannels(), 1);
  EXPECT_EQ(configs[1].NOutputChannels(), 2);
  EXPECT_EQ(configs[1].inputBuses.size(), 1u);
  // The dot separates input buses, so this is a 2-channel bus and a 1-channel bus.
  EXPECT_EQ(ParseChannelIO("2.1-2")[0].inputBuses.size(), 2u);
  EXPECT_TRUE(ParseChannelIO("1-x").empty());
  EXPECT_TRUE(ParseChannelIO("12").empty());
}

TEST(IPluginBase, NamesVersionsAndPresets) {
  RecordingPlugin plug;
  EXPECT_STREQ(plug.GetPluginName(), "Name");
  EXPECT_EQ(plug.GetPluginVersionStr(), "v2.2.0");
  // The decimal form gives two digits to each part: 2 * 10000 + 2 * 100 + 0 = 20200.
  EXPECT_EQ(plug.GetPluginVersion(true), 20200);
  EXPECT_EQ(plug.NPresets(), 1);
  EXPECT_STREQ(plug.GetPresetName(0), "empty");
  EXPECT_EQ(plug.GetIOConfigs().size(), 2u);
}

TEST(IPluginBase, ResetNotificationCallsEveryParameterInOrder) {
  RecordingPlugin plug;
  plug.OnParamReset(kPresetRecall);
  EXPECT_EQ(plug.calls, (std::vector<int>{0, 1, 2}));
  plug.calls.clear();
  // Three parameters have indices 0 to 2, so 3 and -1 lie just outside and must call nothing.
  plug.DispatchParamChange(3, kHost);
  plug.DispatchParamChange(-1, kHost);
  EXPECT_TRUE(plug.calls.empty());
}

TEST(IPluginBase, UnserializeStopsAtTheFirstMissingValue) {
  RecordingPlugin plug;
  IByteChunk chunk;
  const double first = 4.0;
  chunk.Put(&first);
  chunk.PutBytes("abc", 3);  // the second value is cut short
  EXPECT_EQ(plug.UnserializeParams(chunk, 0), -1);
  EXPECT_EQ(plug.GetParam(0)->Value(), 4.0);
  EXPECT_EQ(plug.GetParam(1)->Value(), 0.0);  // 0, clamped into the range
  EXPECT_EQ(plug.GetParam(2)->Value(), 1.0);  // untouched

  IByteChunk saved;
  plug.SerializeParams(saved);
  // Three doubles of 8 bytes with no header.
  EXPECT_EQ(saved.Size(), 24);
  RecordingPlugin other;
  EXPECT_EQ(other.UnserializeParams(saved, 0), 24);
  EXPECT_EQ(other.GetParam(0)->Value(), 4.0);
}

TEST(IPlugAPIBase, SetParameterValueStoresAndDispatches) {
  RecordingPlugin plug;
  plug.SetParameterValue(1, 0.25);
  EXPECT_DOUBLE_EQ(plug.GetParam(1)->Value(), 2.5);
  EXPECT_EQ(plug.calls, (std::vector<int>{1}));
}
