/*
 * Opens and closes the editor and carries sizes and parameter values to it from whichever thread
 * they come. Calls on the editor's thread act on mView directly; calls from other threads leave a
 * pending size, value or restore flag, which DrainEditorHandoff applies later. mEditorOpen
 * switches between the two: it is raised once the view and its recorded size are in place, and
 * lowered before the view is destroyed.
 */
#include "framework/IGEditorDelegate.h"

IGEditorDelegate::IGEditorDelegate() = default;

// The editor, if still open, goes with its delegate.
IGEditorDelegate::~IGEditorDelegate() = default;

bool IGEditorDelegate::SerializeEditorState(IByteChunk& chunk) const {
  const EditorState state = CurrentEditorState();
  chunk.Put(&state.width);
  chunk.Put(&state.height);
  chunk.Put(&state.scale);
  return true;
}

// A short chunk still takes effect: once one Get returns -1 the later ones fail too and zero their
// fields, and the incomplete state is applied before -1 is returned.
int IGEditorDelegate::UnserializeEditorState(const IByteChunk& chunk, int startPos) {
  EditorState state;
  int pos = chunk.Get(&state.width, startPos);
  pos = chunk.Get(&state.height, pos);
  pos = chunk.Get(&state.scale, pos);
  ApplyEditorState(state);
  return pos;
}

void IGEditorDelegate::ApplyEditorState(const EditorState& state) {
  {
    const std::lock_guard<std::mutex> lock(mStateMutex);
    if (!EditorIsOpen()) {
      mRememberedEditorState = state;
      return;
    }
    if (!state.IsSet()) return;
    if (!OnEditorThread()) {
      mPendingEditorState = state;
      return;
    }
  }
  // Done outside the lock, because the mutex is not recursive and OnEditorResized, which records a
  // new size, takes it too.
  mView->Resize(state.width, state.height, state.scale);
}

IGEditorDelegate::EditorState IGEditorDelegate::CurrentEditorState() const {
  const std::lock_guard<std::mutex> lock(mStateMutex);
  return EditorIsOpen() ? mOpenEditorState : mRememberedEditorState;
}

IGEditorDelegate::EditorState IGEditorDelegate::RememberedEditorState() const {
  const std::lock_guard<std::mutex> lock(mStateMutex);
  return mRememberedEditorState;
}

void IGEditorDelegate::OnEditorResized(const EditorState& state) {
  const std::lock_guard<std::mutex> lock(mStateMutex);
  mOpenEditorState = state;
}

bool IGEditorDelegate::OnEditorThread() const {
  return mEditorThread.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void* IGEditorDelegate::OpenWindow(void* parent) {
  return OpenEditor([parent](IEditorView& view) { return view.OpenWindow(parent); });
}

void* IGEditorDelegate::OpenEditor(const std::function<void*(IEditorView&)>& attach) {
  if (mView) return mView->GetPlatformHandle();
  if (!mEditorFactory) return nullptr;
  std::unique_ptr<IEditorView> view = mEditorFactory();
  if (!view) return nullptr;

  // A remembered state (from the last closing or a restore) sizes the new context at once;
  // Resize keeps it within the size limits and the scale range.
  const EditorState remembered = RememberedEditorState();
  if (remembered.IsSet()) view->Resize(remembered.width, remembered.height, remembered.scale);

  // Stored before mEditorOpen is raised, so a thread that sees the editor open also sees which
  // thread owns it.
  mEditorThread.store(std::this_thread::get_id(), std::memory_order_release);
  void* handle = attach(*view);  // the window exists and the screen scale is set
  if (!handle) return nullptr;

  mView = std::move(view);
  OnEditorResized({mView->Width(), mView->Height(), mView->GetDrawScale()});
  {
    const std::lock_guard<std::mutex> lock(mStateMutex);
    mPendingEditorState.reset();
  }
  // Everything handed over so far is covered by sending every value below.
  mPendingParams.store(0, std::memory_order_relaxed);
  // Cleared before the values are sent: a change that arrives meanwhile stays pending for the next
  // drain instead of being lost.
  mPendingRestore.store(false, std::memory_order_relaxed);
  mEditorOpen.store(true, std::memory_order_release);

  if (mLayout) mLayout(*mView);
  SendAllParameterValuesToEditor();
  return handle;
}

void IGEditorDelegate::CloseWindow() {
  if (!mView) return;
  {
    // Copying the size and lowering the flag under one lock keeps CurrentEditorState from seeing a
    // closed editor with an outdated remembered state.
    const std::lock_guard<std::mutex> lock(mStateMutex);
    mRememberedEditorState = {mView->Width(), mView->Height(), mView->GetDrawScale()};
    mPendingEditorState.reset();
    mEditorOpen.store(false, std::memory_order_release);
  }
  mView.reset();
}

void IGEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double normalized) {
  if (paramIdx < 0) return;
  if (EditorIsOpen() && OnEditorThread()) {
    mView->SetControlValueFromDelegate(paramIdx, normalized);
    return;
  }
  if (paramIdx >= kMaxHandoffParams) return;
  mPendingValues[static_cast<size_t>(paramIdx)].store(normalized, std::memory_order_relaxed);
  // The release pairs with the acquire exchange in DrainEditorHandoff, so whoever sees the bit
  // also sees the value; repeated changes between two drains collapse into the last one.
  mPendingParams.fetch_or(uint64_t{1} << paramIdx, std::memory_order_release);
}

void IGEditorDelegate::OnRestoreState() {
  if (EditorIsOpen() && OnEditorThread())
    SendAllParameterValuesToEditor();
  else
    mPendingRestore.store(true, std::memory_order_release);
}

void IGEditorDelegate::DrainEditorHandoff() {
  if (!mView) return;
  std::optional<EditorState> resize;
  {
    const std::lock_guard<std::mutex> lock(mStateMutex);
    resize.swap(mPendingEditorState);
  }
  if (resize) mView->Resize(resize->width, resize->height, resize->scale);

  // A restore covers the single changes, so their bits are dropped first and every parameter is
  // sent at its present value.
  if (mPendingRestore.exchange(false, std::memory_order_acquire)) {
    mPendingParams.store(0, std::memory_order_relaxed);
    SendAllParameterValuesToEditor();
    return;
  }
  uint64_t pending = mPendingParams.exchange(0, std::memory_order_acquire);
  // Bit n stands for parameter n: a mask of 5 updates parameters 0 and 2, then the loop stops.
  for (int idx = 0; pending != 0; ++idx, pending >>= 1)
    if (pending & 1)
      mView->SetControlValueFromDelegate(
          idx, mPendingValues[static_cast<size_t>(idx)].load(std::memory_order_relaxed));
}

void IGEditorDelegate::SendAllParameterValuesToEditor() {
  for (int idx = 0; idx < NParams(); ++idx)
    if (const IParam* param = GetParam(idx))
      mView->SetControlValueFromDelegate(idx, param->GetNormalized());
}
