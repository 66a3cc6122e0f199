// The framework's GUI object for a host: opening and closing its view call the plug-in's editor
// hooks (OpenWindow / CloseWindow). User-interface thread. Counts towards ACFCanUnloadNow.
#pragma once

#include "framework/IGEditorDelegate.h"
#include "framework/aaxlib/AAX_IEffect.h"

class AAX_CEffectGUI_IPLUG final : public AAX_IEffectGUI {
 public:
  AAX_CEffectGUI_IPLUG();
  ~AAX_CEffectGUI_IPLUG() override;
  AAX_CEffectGUI_IPLUG(const AAX_CEffectGUI_IPLUG&) = delete;
  AAX_CEffectGUI_IPLUG& operator=(const AAX_CEffectGUI_IPLUG&) = delete;

  // AAX_ERROR_NULL_OBJECT unless `effect` is a framework plug-in with an editor delegate.
  AAX_Result Initialize(AAX_IEffectParameters* effect) override;
  AAX_Result CreateViewContents(void* parent) override;
  AAX_Result DeleteViewContents() override;

  // The creation procedure for the GUI selector: a new object, or nullptr.
  static void* Create();

 private:
  IGEditorDelegate* mDelegate = nullptr;
  bool mViewOpen = false;
};
