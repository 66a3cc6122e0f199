// The LV2 UI module's entry point: the pedal panel for both Grindl plug-ins.
#include <lv2/ui/ui.h>

#include "framework/lv2ui/IPlugLV2UI.h"
#include "host/lv2/GrindlLv2Uris.h"
#include "plugin/Grindl.h"
#include "plugin/GrindlEditor.h"

namespace {

LV2PlugInstance MakeGrindl() {
  Grindl* plug = MakePlug(InstanceInfo{});
  return {std::unique_ptr<IPlugAPIBase>(plug), plug};
}

const LV2UIDescription kUi{grindl_lv2::kUiUri, MakeGrindl, AttachGrindlEditor};
const IPlugLV2UIDescriptor kUiDescriptor = MakeLV2UIDescriptor(kUi);

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
  return index == 0 ? &kUiDescriptor.lv2 : nullptr;
}
