// A new plug-in instance as a format wrapper's factory hands it over: the owner and its
// processor side (the same object, seen twice).
#pragma once

#include <memory>

class IPlugAPIBase;
class IPlugProcessor;

struct PlugInstance {
  std::unique_ptr<IPlugAPIBase> plug;
  IPlugProcessor* processor = nullptr;
};
