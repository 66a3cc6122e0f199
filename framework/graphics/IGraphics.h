// IGraphics: one editor's graphics context. It holds the editor's logical size (pixels at draw
// scale 1), its draw scale (the user's zoom, limited to half and twice the scale it was created
// with) and the screen scale (device pixels per pixel: DPI / 96), the controls in drawing order
// (background first) with the resize handle and the value bubble held apart, the pictures and
// fonts it loaded, and the mouse state. It draws through the painter (Painter.h) into whatever
// its platform target shows: a real window (X11Window) or an offscreen image (OffscreenPlatform).
//
// Everything here runs on the editor's thread. Mouse coordinates are logical pixels; the platform
// divides device pixels by GetTotalScale(). The editor delegate drives it as an IEditorView
// (open, resize, values from the parameters).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/IEditorView.h"
#include "framework/graphics/IBitmap.h"
#include "framework/graphics/IColor.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IMouseMod.h"
#include "framework/graphics/IPlatformWindow.h"
#include "framework/graphics/IRECT.h"
#include "framework/graphics/IResourceSource.h"
#include "framework/graphics/IText.h"
#include "framework/graphics/Painter.h"

class IGEditorDelegate;
class ICornerResizerControl;
struct EmbeddedResource;
class IBubbleControl;

// The resize handle changes the draw scale; the logical size stays.
enum class EUIResizerMode { Scale };
enum class EDirection { Vertical, Horizontal };

