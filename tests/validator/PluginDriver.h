// What the validator suite needs from a host: load the plug-in, make instances at a sample rate
// with one or two channels, set parameters by index as normalized positions, render, and save or
// restore the state. One driver per way of loading the plug-in: our module host (AaxDriver.cpp)
// and lilv with the LV2 bundle (LilvDriver.cpp), both in the kDrivers list of tests/support/ValidatorDrivers.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PluginInstance {
 public:
  virtual ~PluginInstance() = default;
  virtual int Channels() const = 0;
  // Parameter `idx` (0 to 6, the plug-in's own order) to a normalized position.
  virtual void SetParameter(int idx, double normalized) = 0;
  // The host's own bypass, where the format has one.
  virtual void SetHostBypass(bool on) = 0;
  // Whether a change of the footswitch cross-fades between the processed output and the input
  // (LV2's lv2:enabled), so that for a while a sample is a mix of the two.
  virtual bool FootswitchCrossFades() const { return false; }
  // Audio thread. Channels() buffers of `frames` samples each way.
  virtual void Render(float* const* inputs, float* const* outputs, int frames) = 0;
  virtual std::vector<uint8_t> SaveState() = 0;
  // False when the host reports the restore as failed.
  virtual bool RestoreState(const std::vector<uint8_t>& bytes) = 0;
  // The plug-in's own answer to "is this state the current one?".
  virtual bool StateEquals(const std::vector<uint8_t>& bytes) = 0;
};

class PluginDriver {
 public:
  virtual ~PluginDriver() = default;
  virtual std::string Name() const = 0;
  // Loads the plug-in (cold) or reports why it cannot.
  virtual bool Load(std::string* error) = 0;
  virtual void Unload() = 0;
  // Whether the format has a bypass of the host's own (PluginInstance::SetHostBypass).
  virtual bool HasHostBypass() const = 0;
  // Whether the format keeps the plug-in's state as a chunk the plug-in writes and reads.
  virtual bool HasStateChunk() const = 0;
  // Whether the host tells the plug-in the largest block it will render (`largestBlock` below);
  // a host that does not only shows it by rendering one.
  virtual bool TakesLargestBlock() const = 0;
  // nullptr when the instance cannot be made. `largestBlock` is the longest block the caller will
  // render, 0 for none announced.
  virtual std::unique_ptr<PluginInstance> Create(double sampleRate, int channels,
                                                 int largestBlock) = 0;
};

std::unique_ptr<PluginDriver> MakeAaxDriver();
std::unique_ptr<PluginDriver> MakeLilvDriver();
