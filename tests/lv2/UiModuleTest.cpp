// The UI module (grindl_ui.so from the build tree's bundle) loaded as a host loads it, in an X
// server of the test's own: embedding into a parent window, the host's scale factor, the sizes it
// asks for and takes, port events (the knob seen to move on screen), idle and show/hide; and a
// table of host mistakes, each in a process of its own, which the UI must survive without taking
// the host down or leaving it changed. Knob drags inside a real host are covered by the jalv test.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/lv2/GrindlLv2Uris.h"
#include "plugin/GrindlParams.h"
#include "tests/support/DirectRender.h"
#include "tests/support/Subprocess.h"
#include "tests/support/WaitUntil.h"

// Xlib after everything else: its macros (None, Bool, Status) clash with names in other headers.
#include "tests/support/PanelPictures.h"

namespace {

// An X server of the test's own, with a connection to it; the UI opens its own connection too.
// Its screen holds the panel at twice its size with room for a host's menu and title bars.
class XServer {
 public:
  XServer() {
    if (mServer.Name().empty()) return;
    setenv("DISPLAY", mServer.Name().c_str(), 1);
    mDisplay = XOpenDisplay(mServer.Name().c_str());
  }
  ~XServer() {
    if (mDisplay) XCloseDisplay(mDisplay);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  Display* Get() const { return mDisplay; }

 private:
  VirtualDisplay mServer{"1920x1200x24"};
  Display* mDisplay = nullptr;
};

// What a host gives a UI and what it hears back.
struct TestHost {
  std::map<std::string, LV2_URID> ids;
  LV2_URID_Map map{
      this, [](LV2_URID_Map_Handle h, const char* uri) {
        auto& known = static_cast<TestHost*>(h)->ids;
        return known.emplace(uri, static_cast<LV2_URID>(known.size() + 1)).first->second;
      }};
  std::vector<std::pair<int, int>> sizes;  // asked for through ui:resize
  std::vector<std::pair<uint32_t, float>> writes;
  std::vector<std::pair<uint32_t, bool>> touches;  // gestures begun (true) and ended (false)
  LV2UI_Touch touch{this, [](LV2UI_Feature_Handle h, uint32_t port, bool grabbed) {
                      static_cast<TestHost*>(h)->touches.emplace_back(port, grabbed);
                    }};
  LV2UI_Resize resize{this, [](LV2UI_Feature_Handle h, int w, int hh) {
                        static_cast<TestHost*>(h)->sizes.emplace_back(w, hh);
                        return 0;
                      }};
  float scaleFactor = 0.0f;
  LV2_Options_Option options[2]{};

  static void Write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                    const void* buffer) {
    if (protocol == 0 && size == sizeof(float))
      static_cast<TestHost*>(controller)
          ->writes.emplace_back(port, *static_cast<const float*>(buffer));
  }

  std::vector<LV2_Feature> Features(void* parent) {
    std::vector<LV2_Feature> features{
        {LV2_URID__map, &map}, {LV2_UI__resize, &resize}, {LV2_UI__touch, &touch}};
    if (parent) features.push_back({LV2_UI__parent, parent});
    if (scaleFactor > 0.0f) {
      options[0] = {LV2_OPTIONS_INSTANCE,
                    0,
                    map.map(this, LV2_UI__scaleFactor),
                    sizeof(float),
                    map.map(this, LV2_ATOM__Float),
                    &scaleFactor};
      options[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
      features.push_back({LV2_OPTIONS__options, options});
    }
    return features;
  }
};

class UiModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(mX.Get(), nullptr) << "Xvfb did not start";
    mModule = dlopen(GRINDL_LV2_BUNDLE "/grindl_ui.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(mModule, nullptr) << dlerror();
    const auto entry =
        reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(mModule, "lv2ui_descriptor"));
    ASSERT_NE(entry, nullptr);
    mDescriptor = entry(0);
    ASSERT_NE(mDescriptor, nullptr);
    EXPECT_STREQ(mDescriptor->URI, grindl_lv2::kUiUri);
    EXPECT_EQ(entry(1), nullptr);
  }
  void TearDown() override {
    if (mModule) dlclose(mModule);
  }

