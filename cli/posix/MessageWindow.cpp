/*
 * Lays out a heading and paragraphs as wrapped lines, sizes a window to fit them and blocks until
 * that window is closed. Opening the window through the delegate calls its factory, which builds
 * the graphics and runs the layout, fixing the height and attaching two controls: the text and a
 * button. Both controls only ask the platform to close; that ends the event loop, and the window
 * is then torn down by the function that opened it.
 */
#include "cli/posix/MessageWindow.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "cli/StopRequests.h"
#include "framework/IGEditorDelegate.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "resources/EmbeddedResources.h"

namespace {

// Logical pixels.
constexpr int kWidth = 480;
constexpr int kMargin = 24;
constexpr float kHeadingSize = 20.0f;
constexpr float kTextSize = 15.0f;
constexpr float kLineHeight = 21.0f;
constexpr float kParagraphGap = 10.0f;
constexpr int kFramesPerSecond = 30;
constexpr float kButtonWidth = 96.0f;
constexpr float kButtonHeight = 32.0f;
const IColor kBackground{255, 40, 36, 34};
const IColor kButtonColor{255, 72, 66, 62};
const IColor kButtonPressedColor{255, 96, 88, 82};
const IColor kHeadingColor{255, 236, 96, 48};
const IColor kTextColor{255, 232, 228, 220};

// Words gathered into lines no wider than `width` in `style`.
std::vector<std::string> Wrap(IGraphics& g, const IText& style, const std::string& text,
                              float width) {
  // Greedy: a word joins the line while the joined text still fits, else it starts the next one.
  // With room for "no sound" but not "no sound server", the result is "no sound", "server". A
  // single word wider than the limit is not split and gets a line of its own, and empty text gives
  // no lines.
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    start = end + 1;
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && g.MeasureText(style, longer).first > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

IText Style(float size, const IColor& color) {
  IText style;
  style.size = size;
  style.fgColor = color;
  style.align = EAlign::Near;
  style.valign = EVAlign::Top;
  return style;
}

// Does nothing when the control has no graphics or the graphics no platform window.
void CloseWindowOf(const IControl& control) {
  if (IGraphics* g = control.GetUI(); g && g->GetPlatform()) g->GetPlatform()->RequestClose();
}

// The whole message, laid out once: each line with its style and its top edge. Return or
// Escape closes the window, as a dialog's default button would.
class MessageControl : public IControl {
 public:
  struct Line {
    std::string text;
    IText style;
    float top;
  };
  MessageControl(const IRECT& bounds, std::vector<Line> lines)
      : IControl(bounds), mLines(std::move(lines)) {}

  void Draw(IGraphics& g) override {
    g.FillRect(kBackground, GetRECT());
    for (const Line& line : mLines)
      g.DrawText(line.style, line.text,
                 IRECT(static_cast<float>(kMargin), line.top, static_cast<float>(kWidth - kMargin),
                       line.top + kLineHeight));
  }

  // The key is not looked at: whichever one reaches this control closes the window.
  bool OnKeyDown(float /*x*/, float /*y*/, EKey /*key*/) override {
    CloseWindowOf(*this);
    return true;
  }

 private:
  std::vector<Line> mLines;
};

// "Close": closes the window when released over it.
class CloseButton : public IControl {
 public:
  explicit CloseButton(const IRECT& bounds) : IControl(bounds) {}

  void Draw(IGraphics& g) override {
    // The pressed colour needs both flags, so dragging off a held button shows that letting go
    // there will not close.
    g.FillRect(mPressed && GetMouseIsOver() ? kButtonPressedColor : kButtonColor, GetRECT());
    IText label = Style(kTextSize, kTextColor);
    label.align = EAlign::Center;
    label.valign = EVAlign::Middle;
    g.DrawText(label, "Close", GetRECT());
  }
  void OnMouseDown(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) override {
    mPressed = true;
    // Set here because the drag handler updates the flag only once the mouse moves; without it the
    // pressed colour would depend on an earlier hover.
    SetMouseIsOver(true);
  }
  void OnMouseDrag(float x, float y, float /*dX*/, float /*dY*/, const IMouseMod& /*mod*/) override {
    SetMouseIsOver(GetRECT().Contains(x, y));
  }
  void OnMouseUp(float x, float y, const IMouseMod& /*mod*/) override {
    mPressed = false;
    SetDirty();
    // Tested against the release position, so a press can be cancelled by dragging away first.
    if (GetRECT().Contains(x, y)) CloseWindowOf(*this);
  }

 private:
  bool mPressed = false;
};

// What the graphics layer needs of an editor's owner, for a window bound to no parameters.
class MessageDelegate : public IGEditorDelegate {
 public:
  explicit MessageDelegate(const WindowMessage& message) {
    // Holds its own copy of the message but a plain pointer to the delegate, which must therefore
    // stay alive and in place while the factory can run.
    SetEditorFactory([this, message] {
      // The square size is provisional: Layout replaces the height once the lines are known.
      auto graphics = std::make_unique<IGraphics>(*this, kWidth, kWidth, kFramesPerSecond, 1.0f);
      graphics->SetResources(EmbeddedResourceSource());
      Layout(*graphics, message);
      return graphics;
    });
  }

  IParam* GetParam(int /*paramIdx*/) override { return nullptr; }
  const IParam* GetParam(int /*paramIdx*/) const override { return nullptr; }
  int NParams() const override { return 0; }
  const Config& GetConfig() const override { return mConfig; }
  void SendParameterValueFromUI(int /*paramIdx*/, double /*normalized*/) override {}

 private:
  // Lines are measured before the window exists, so its height fits them.
  void Layout(IGraphics& g, const WindowMessage& message) {
    // Comes before any Wrap call, since wrapping depends on measured text.
    g.LoadFont(kDefaultFontName, "Roboto-Regular.ttf");
    // 480 - 2 * 24 = 432, the same width that Draw gives each line, from 24 to 456.
    const float width = static_cast<float>(kWidth - 2 * kMargin);
    std::vector<MessageControl::Line> lines;
    float top = static_cast<float>(kMargin);
    const IText heading = Style(kHeadingSize, kHeadingColor);
    for (const std::string& text : Wrap(g, heading, message.heading, width)) {
      lines.push_back({text, heading, top});
      top += kLineHeight + 4.0f;
    }
    const IText body = Style(kTextSize, kTextColor);
    for (const std::string& paragraph : message.paragraphs) {
      top += kParagraphGap;
      for (const std::string& text : Wrap(g, body, paragraph, width)) {
        lines.push_back({text, body, top});
        top += kLineHeight;
      }
    }
    // With one heading line and one single-line paragraph, top goes 24, 49, 59, 80 and here 104;
    // the button then ends at 136 and the window is 160 high.
    top += static_cast<float>(kMargin);
    const IRECT button(static_cast<float>(kWidth - kMargin) - kButtonWidth, top,
                       static_cast<float>(kWidth - kMargin), top + kButtonHeight);
    const int height = static_cast<int>(button.B) + kMargin;
    // Equal minimum and maximum pin the size, as the lines are wrapped and placed only once.
    mConfig.plugWidth = mConfig.plugMinWidth = mConfig.plugMaxWidth = kWidth;
    mConfig.plugHeight = mConfig.plugMinHeight = mConfig.plugMaxHeight = height;
    g.Resize(kWidth, height, 1.0f);
    // The message control paints the background over the whole window, the button's area included,
    // so the button is attached after it.
    g.AttachControl(std::make_unique<MessageControl>(
        IRECT(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(height)),
        std::move(lines)));
    g.AttachControl(std::make_unique<CloseButton>(button));
  }

  Config mConfig{.pluginName = "Grindl",
                 .plugWidth = kWidth,
                 .plugHeight = kWidth,
                 .plugMinWidth = kWidth,
                 .plugMaxWidth = kWidth,
                 .plugMinHeight = 1,
                 .plugMaxHeight = 4 * kWidth};
};

}  // namespace

bool ShowMessageWindow(const WindowMessage& message) {
  // Made before the window opens, as in the live command, so that signal handling is in place
  // before X can start threads.
  StopRequests stops;
  MessageDelegate delegate(message);
  if (!delegate.OpenWindow(nullptr)) return false;
  stops.RunWindow(*delegate.GetUI()->GetPlatform());
  delegate.CloseWindow();
  return true;
}
