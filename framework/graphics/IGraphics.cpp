// IGraphics: size, scale, platform target, controls and redraw ticks.
#include "framework/graphics/IGraphics.h"

#include <algorithm>
#include <cmath>

#include "framework/IGEditorDelegate.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IBubbleControl.h"
#include "framework/graphics/ICornerResizerControl.h"
#include "resources/EmbeddedResources.h"

// The scale limits come from the starting scale and stay fixed: a start at 1.0 allows 0.5 to 2.0.
IGraphics::IGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
    : mDelegate(dlg),
      mWidth(w),
      mHeight(h),
      mFPS(fps),
      mDrawScale(scale),
      mMinScale(scale / 2.0f),
      mMaxScale(scale * 2.0f) {}

// Controls go before the platform target, which may still be showing them.
IGraphics::~IGraphics() {
  // The bubble holds a plain pointer to its calling control, so it goes before the controls.
  mBubble.reset();
  mCornerResizer.reset();
  mControls.clear();
  mPlatform.reset();
}

// Each stage truncates, and the device size builds on the truncated window size: 333 at draw scale
// 1.5 gives 499, and at screen scale 2 that makes 998, not 999.
int IGraphics::WindowWidth() const {
  return static_cast<int>(static_cast<float>(mWidth) * mDrawScale);
}
int IGraphics::WindowHeight() const {
  return static_cast<int>(static_cast<float>(mHeight) * mDrawScale);
}
int IGraphics::DeviceWidth() const {
  return static_cast<int>(static_cast<float>(WindowWidth()) * mScreenScale);
}
int IGraphics::DeviceHeight() const {
  return static_cast<int>(static_cast<float>(WindowHeight()) * mScreenScale);
}

void IGraphics::Resize(int w, int h, float scale) {
  const Config& config = mDelegate.GetConfig();
  w = std::clamp(w, config.plugMinWidth, config.plugMaxWidth);
  h = std::clamp(h, config.plugMinHeight, config.plugMaxHeight);
  // A scale that is not a number (a damaged saved state) cannot be limited; it leaves the scale.
  if (std::isnan(scale)) scale = mDrawScale;
  scale = std::clamp(scale, mMinScale, mMaxScale);
  // Compared after limiting, so a drag past a limit does not resize the window or notify the
  // delegate again and again.
  if (w == mWidth && h == mHeight && scale == mDrawScale) return;
  mWidth = w;
  mHeight = h;
  mDrawScale = scale;
  mScaledFrames.clear();
  ResizePlatform();
  // The new size and scale must be stored by now, since the resizer reads both to find its corner.
  if (mCornerResizer) mCornerResizer->OnRescale();
  for (auto& control : mControls) control->OnRescale();
  // The bubble's box was placed for the old bounds.
  if (mBubble) mBubble->Hide();
  SetAllControlsDirty();
  // Comes last, so the delegate hears of the size when the editor's own state is complete.
  mDelegate.OnEditorResized({mWidth, mHeight, mDrawScale});
}

void IGraphics::SetScreenScale(float scale) {
  // Written as a negated comparison so that a NaN is turned away along with zero and negative
  // scales. The equality test makes the call on every tick cheap.
  if (!(scale > 0.0f) || scale == mScreenScale) return;
  mScreenScale = scale;
  mScaledFrames.clear();
  ResizePlatform();
  SetAllControlsDirty();
  // A larger screen scale means more device pixels, so the window may have outgrown the work area.
  FitWorkArea();
}

namespace {

// Device pixels of `logical` pixels at a draw scale and a screen scale, truncated as the window
// sizes are.
int DevicePixels(int logical, float drawScale, float screenScale) {
  const int window = static_cast<int>(static_cast<float>(logical) * drawScale);
  return static_cast<int>(static_cast<float>(window) * screenScale);
}

}  // namespace

// Only ever shrinks the draw scale; an editor that already fits is left as it is. The test
// truncates just as DeviceWidth and DeviceHeight do, so its answer matches the size the window
// really gets.
void IGraphics::FitWorkArea() {
  if (!mPlatform) return;
  const IPlatformWindow::Size area = mPlatform->WorkArea();
  if (area.width <= 0 || area.height <= 0) return;
  const auto fits = [&](float scale) {
    return DevicePixels(mWidth, scale, mScreenScale) <= area.width &&
           DevicePixels(mHeight, scale, mScreenScale) <= area.height;
  };
  if (fits(mDrawScale)) return;
  // For a 1000 x 600 editor at screen scale 2 in an area of 1600 x 1000, the quotients are 0.8 and
  // about 0.83, so the width decides.
  float scale = std::min(static_cast<float>(area.width) / (static_cast<float>(mWidth) * mScreenScale),
                         static_cast<float>(area.height) / (static_cast<float>(mHeight) * mScreenScale));
  // The quotient may round up past the last fitting scale.
  while (scale > mMinScale && !fits(scale)) scale = std::nextafter(scale, 0.0f);
  // The minimum scale wins over fitting, so on a very small screen the window can stay larger than
  // the area.
  Resize(mWidth, mHeight, std::max(scale, mMinScale));
}

void IGraphics::ResizePlatform() {
  if (mPlatform) mPlatform->ResizeWindow(DeviceWidth(), DeviceHeight());
}