  LV2UI_Handle Instantiate(TestHost& host, void* parent, LV2UI_Widget* widget) {
    std::vector<LV2_Feature> features = host.Features(parent);
    std::vector<const LV2_Feature*> list;
    for (const LV2_Feature& f : features) list.push_back(&f);
    list.push_back(nullptr);
    return mDescriptor->instantiate(mDescriptor, grindl_lv2::kStereoUri, GRINDL_LV2_BUNDLE "/",
                                    &TestHost::Write, &host, widget, list.data());
  }
  // One round of the UI's idle work: 0 while open, 1 once closed.
  int IdleOnce(LV2UI_Handle ui) {
    const auto* idle = static_cast<const LV2UI_Idle_Interface*>(
        mDescriptor->extension_data(LV2_UI__idleInterface));
    return idle->idle(ui);
  }
  // Idles the UI, as a host does, until `done` holds (under a deadline); false if it never does
  // or the UI closes.
  bool IdleUntil(LV2UI_Handle ui, const std::function<bool()>& done) {
    return WaitUntil([&] { return IdleOnce(ui) == 0 && done(); }, 10.0);
  }
  Window ParentOf(Window window) const {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(mX.Get(), window, &root, &parent, &children, &count);
    if (children) XFree(children);
    return parent;
  }

  XServer mX;
  void* mModule = nullptr;
  const LV2UI_Descriptor* mDescriptor = nullptr;
};

TEST_F(UiModuleTest, EmbedsAtTheHostsScaleAndFollowsTheSizeTheHostSets) {
  TestHost host;
  host.scaleFactor = 2.0f;
  const Window parent =
      XCreateSimpleWindow(mX.Get(), DefaultRootWindow(mX.Get()), 0, 0, 900, 1000, 0, 0, 0);
  XMapWindow(mX.Get(), parent);
  XSync(mX.Get(), False);
  LV2UI_Widget widget = nullptr;
  LV2UI_Handle ui =
      Instantiate(host, reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), &widget);
  ASSERT_NE(ui, nullptr);
  ASSERT_NE(widget, nullptr);
  const auto panel = static_cast<Window>(reinterpret_cast<uintptr_t>(widget));
  XSync(mX.Get(), False);
  EXPECT_EQ(ParentOf(panel), parent);
  // 409 x 431 at draw scale 1.1 is 449 x 474; the host's scale factor doubles it.
  ASSERT_FALSE(host.sizes.empty());
  EXPECT_EQ(host.sizes.back(), std::make_pair(898, 948));

  // Port events move the controls and are not echoed back to the host: BASS, drawn at its
  // default 5 so far, turns to 9 on screen.
  const ReferencePanel before(direct_render::Defaults(), host.scaleFactor);
  const ReferencePanel after(direct_render::With({{kBass, 9.0}}), host.scaleFactor);
  ASSERT_TRUE(before.Image() && after.Image());
  const PixelRect knob = after.ControlRect(kBass);
  const auto shows = [&](const ReferencePanel& reference) {
    return RegionMatch(CaptureWindow(mX.Get(), panel).get(), 0, 0, reference.Image(), knob);
  };
  const float bass = 9.0f;
  mDescriptor->port_event(ui, kBass, sizeof bass, 0, &bass);
  EXPECT_TRUE(IdleUntil(ui, [&] { return shows(after) > 0.99; }))
      << "BASS does not show 9: " << shows(after) << " of its pixels match";
  EXPECT_LT(shows(before), 0.99) << "BASS still shows its default 5";
  EXPECT_TRUE(host.writes.empty());

  // The host sets a size: the panel zooms to fit it (draw scale 1 at scale factor 2).
  const auto* resize =
      static_cast<const LV2UI_Resize*>(mDescriptor->extension_data(LV2_UI__resize));
  ASSERT_NE(resize, nullptr);
  EXPECT_EQ(resize->ui_resize(ui, 818, 862), 0);
  XWindowAttributes attributes{};
  EXPECT_TRUE(IdleUntil(ui, [&] {
    XGetWindowAttributes(mX.Get(), panel, &attributes);
    return attributes.width == 818 && attributes.height == 862;
  })) << attributes.width << " x " << attributes.height;
  EXPECT_EQ(host.sizes.back(), std::make_pair(818, 862));

  // The window destroyed under the UI (the host's window went): idle says it is closed.
  XDestroyWindow(mX.Get(), panel);
  XSync(mX.Get(), False);
  EXPECT_TRUE(WaitUntil([&] { return IdleOnce(ui) == 1; }, 10.0));
  mDescriptor->cleanup(ui);
  XDestroyWindow(mX.Get(), parent);
}

TEST_F(UiModuleTest, WithoutAParentShowOpensAWindowOfItsOwnAtTheServersScale) {
  TestHost host;
  LV2UI_Widget widget = nullptr;
  LV2UI_Handle ui = Instantiate(host, nullptr, &widget);
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(widget, nullptr);
  const auto* show =
      static_cast<const LV2UI_Show_Interface*>(mDescriptor->extension_data(LV2_UI__showInterface));
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(show->show(ui), 0);
  EXPECT_TRUE(IdleUntil(ui, [&] { return !host.sizes.empty(); }));
  ASSERT_FALSE(host.sizes.empty());
  EXPECT_EQ(host.sizes.back(), std::make_pair(449, 474));  // 96 DPI: 1:1 pixels
  EXPECT_EQ(show->hide(ui), 0);
  EXPECT_EQ(show->show(ui), 0);  // and again
  EXPECT_EQ(IdleOnce(ui), 0);
  mDescriptor->cleanup(ui);
}

