// The plug-in base that a product derives from: the host-facing API, the processor and the
// editor delegate in one object, as the plug-in library's hosts drive it.
#pragma once

#include "framework/IPlugAPIBase.h"
#include "framework/IPlugProcessor.h"

class IPlugAAX : public IPlugAPIBase, public IPlugProcessor {
 public:
  IPlugAAX(const InstanceInfo& /*info*/, const Config& config)
      : IPlugAPIBase(config), IPlugProcessor(config) {}
};