void* IGraphics::OpenPlatform(std::unique_ptr<IPlatformWindow> platform) {
  // A platform window without a handle is not kept, and the editor's state stays as it was.
  if (!platform || !platform->Handle()) return nullptr;
  mPlatform = std::move(platform);
  // At opening only the whole part of the screen's scale counts; a fractional scale is taken
  // at the first redraw tick.
  mScreenScale = std::max(1.0f, std::floor(mPlatform->ReadScreenScale()));
  mScaledFrames.clear();
  ResizePlatform();
  SetAllControlsDirty();
  // Needs the platform and its screen scale in place, and may lower the draw scale before the
  // handle is returned.
  FitWorkArea();
  return mPlatform->Handle();
}

void* IGraphics::GetPlatformHandle() const {
  return mPlatform ? mPlatform->Handle() : nullptr;
}

bool IGraphics::PlatformSupportsMultiTouch() const {
  return mPlatform && mPlatform->SupportsMultiTouch();
}

IControl* IGraphics::AttachControl(std::unique_ptr<IControl> control, int tag, const char* group) {
  // Attached before it is stored, so that the control knows its editor from the start. The
  // returned pointer stays valid as the list grows, because only the owning pointers move.
  control->OnAttached(this, tag, group);
  mControls.push_back(std::move(control));
  return mControls.back().get();
}

void IGraphics::AttachBackground(const char* fileName) {
  const IBitmap bitmap = LoadBitmap(fileName, 1, false);
  auto background = std::make_unique<IBitmapControl>(
      IRECT(0.0f, 0.0f, static_cast<float>(bitmap.W()), static_cast<float>(bitmap.H())), bitmap);
  background->OnAttached(this, IControl::kNoTag, "");
  // Goes to the front whenever it is called, which moves the index of each control already
  // attached up by one.
  mControls.insert(mControls.begin(), std::move(background));
}

void IGraphics::AttachCornerResizer(EUIResizerMode mode, bool layoutOnResize, const IColor& color,
                                    const IColor& mouseOverColor, const IColor& dragColor,
                                    float size) {
  mResizerMode = mode;
  mLayoutOnResize = layoutOnResize;
  // The resizer, like the bubble, is kept outside mControls, so GetControl and
  // SetControlValueFromDelegate do not reach it.
  mCornerResizer =
      std::make_unique<ICornerResizerControl>(*this, size, color, mouseOverColor, dragColor);
  mCornerResizer->OnAttached(this, IControl::kNoTag, "");
}

void IGraphics::AttachBubbleControl(const IText& text) {
  mBubble = std::make_unique<IBubbleControl>(text);
  mBubble->OnAttached(this, IControl::kNoTag, "");
}

IBitmap IGraphics::CachedBitmap(const EmbeddedResource& resource, int scale, int nFrames,
                                bool framesAreHorizontal, const char* fileName) {
  // The frame count and direction are not part of the key: they belong to the returned IBitmap, so
  // bitmaps with different frame layouts can share one decoded picture.
  const auto key = std::make_pair(std::string(resource.storedName), scale);
  auto cached = mBitmapCache.find(key);
  if (cached == mBitmapCache.end()) {
    std::shared_ptr<PaintPicture> picture = DecodePicture(resource.bytes);
    // A failed decoding is not cached; the next request tries again.
    if (!picture) return {};
    cached = mBitmapCache.emplace(key, std::move(picture)).first;
  }
  return IBitmap(cached->second, nFrames, framesAreHorizontal, scale, fileName);
}

IControl* IGraphics::GetControl(int idx) const {
  if (idx < 0 || idx >= NControls()) return nullptr;
  return mControls[static_cast<size_t>(idx)].get();
}

// Several controls may show the same parameter, and each gets the value. The one the mouse holds
// is left out, so a value coming back from the host cannot pull against the user's drag.
void IGraphics::SetControlValueFromDelegate(int paramIdx, double normalized) {
  for (auto& control : mControls)
    if (control->GetParamIdx() == paramIdx && control.get() != mCapturedControl)
      control->SetValueFromDelegate(normalized);
}

void IGraphics::ShowBubbleControl(IControl* caller, float x, float y, const std::string& text,
                                  EDirection direction, float minWidth, float minHeight) {
  if (!mBubble) return;
  // Show sets the countdown to 0, so the countdown has to be started after it.
  mBubble->Show(caller, x, y, text, direction, minWidth, minHeight);
  // Without a held mouse (the wheel) nothing will hide it; it goes after a second.
  if (!mCapturedControl) mBubble->HideAfterTicks(std::max(mFPS, 1));
}

bool IGraphics::OnTick() {
  // While the mouse is held, a new screen scale waits, since taking it would resize the window in
  // mid-drag.
  if (mPlatform && !mCapturedControl) SetScreenScale(mPlatform->ReadScreenScale());
  // The handoff and the bubble's countdown run before the dirty check, so what they change counts
  // in this tick's answer.
  mDelegate.DrainEditorHandoff();
  if (mBubble) mBubble->Tick();
  return IsDirty();
}

bool IGraphics::IsDirty() const {
  if (mNeedsFullRedraw) return true;
  if (mCornerResizer && mCornerResizer->IsDirty()) return true;
  if (mBubble && mBubble->IsDirty()) return true;
  return std::any_of(mControls.begin(), mControls.end(),
                     [](const auto& c) { return c->IsDirty(); });
}

// One flag stands for the whole editor; the controls' own dirty marks are left alone.
void IGraphics::SetAllControlsDirty() {
  mNeedsFullRedraw = true;
}
