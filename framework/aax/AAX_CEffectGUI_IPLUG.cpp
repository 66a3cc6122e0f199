/*
 * Finds the plug-in's editor in the effect object the host passes to Initialize; mViewOpen then
 * pairs each OpenWindow with one CloseWindow, however often the host repeats a call.
 */
#include "framework/aax/AAX_CEffectGUI_IPLUG.h"

#include <new>

#include "framework/aaxlib/AAX_Registration.h"

AAX_CEffectGUI_IPLUG::AAX_CEffectGUI_IPLUG() {
  AAX_CountLiveObject(+1);
}

AAX_CEffectGUI_IPLUG::~AAX_CEffectGUI_IPLUG() {
  DeleteViewContents();
  AAX_CountLiveObject(-1);
}

AAX_Result AAX_CEffectGUI_IPLUG::Initialize(AAX_IEffectParameters* effect) {
  mDelegate = dynamic_cast<IGEditorDelegate*>(effect);
  return mDelegate ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_CEffectGUI_IPLUG::CreateViewContents(void* parent) {
  if (!mDelegate) return AAX_ERROR_NULL_OBJECT;
  if (!mViewOpen) {
    mDelegate->OpenWindow(parent);
    mViewOpen = true;
  }
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::DeleteViewContents() {
  if (mDelegate && mViewOpen) mDelegate->CloseWindow();
  mViewOpen = false;
  return AAX_SUCCESS;
}

void* AAX_CEffectGUI_IPLUG::Create() {
  // A host gets this back as a void pointer and casts it to AAX_IEffectGUI, so the conversion to
  // that base must come first.
  return static_cast<AAX_IEffectGUI*>(new (std::nothrow) AAX_CEffectGUI_IPLUG());
}
