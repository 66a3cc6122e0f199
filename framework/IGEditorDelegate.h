// The editor side of a plug-in: the editor factory and layout function the plug-in registers,
// opening and closing the editor, the editor state that saved chunks carry (width, height, draw
// scale) and, while no editor is open, the state remembered from the last closing or restore.
//
// Threads: the editor is opened, used and closed on one thread, the editor's (the host's
// user-interface thread). Parameter changes and state restores may arrive on any thread: on the
// editor's thread they reach the controls at once; from elsewhere they are handed over without a
// lock and applied on the editor's next redraw tick. The editor state is kept under a small lock
// so that chunks can be written from any thread while the editor is open.
//
// Graphics boundary: this class reaches the editor only through IEditorView, which the graphics
// layer implements, so a binary that registers no editor factory links no cairo, X11 or FreeType.
// The few members typed with the graphics layer's own classes (SetLayoutFunction, OpenEditorOn,
// GetUI) are defined by that layer (framework/graphics/IGEditorDelegateGraphics.cpp): only code
// that draws an editor calls them.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "framework/IByteChunk.h"
#include "framework/IEditorView.h"
#include "framework/IEditorDelegate.h"
#include "framework/IParam.h"
#include "framework/IPlugConfig.h"

class IGraphics;        // the graphics layer's view (implements IEditorView)
class IPlatformWindow;  // the graphics layer's window or offscreen target

class IGEditorDelegate : public IEditorDelegate {
 public:
  struct EditorState {
    int width = 0;
    int height = 0;
    float scale = 0.0f;  // draw scale; any zero field means "nothing remembered"

    bool IsSet() const { return width != 0 && height != 0 && scale != 0.0f; }
  };

  // Makes a new graphics context bound to this delegate (called when the editor opens).
  using EditorFactory = std::function<std::unique_ptr<IEditorView>()>;
  // Builds the controls in a new graphics context.
  using LayoutFunction = std::function<void(IGraphics*)>;

  IGEditorDelegate();
  ~IGEditorDelegate() override;

  // What the editor reads of the plug-in; IPluginBase's members of the same names provide them.
  virtual IParam* GetParam(int paramIdx) = 0;
  virtual const IParam* GetParam(int paramIdx) const = 0;
  virtual int NParams() const = 0;
  virtual const Config& GetConfig() const = 0;

  // Construction thread: the plug-in registers how its editor is made.
  void SetEditorFactory(EditorFactory factory) { mEditorFactory = std::move(factory); }
  void SetLayoutFunction(LayoutFunction layout);  // defined by the graphics layer

  // Appends width, height (32-bit signed) and draw scale (32-bit float).
  bool SerializeEditorState(IByteChunk& chunk) const;
  // Reads the three fields from startPos; returns the position after them, or -1 when the chunk
  // ended early (missing fields read as 0). Applies them to an open editor or remembers them.
  int UnserializeEditorState(const IByteChunk& chunk, int startPos);

  // Editor thread. Opens the editor in a window inside `parent` (a platform window handle, or
  // nullptr for a window of its own) and returns the window's handle; nullptr when there is no
  // editor or no window could be made. An open editor is left as it is.
  virtual void* OpenWindow(void* parent);
  // Editor thread. The same on a given platform target (offscreen rendering, tests); defined by
  // the graphics layer.
  void* OpenEditorOn(std::unique_ptr<IPlatformWindow> platform);
  // Editor thread. Remembers the editor's size and scale, then destroys it with its controls.
  virtual void CloseWindow();
  virtual bool EditorIsOpen() const { return mEditorOpen.load(std::memory_order_acquire); }
  // Editor thread: the open editor's graphics context, or nullptr; defined by the graphics layer.
  IGraphics* GetUI() const;

  // Any thread. The state written to chunks now: the open editor's, or the remembered one.
  virtual EditorState CurrentEditorState() const;
  EditorState RememberedEditorState() const;

  // Any thread (see the header comment).
  void SendParameterValueFromDelegate(int paramIdx, double normalized) override;
  void OnRestoreState() override;

  // Editor thread, on every redraw tick: applies what other threads handed over.
  void DrainEditorHandoff();
  // Editor thread: the open editor now has this size and draw scale.
  void OnEditorResized(const EditorState& state);

  // Parameter changes from other threads are handed over for this many parameters.
  static constexpr int kMaxHandoffParams = 64;

 protected:
  // Called by UnserializeEditorState: resizes an open editor to a complete state (a state with a
  // zero leaves it unchanged); a closed editor remembers the values as they are.
  virtual void ApplyEditorState(const EditorState& state);

 private:
  // Makes the view, attaches it (opens its window or target), lays it out and shows the values.
  void* OpenEditor(const std::function<void*(IEditorView&)>& attach);
  bool OnEditorThread() const;
  void SendAllParameterValuesToEditor();

  EditorFactory mEditorFactory;
  std::function<void(IEditorView&)> mLayout;  // the layout function, given the view it made
  std::unique_ptr<IEditorView> mView;         // editor thread only

  std::atomic<bool> mEditorOpen{false};
  std::atomic<std::thread::id> mEditorThread{};

  mutable std::mutex mStateMutex;  // guards the three states below
  EditorState mRememberedEditorState;
  EditorState mOpenEditorState;
  std::optional<EditorState> mPendingEditorState;

  // Lock-free handoff of parameter values: value first, then its bit in the mask.
  std::array<std::atomic<double>, kMaxHandoffParams> mPendingValues{};
  std::atomic<uint64_t> mPendingParams{0};
  std::atomic<bool> mPendingRestore{false};
};
