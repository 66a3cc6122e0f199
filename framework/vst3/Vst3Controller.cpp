/*
 * Answers a host's VST3 edit controller calls from a plug-in instance that serves as the model of
 * the parameter values. The functions in the table recover the Controller from the interface
 * pointer and forward to its methods, which convert ids and values through mParams. State and
 * values from the host go into the model, then to the panel, and then the latency is compared.
 * Edits from the panel go into the model and on to the host's handler as begin_edit, perform_edit
 * and end_edit.
 */
#include "framework/vst3/Vst3Controller.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "framework/IPlugAPIBase.h"
#include "framework/StateChunkCheck.h"
#include "framework/vst3/Vst3State.h"
#include "framework/vst3/Vst3View.h"

namespace vst3 {

namespace {

// The host's pointer is to the mEditController member, not to the Controller; the constructor
// stored the owner beside the table there.
Controller& Self(void* self) {
  return OwnerOf<Controller>(self);
}

v3_result V3_API Initialize(void* self, v3_funknown** /*context*/) {
  return Self(self).Initialize();
}
v3_result V3_API Terminate(void* self) {
  return Self(self).Terminate();
}
v3_result V3_API SetComponentState(void* self, v3_bstream** stream) {
  return Self(self).SetComponentState(stream);
}
// The controller keeps nothing of its own: its state is the component's.
v3_result V3_API SetOwnState(void* /*self*/, v3_bstream** /*stream*/) {
  return V3_OK;
}
v3_result V3_API GetOwnState(void* /*self*/, v3_bstream** /*stream*/) {
  return V3_OK;
}
int32_t V3_API GetParameterCount(void* self) {
  return Self(self).ParameterCount();
}
v3_result V3_API GetParameterInfo(void* self, int32_t index, v3_param_info* info) {
  return Self(self).ParameterInfo(index, info);
}
v3_result V3_API GetStringForValue(void* self, v3_param_id id, double normalized,
                                   v3_str_128 out) {
  return Self(self).StringForValue(id, normalized, out);
}
v3_result V3_API GetValueForString(void* self, v3_param_id id, int16_t* text, double* out) {
  return Self(self).ValueForString(id, text, out);
}
double V3_API NormalizedToPlain(void* self, v3_param_id id, double normalized) {
  return Self(self).ToPlain(id, normalized);
}
double V3_API PlainToNormalized(void* self, v3_param_id id, double plain) {
  return Self(self).FromPlain(id, plain);
}
double V3_API GetNormalized(void* self, v3_param_id id) {
  return Self(self).Normalized(id);
}
v3_result V3_API SetNormalized(void* self, v3_param_id id, double normalized) {
  return Self(self).SetNormalized(id, normalized);
}
v3_result V3_API SetComponentHandler(void* self, v3_component_handler** handler) {
  return Self(self).SetHandler(handler);
}
v3_plugin_view** V3_API CreateView(void* self, const char* name) {
  return Self(self).CreateView(name);
}

// The host calls by position, so the entries must keep the order of the interface: the three of
// FUnknown, then the plug-in base, then the edit controller. Swapping two entries of the same
// signature would still compile.
const v3_edit_controller_cpp kEditControllerTable{
    kUnknownTable,
    {Initialize, Terminate},
    {SetComponentState, SetOwnState, GetOwnState, GetParameterCount, GetParameterInfo,
     GetStringForValue, GetValueForString, NormalizedToPlain, PlainToNormalized, GetNormalized,
     SetNormalized, SetComponentHandler, CreateView}};

}  // namespace

Controller* Controller::Create(const PlugDescription& description) {
  try {
    PlugInstance model = description.factory();
    if (!model.plug) return nullptr;
    return new Controller(description, std::move(model));
  } catch (const std::exception&) {
    return nullptr;  // nothing may cross into the host
  }
}

Controller::Controller(const PlugDescription& description, PlugInstance model)
    : mDescription(description),
      mModel(std::move(model)),
      mParams(description, mModel.plug->NParams()),
      mEditController{&kEditControllerTable, this} {
  if (description.attachEditor) description.attachEditor(*this);
  // Taken as the starting point, so that CheckLatency asks for a restart only when the latency
  // later differs from it.
  if (description.latencyFrames) mLatency = description.latencyFrames(*mModel.plug);
}

Controller::~Controller() {
  // The view was made with a reference to this controller, so it is detached while the controller
  // is still whole. Terminate then lets go of a handler the host never took back.
  if (mView) mView->Detach();
  Terminate();
}

void* Controller::FacetFor(const v3_tuid iid) {
  // One object serves all three ids because each interface extends the one before, and its table
  // begins with the functions of the simpler ones.
  if (SameId(iid, v3_funknown_iid) || SameId(iid, v3_plugin_base_iid) ||
      SameId(iid, v3_edit_controller_iid))
    return &mEditController;
  return nullptr;
}

v3_result Controller::Initialize() {
  return V3_OK;
}

v3_result Controller::Terminate() {
  // Ended first, since end_edit goes out through the handler released below. Clearing mHandler
  // makes a second call, such as the destructor's after the host's own, harmless.
  EndOpenGestures();
  if (mHandler) {
    v3_cpp_obj_unref(mHandler);
    mHandler = nullptr;
  }
  return V3_OK;
}

v3_result Controller::SetComponentState(v3_bstream** stream) {
  IByteChunk chunk;
  const int nParams = mModel.plug->NParams();
  if (!ReadState(stream, nParams, chunk)) return V3_INVALID_ARG;
  // Checked before RestoreState touches the model, so a chunk refused here leaves the current
  // values in place.
  if (!state_chunk::IsLoadable(chunk, nParams)) return V3_FALSE;
  if (mModel.plug->RestoreState(chunk) < 0) return V3_FALSE;
  UnserializeEditorState(chunk, 0);
  OnRestoreState();  // the panel shows the values
  CheckLatency();
  return V3_OK;
}

v3_result Controller::ParameterInfo(int32_t index, v3_param_info* info) const {
  if (!info) return V3_INVALID_ARG;
  return mParams.Info(*mModel.plug, index, *info) ? V3_OK : V3_INVALID_ARG;
}

v3_result Controller::StringForValue(v3_param_id id, double normalized, int16_t* out) const {
  std::string text;
  if (!out || !mParams.Text(*mModel.plug, id, normalized, text)) return V3_INVALID_ARG;
  // CopyUtf16 needs an array of known size, while out is a bare pointer. The host's buffer must
  // hold 128 units, as all of them are copied; text is cut to 127 and a terminator.
  int16_t field[128];
  CopyUtf16(field, text);
  std::memcpy(out, field, sizeof field);
  return V3_OK;
}

v3_result Controller::ValueForString(v3_param_id id, const int16_t* text, double* out) const {
  if (!text || !out) return V3_INVALID_ARG;
  return mParams.FromText(*mModel.plug, id, FromUtf16(text), *out) ? V3_OK : V3_INVALID_ARG;
}

double Controller::ToPlain(v3_param_id id, double normalized) const {
  return mParams.ToPlain(*mModel.plug, id, normalized);
}

double Controller::FromPlain(v3_param_id id, double plain) const {
  return mParams.FromPlain(*mModel.plug, id, plain);
}

double Controller::Normalized(v3_param_id id) const {
  return mParams.Current(*mModel.plug, id);
}

v3_result Controller::SetNormalized(v3_param_id id, double normalized) {
  if (!mParams.Apply(*mModel.plug, id, normalized, kHost)) return V3_INVALID_ARG;
  // An id at or beyond NParams() has no IParam behind it, so there is no control to move and
  // GetParam must not be asked.
  if (id < static_cast<v3_param_id>(NParams()))
    SendParameterValueFromDelegate(static_cast<int>(id),
                                   GetParam(static_cast<int>(id))->GetNormalized());
  CheckLatency();
  return V3_OK;
}

void Controller::CheckLatency() {
  if (!mDescription.latencyFrames) return;
  const int latency = mDescription.latencyFrames(*mModel.plug);
  if (latency == mLatency) return;
  // Stored before the host is told, so that a call back into the controller during the restart
  // sees no further change. Going from 0 to 32 asks for one restart, and the next check at 32
  // stays silent.
  mLatency = latency;
  if (mHandler) v3_cpp_obj(mHandler)->restart_component(mHandler, V3_RESTART_LATENCY_CHANGED);
}

v3_result Controller::SetHandler(v3_component_handler** handler) {
  if (handler == mHandler) return V3_OK;
  // The new handler is referenced before the old one is released, so it cannot vanish in between
  // if the old one was keeping it alive. A null handler just drops the old one.
  if (handler) v3_cpp_obj_ref(handler);
  if (mHandler) v3_cpp_obj_unref(mHandler);
  mHandler = handler;
  return V3_OK;
}

v3_plugin_view** Controller::CreateView(const char* name) {
  // One view exists at a time: a second request gets null until ViewGone has cleared mView.
  if (!name || std::strcmp(name, "editor") != 0 || mView) return nullptr;
  try {
    // If the constructor throws, the assignment never happens and mView stays null, so a later
    // request can try again.
    mView = new View(*this);
    return mView->Handle();
  } catch (const std::exception&) {
    return nullptr;
  }
}

void Controller::ViewGone(View* view) {
  // Only the current view clears the pointer.
  if (view == mView) mView = nullptr;
}

// Ends because each call erases its index, and only indices that GetParam accepted were ever
// listed.
void Controller::EndOpenGestures() {
  while (!mOpenGestures.empty()) EndInformHostOfParamChangeFromUI(mOpenGestures.back());
}

IParam* Controller::GetParam(int paramIdx) {
  return mModel.plug->GetParam(paramIdx);
}

const IParam* Controller::GetParam(int paramIdx) const {
  return static_cast<const IPlugAPIBase&>(*mModel.plug).GetParam(paramIdx);
}

int Controller::NParams() const {
  return mModel.plug->NParams();
}

const Config& Controller::GetConfig() const {
  return mModel.plug->GetConfig();
}

void Controller::BeginInformHostOfParamChangeFromUI(int paramIdx) {
  if (!GetParam(paramIdx)) return;
  // Listed once however often begin arrives, and also without a handler, so that the list follows
  // the panel and not the host.
  if (std::find(mOpenGestures.begin(), mOpenGestures.end(), paramIdx) == mOpenGestures.end())
    mOpenGestures.push_back(paramIdx);
  if (mHandler) v3_cpp_obj(mHandler)->begin_edit(mHandler, static_cast<v3_param_id>(paramIdx));
}

void Controller::SendParameterValueFromUI(int paramIdx, double normalized) {
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  // Set first and read back, so the host is sent what the parameter holds, converted by mParams to
  // the host's normalized scale.
  param->SetNormalized(normalized);
  const auto id = static_cast<v3_param_id>(paramIdx);
  if (mHandler)
    v3_cpp_obj(mHandler)->perform_edit(mHandler, id, mParams.HostNormalized(id, param->GetNormalized()));
}

void Controller::EndInformHostOfParamChangeFromUI(int paramIdx) {
  if (!GetParam(paramIdx)) return;
  // Removed before the host is told, so that a Terminate called from inside end_edit does not end
  // the same gesture twice.
  std::erase(mOpenGestures, paramIdx);
  if (mHandler) v3_cpp_obj(mHandler)->end_edit(mHandler, static_cast<v3_param_id>(paramIdx));
}

}  // namespace vst3