// Host mistakes and host-side leftovers, one process each: a crash or an exit of Xlib's ends only
// the case. A case returns "" when the UI behaved, else what went wrong. Each opens an X
// connection of its own, as a host has.
class UiHostMistakes : public UiModuleTest {
 public:
  std::string ParentThatDoesNotExist();
  std::string ResizeThroughTheInterfacesOwnHandle();
  std::string ExtensionDataWithoutAUri();
  std::string TheHostsErrorHandlerStays();
  std::string CleanupInTheMiddleOfADrag();
  std::string WindowGoneInTheMiddleOfADrag();

 protected:
  // A window of the host's, mapped, for the UI to embed into.
  static Window HostWindow(Display* display) {
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 600, 600, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
  }
  static void* AsParent(Window window) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
  }
  // Presses the left button on BASS of the embedded panel (as the server would deliver it) and
  // idles until the host hears the gesture begin.
  std::string GrabBass(Display* display, LV2UI_Handle ui, Window panel, const TestHost& host) {
    const PixelRect knob = ReferencePanel(direct_render::Defaults()).ControlRect(kBass);
    XEvent press{};
    press.xbutton.type = ButtonPress;
    press.xbutton.display = display;
    press.xbutton.window = panel;
    press.xbutton.root = DefaultRootWindow(display);
    press.xbutton.x = (knob.left + knob.right) / 2;
    press.xbutton.y = (knob.top + knob.bottom) / 2;
    press.xbutton.button = Button1;
    press.xbutton.same_screen = True;
    XSendEvent(display, panel, False, ButtonPressMask, &press);
    XSync(display, False);
    const std::pair<uint32_t, bool> begun{kBass, true};
    if (!IdleUntil(ui, [&] { return !host.touches.empty(); }) || host.touches != std::vector{begun})
      return "a press on BASS began no gesture";
    return "";
  }
  // Every gesture begun has ended, BASS's last.
  static std::string GesturesEnded(const TestHost& host) {
    std::map<uint32_t, int> open;
    for (const auto& [port, grabbed] : host.touches) open[port] += grabbed ? 1 : -1;
    for (const auto& [port, count] : open)
      if (count != 0) return "port " + std::to_string(port) + " is still grabbed";
    const std::pair<uint32_t, bool> ended{kBass, false};
    if (host.touches.empty() || host.touches.back() != ended) return "BASS's gesture never ended";
    return "";
  }
};

struct UiMistake {
  const char* name;
  std::string (UiHostMistakes::*run)();
};
void PrintTo(const UiMistake& mistake, std::ostream* os) {
  *os << mistake.name;
}

// A parent id that names no window: no UI (instead of Xlib ending the host inside instantiate)
// and one line on stderr that says why.
std::string UiHostMistakes::ParentThatDoesNotExist() {
  Display* display = XOpenDisplay(nullptr);
  const Window gone = HostWindow(display);
  XDestroyWindow(display, gone);
  XSync(display, False);
  std::FILE* said = std::tmpfile();
  const int stderrCopy = dup(STDERR_FILENO);
  std::fflush(stderr);
  dup2(fileno(said), STDERR_FILENO);
  TestHost host;
  LV2UI_Widget widget = nullptr;
  LV2UI_Handle ui = Instantiate(host, AsParent(gone), &widget);
  std::fflush(stderr);
  dup2(stderrCopy, STDERR_FILENO);
  std::string text(4096, '\0');
  std::rewind(said);
  text.resize(std::fread(text.data(), 1, text.size(), said));
  if (ui) return "a UI inside a window that does not exist";
  if (widget) return "a widget without a UI";
  if (std::count(text.begin(), text.end(), '\n') != 1 || text.back() != '\n' ||
      text.find("parent window") == std::string::npos)
    return "stderr said '" + text + "', not one line about the parent window";
  return "";
}

// The UI's resize interface called with the struct's own handle (null) instead of the UI's:
// refused; with the UI's it still works.
std::string UiHostMistakes::ResizeThroughTheInterfacesOwnHandle() {
  Display* display = XOpenDisplay(nullptr);
  TestHost host;
  LV2UI_Widget widget = nullptr;
  LV2UI_Handle ui = Instantiate(host, AsParent(HostWindow(display)), &widget);
  if (!ui) return "no UI";
  const auto* resize =
      static_cast<const LV2UI_Resize*>(mDescriptor->extension_data(LV2_UI__resize));
  if (resize->ui_resize(resize->handle, 818, 862) == 0) return "resizing no UI succeeded";
  if (resize->ui_resize(ui, 818, 862) != 0) return "resizing the UI failed";
  mDescriptor->cleanup(ui);
  return "";
}

