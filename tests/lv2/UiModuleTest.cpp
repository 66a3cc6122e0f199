// The UI module (grindl_ui.so from the build tree's bundle) loaded as a host loads it, in an X
// server of the test's own: embedding into a parent window, the host's scale factor, the sizes it
// asks for and takes, port events (the knob seen to move on screen), idle and show/hide. Knob
// drags inside a real host are covered by the jalv test.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <map>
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
    std::vector<LV2_Feature> features{{LV2_URID__map, &map}, {LV2_UI__resize, &resize}};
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

}  // namespace