class IGraphics : public IEditorView {
 public:
  IGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale);
  ~IGraphics() override;
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // --- Size and scale -------------------------------------------------------------------------
  int Width() const final { return mWidth; }
  int Height() const final { return mHeight; }
  float GetDrawScale() const final { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  float GetTotalScale() const { return mDrawScale * mScreenScale; }
  float GetMinScale() const { return mMinScale; }
  float GetMaxScale() const { return mMaxScale; }
  int FPS() const { return mFPS; }
  // The window at screen scale 1: each logical dimension times the draw scale, truncated.
  int WindowWidth() const;
  int WindowHeight() const;
  // The window in device pixels: the window size times the screen scale, truncated.
  int DeviceWidth() const;
  int DeviceHeight() const;
  IRECT GetBounds() const {
    return IRECT(0.0f, 0.0f, static_cast<float>(mWidth), static_cast<float>(mHeight));
  }

  // Sets the logical size (limited to the plug-in's size limits) and the draw scale (limited to
  // its range), resizes the window and re-scales the controls. The layout is not run again.
  void Resize(int w, int h, float scale) override;
  // Takes a new screen scale and resizes the window to match. A window that would not fit the
  // screen's work area gets the largest draw scale that fits (not below the smallest scale).
  void SetScreenScale(float scale);

  // --- Platform target ------------------------------------------------------------------------
  // Attaches the target, takes the whole part of its screen scale and sizes it (fitting its work
  // area, as SetScreenScale does); returns its handle, or nullptr (and keeps no target) when
  // there is none.
  void* OpenPlatform(std::unique_ptr<IPlatformWindow> platform);
  // A real window inside `parent` (nullptr: a top-level window of its own).
  void* OpenWindow(void* parent) override;
  void* GetPlatformHandle() const override;
  IPlatformWindow* GetPlatform() const { return mPlatform.get(); }

  IGEditorDelegate& GetDelegate() const { return mDelegate; }
  // Where the pictures and fonts are found; the binary's editor factory hands it in (it must
  // outlive this context). Until then nothing is found.
  void SetResources(const IResourceSource& source) { mResources = &source; }
  const IResourceSource& GetResources() const { return *mResources; }

  // --- Controls -------------------------------------------------------------------------------
  // Adds a control at the end of the drawing order and returns it.
  IControl* AttachControl(std::unique_ptr<IControl> control, int tag = IControl::kNoTag,
                          const char* group = "");
  // A bitmap control showing the whole picture `fileName`, placed first so it draws behind all.
  void AttachBackground(const char* fileName);
  // The resize handle in the bottom-right corner, `size` screen pixels wide.
  void AttachCornerResizer(EUIResizerMode mode, bool layoutOnResize, const IColor& color,
                           const IColor& mouseOverColor, const IColor& dragColor, float size);
  void AttachBubbleControl(const IText& text = IText{});

  int NControls() const { return static_cast<int>(mControls.size()); }
  IControl* GetControl(int idx) const;
  ICornerResizerControl* GetCornerResizer() const { return mCornerResizer.get(); }
  IBubbleControl* GetBubbleControl() const { return mBubble.get(); }
  EUIResizerMode GetResizerMode() const { return mResizerMode; }
  bool GetLayoutOnResize() const { return mLayoutOnResize; }

  // A value from the parameter's side for every control bound to `paramIdx`, except one the
  // user holds with the mouse.
  void SetControlValueFromDelegate(int paramIdx, double normalized) override;
  // Shows the value bubble for `caller` pointing at x, y with at least the given content size.
  void ShowBubbleControl(IControl* caller, float x, float y, const std::string& text,
                         EDirection direction, float minWidth, float minHeight);

  // --- Settings -------------------------------------------------------------------------------
  void EnableMouseOver(bool enable) { mMouseOverEnabled = enable; }
  bool MouseOverEnabled() const { return mMouseOverEnabled; }
  void EnableMultiTouch(bool enable) { mMultiTouchEnabled = enable; }
  bool MultiTouchEnabled() const { return mMultiTouchEnabled; }
  bool PlatformSupportsMultiTouch() const;
  void EnableTooltips(bool enable) { mTooltipsEnabled = enable; }
  bool TooltipsEnabled() const { return mTooltipsEnabled; }

  // --- Resources ------------------------------------------------------------------------------
  // Registers the embedded font `fileName` under `fontID`; false when it cannot be read.
  bool LoadFont(const char* fontID, const char* fileName);
  bool HasFont(const std::string& fontID) const { return mFonts.count(fontID) != 0; }
  // The embedded picture `fileName` searched from `targetScale` (0: the screen's scale), cut into
  // `nFrames` frames. Decoded pictures are cached by name and scale. A missing picture gives a
  // bitmap without frames.
  IBitmap LoadBitmap(const char* fileName, int nFrames = 1, bool framesAreHorizontal = false,
                     int targetScale = 0);

  // --- Mouse (logical coordinates) ------------------------------------------------------------
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  // The pointer moved with no button held.
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  // The pointer left the editor.
  void OnMouseOut();
  // `wheelDelta` in the platforms' units, 120 per notch; finer deltas count as no notch.
  void OnMouseWheel(float x, float y, const IMouseMod& mod, int wheelDelta);
  // The control holding the mouse (pressed and not yet released), or nullptr.
  IControl* GetCapturedControl() const { return mCapturedControl; }
  IControl* GetMouseOverControl() const { return mMouseOverControl; }
  void HideMouseCursor(bool hide);
  bool MouseCursorHidden() const { return mCursorHidden; }

  // --- Keys -----------------------------------------------------------------------------------
  // Offered to the controls from the topmost down until one acts on it; false when none did.
  bool OnKeyDown(float x, float y, EKey key);

  // --- Redrawing ------------------------------------------------------------------------------
  // One redraw tick (up to FPS times a second): follows a changed screen scale while no drag
  // holds the mouse, applies what other threads handed over, ages the value bubble. Returns true
  // when something needs drawing.
  bool OnTick();
  bool IsDirty() const;
  void SetAllControlsDirty();
  // Draws the whole editor at the total scale through `painter`, whose origin is the window's
  // corner.
  void Draw(Painter& painter);

  // --- Drawing, for controls during Draw ------------------------------------------------------
  // Frame `frame` (0-based) of `bitmap` centred in `bounds`, at full opacity.
  void DrawBitmapFrame(const IBitmap& bitmap, const IRECT& bounds, int frame);
  void FillRect(const IColor& color, const IRECT& bounds);
  void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3,
                    float y3);
  // A rounded box with a small pointer; `pointerX`, `pointerY` is where the pointer's tip is.
  void DrawBubble(const IRECT& box, float cornerRadius, float pointerX, float pointerY,
                  const IColor& fill, const IColor& outline);
  void DrawText(const IText& text, const std::string& str, const IRECT& bounds);
  // The logical width and height `str` takes in `text`'s style.
  std::pair<float, float> MeasureText(const IText& text, const std::string& str);

 private:
  IControl* ControlAt(float x, float y) const;
  // The control a press at x, y goes to, or nullptr when there is none, the host took the press,
  // or it is a right-button press.
  IControl* PressTarget(float x, float y, const IMouseMod& mod) const;
  void UpdateMouseOver(float x, float y, const IMouseMod& mod);
  // The bitmap of the embedded picture `resource`, whose pixels are for `scale`, decoded once
  // and kept by its stored name, so that names differing only in case share one picture.
  IBitmap CachedBitmap(const EmbeddedResource& resource, int scale, int nFrames,
                       bool framesAreHorizontal, const char* fileName);
  // The font of `text`'s style (nullptr: the system's).
  const PaintFont* FontOf(const IText& text) const;
  void ResizePlatform();
  // Lowers the draw scale until the window fits the platform's work area, if it does not.
  void FitWorkArea();

  IGEditorDelegate& mDelegate;
  int mWidth;
  int mHeight;
  int mFPS;
  float mDrawScale;
  float mMinScale;
  float mMaxScale;
  float mScreenScale = 1.0f;

  std::unique_ptr<IPlatformWindow> mPlatform;
  const IResourceSource* mResources = &NoResources();
  std::vector<std::unique_ptr<IControl>> mControls;
  std::unique_ptr<ICornerResizerControl> mCornerResizer;
  std::unique_ptr<IBubbleControl> mBubble;
  EUIResizerMode mResizerMode = EUIResizerMode::Scale;
  bool mLayoutOnResize = false;

  bool mMouseOverEnabled = false;
  bool mMultiTouchEnabled = false;
  bool mTooltipsEnabled = false;
  bool mCursorHidden = false;
  bool mNeedsFullRedraw = true;
  IControl* mCapturedControl = nullptr;
  IControl* mMouseOverControl = nullptr;

  std::map<std::string, std::shared_ptr<PaintFont>> mFonts;
  std::map<std::pair<std::string, int>, std::shared_ptr<PaintPicture>> mBitmapCache;
  // Frames already scaled to the device: picture, frame, and the destination's sub-pixel offset
  // in 1/64 pixels. Emptied whenever the total scale changes.
  struct ScaledFrameKey {
    const void* picture;
    int frame;
    int fracX;
    int fracY;
    auto operator<=>(const ScaledFrameKey&) const = default;
  };
  std::map<ScaledFrameKey, std::shared_ptr<PaintPicture>> mScaledFrames;
  Painter* mPainter = nullptr;  // set while Draw runs
};