std::string UiHostMistakes::ExtensionDataWithoutAUri() {
  return mDescriptor->extension_data(nullptr) ? "an interface for no URI" : "";
}

// A UI opened without a parent (the show interface) leaves the host's X error handler in place
// after every call, and the host's own errors still reach it after cleanup.
std::string UiHostMistakes::TheHostsErrorHandlerStays() {
  static int hostErrors = 0;
  const XErrorHandler hosts = [](Display*, XErrorEvent*) { return ++hostErrors, 0; };
  Display* display = XOpenDisplay(nullptr);
  XSetErrorHandler(hosts);
  std::string failure;
  const auto check = [&](const char* after) {
    const XErrorHandler current = XSetErrorHandler(hosts);
    if (current != hosts && failure.empty())
      failure = std::string("after ") + after + " the X error handler is no longer the host's";
  };
  TestHost host;
  LV2UI_Widget widget = nullptr;
  LV2UI_Handle ui = Instantiate(host, nullptr, &widget);
  if (!ui) return "no UI";
  check("instantiate");
  const auto* show =
      static_cast<const LV2UI_Show_Interface*>(mDescriptor->extension_data(LV2_UI__showInterface));
  show->show(ui);
  check("show");
  if (!IdleUntil(ui, [&] { return !host.sizes.empty(); })) return "the window never showed";
  check("idle");
  show->hide(ui);
  check("hide");
  show->show(ui);
  IdleOnce(ui);
  mDescriptor->cleanup(ui);
  check("cleanup");
  XMapWindow(display, static_cast<Window>(0x7ffffff));  // no such window
  XSync(display, False);
  if (failure.empty() && hostErrors != 1)
    failure = "the host's error reached its handler " + std::to_string(hostErrors) + " times";
  return failure;
}

// The UI cleaned up, or its window destroyed, while the user holds a knob: the host hears the end
// of the gesture it heard begin.
std::string UiHostMistakes::CleanupInTheMiddleOfADrag() {
  Display* display = XOpenDisplay(nullptr);
  TestHost host;
  LV2UI_Widget widget = nullptr;
  LV2UI_Handle ui = Instantiate(host, AsParent(HostWindow(display)), &widget);
  if (!ui) return "no UI";
  const std::string grabbed =
      GrabBass(display, ui, static_cast<Window>(reinterpret_cast<uintptr_t>(widget)), host);
  if (!grabbed.empty()) return grabbed;
  mDescriptor->cleanup(ui);
  return GesturesEnded(host);
}

std::string UiHostMistakes::WindowGoneInTheMiddleOfADrag() {
  Display* display = XOpenDisplay(nullptr);
  TestHost host;
  LV2UI_Widget widget = nullptr;
  const Window parent = HostWindow(display);
  LV2UI_Handle ui = Instantiate(host, AsParent(parent), &widget);
  if (!ui) return "no UI";
  const std::string grabbed =
      GrabBass(display, ui, static_cast<Window>(reinterpret_cast<uintptr_t>(widget)), host);
  if (!grabbed.empty()) return grabbed;
  XDestroyWindow(display, parent);
  XSync(display, False);
  if (!WaitUntil([&] { return IdleOnce(ui) == 1; }, 10.0)) return "the UI never saw its window go";
  std::string ended = GesturesEnded(host);
  mDescriptor->cleanup(ui);
  return ended;
}

class UiHostMistakeTable : public UiHostMistakes,
                           public ::testing::WithParamInterface<UiMistake> {};

TEST_P(UiHostMistakeTable, TheHostSurvivesAndTheUiBehaves) {
  EXPECT_EQ(RunInOwnProcess([this] { return (this->*GetParam().run)(); }), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UiHostMistakeTable,
    ::testing::Values(
        UiMistake{"ParentThatDoesNotExist", &UiHostMistakes::ParentThatDoesNotExist},
        UiMistake{"ResizeThroughTheInterfacesOwnHandle",
                  &UiHostMistakes::ResizeThroughTheInterfacesOwnHandle},
        UiMistake{"ExtensionDataWithoutAUri", &UiHostMistakes::ExtensionDataWithoutAUri},
        UiMistake{"TheHostsErrorHandlerStays", &UiHostMistakes::TheHostsErrorHandlerStays},
        UiMistake{"CleanupInTheMiddleOfADrag", &UiHostMistakes::CleanupInTheMiddleOfADrag},
        UiMistake{"WindowGoneInTheMiddleOfADrag", &UiHostMistakes::WindowGoneInTheMiddleOfADrag}),
    [](const ::testing::TestParamInfo<UiMistake>& c) { return std::string(c.param.name); });

}  // namespace
