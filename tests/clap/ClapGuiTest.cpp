// The pedal panel of Grindl.clap in a parent window of the host's, in an X server of the test's
// own at 96 and 192 DPI (Xft.dpi, as desktops set it) or at the scale the host sets: embedded at
// the panel's size at that scale, driven by the host's timers only, and a drag on BASS (posted to
// the window as the server would deliver it) reaches the host as a gesture begin, values and a
// gesture end, the values being the plug-in's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/GrindlParams.h"
#include "tests/clap/ClapTestHost.h"
#include "tests/support/DirectRender.h"
#include "tests/support/Subprocess.h"
#include "tests/support/WaitUntil.h"

// Xlib after everything else: its macros (None, Bool, Status) clash with names in other headers.
#include <X11/Xatom.h>

#include "tests/support/PanelPictures.h"

namespace {

using clap_test::Host;
using clap_test::Module;
using clap_test::Sent;

struct DpiCase {
  int dpi;
  double hostScale;  // given through set_scale before the panel opens; 0 for none
  uint32_t width;    // 409 x 431 at draw scale 1.1, times the host's scale or dpi / 96
  uint32_t height;
};

void PrintTo(const DpiCase& c, std::ostream* os) {
  *os << c.dpi << " DPI, host scale " << c.hostScale;
}

class ClapGuiTest : public ::testing::TestWithParam<DpiCase> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(mServer.Name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", mServer.Name().c_str(), 1);
    mX = XOpenDisplay(mServer.Name().c_str());
    ASSERT_NE(mX, nullptr);
    // Xft.dpi in the root window's resources; this connection stays open, as a settings
    // daemon's does (Xvfb forgets the resources when its last client leaves).
    const std::string resources = "Xft.dpi:\t" + std::to_string(GetParam().dpi) + "\n";
    XChangeProperty(mX, DefaultRootWindow(mX), XInternAtom(mX, "RESOURCE_MANAGER", False),
                    XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(mX, False);
    ASSERT_NE(mModule.Factory(), nullptr) << mModule.Error();
  }
  void TearDown() override {
    if (mX) XCloseDisplay(mX);
  }

  // The one child the panel made in `parent`, or 0.
  Window ChildOf(Window parent) const {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(mX, parent, &root, &up, &children, &count);
    const Window child = count == 1 ? children[0] : 0;
    if (children) XFree(children);
    return child;
  }
  void Post(Window panel, int type, int x, int y, unsigned state) {
    XEvent event{};
    if (type == MotionNotify) {
      event.xmotion.type = MotionNotify;
      event.xmotion.display = mX;
      event.xmotion.window = panel;
      event.xmotion.root = DefaultRootWindow(mX);
      event.xmotion.x = x;
      event.xmotion.y = y;
      event.xmotion.state = state;
      event.xmotion.same_screen = True;
      XSendEvent(mX, panel, False, PointerMotionMask | ButtonMotionMask, &event);
    } else {
      event.xbutton.type = type;
      event.xbutton.display = mX;
      event.xbutton.window = panel;
      event.xbutton.root = DefaultRootWindow(mX);
      event.xbutton.x = x;
      event.xbutton.y = y;
      event.xbutton.button = Button1;
      event.xbutton.state = state;
      event.xbutton.same_screen = True;
      XSendEvent(mX, panel, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                 &event);
    }
    XSync(mX, False);
  }

  VirtualDisplay mServer{"1920x1200x24"};
  Display* mX = nullptr;
  Module mModule;
};

TEST_P(ClapGuiTest, EmbedsAtThePanelsSizeAndADragReachesTheHostAsAGesture) {
  const DpiCase& c = GetParam();
  Host host(mModule);
  ASSERT_TRUE(host.Load());
  const clap_plugin_gui_t& gui = *host.gui;
  const char* api = nullptr;
  bool floating = true;
  ASSERT_TRUE(gui.get_preferred_api(host.plugin, &api, &floating));
  EXPECT_STREQ(api, CLAP_WINDOW_API_X11);
  EXPECT_FALSE(floating);
  ASSERT_TRUE(gui.is_api_supported(host.plugin, CLAP_WINDOW_API_X11, false));
  ASSERT_TRUE(gui.create(host.plugin, CLAP_WINDOW_API_X11, false));
  if (c.hostScale > 0.0) {
    ASSERT_TRUE(gui.set_scale(host.plugin, c.hostScale));
  }

  const Window parent = XCreateSimpleWindow(mX, DefaultRootWindow(mX), 0, 0, 1000, 1000, 0, 0, 0);
  XMapWindow(mX, parent);
  XSync(mX, False);
  clap_window_t window{CLAP_WINDOW_API_X11, {}};
  window.x11 = parent;
  ASSERT_TRUE(gui.set_parent(host.plugin, &window));
  ASSERT_TRUE(gui.show(host.plugin));
  ASSERT_EQ(host.timers.size(), 1u) << "the panel runs on no host timer";
  uint32_t width = 0;
  uint32_t height = 0;
  ASSERT_TRUE(gui.get_size(host.plugin, &width, &height));
  EXPECT_EQ(width, c.width);
  EXPECT_EQ(height, c.height);
  ASSERT_FALSE(host.resizes.empty());
  EXPECT_EQ(host.resizes.back(), std::make_pair(c.width, c.height));
  EXPECT_TRUE(gui.set_size(host.plugin, width, height));
  EXPECT_FALSE(gui.set_size(host.plugin, width + 10, height));

  const Window panel = ChildOf(parent);
  ASSERT_NE(panel, 0u);
  XWindowAttributes attributes{};
  EXPECT_TRUE(WaitUntil(
      [&] {
        host.FireTimers();
        XGetWindowAttributes(mX, panel, &attributes);
        return attributes.width == static_cast<int>(c.width) &&
               attributes.height == static_cast<int>(c.height) &&
               attributes.map_state == IsViewable;
      },
      10.0))
      << attributes.width << " x " << attributes.height;

  // Press on BASS, drag down, let go, the host's timer running the window meanwhile.
  const float scale =
      c.hostScale > 0.0 ? static_cast<float>(c.hostScale) : static_cast<float>(c.dpi) / 96.0f;
  const PixelRect knob = ReferencePanel(direct_render::Defaults(), scale).ControlRect(kBass);
  const int x = (knob.left + knob.right) / 2;
  const int y = (knob.top + knob.bottom) / 2;
  Post(panel, ButtonPress, x, y, 0);
  for (int step = 1; step <= 5; ++step) {
    Post(panel, MotionNotify, x, y + 20 * step, Button1Mask);
    host.FireTimers();
  }
  Post(panel, ButtonRelease, x, y + 100, Button1Mask);
  std::vector<Sent> sent;
  const auto ended = [&] {
    host.FireTimers();
    host.Flush({});
    sent = host.SentEvents();
    return !sent.empty() && sent.back().type == CLAP_EVENT_PARAM_GESTURE_END;
  };
  ASSERT_TRUE(WaitUntil(ended, 10.0)) << sent.size() << " events";
  EXPECT_GT(host.flushRequests, 0);
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent.front(), (Sent{CLAP_EVENT_PARAM_GESTURE_BEGIN, kBass, 0.0}));
  for (size_t i = 1; i + 1 < sent.size(); ++i) {
    EXPECT_EQ(sent[i].type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ(sent[i].id, static_cast<clap_id>(kBass));
  }
  double bass = 0.0;
  ASSERT_TRUE(host.params->get_value(host.plugin, kBass, &bass));
  EXPECT_LT(bass, 5.0) << "dragging down did not turn BASS down";
  EXPECT_EQ(sent[sent.size() - 2].value, bass) << "the host heard another value than plays";

  gui.destroy(host.plugin);
  EXPECT_TRUE(host.timers.empty()) << "the timer outlived the gui";
  EXPECT_EQ(ChildOf(parent), 0u) << "the panel's window outlived the gui";
  XDestroyWindow(mX, parent);
}

INSTANTIATE_TEST_SUITE_P(Dpi, ClapGuiTest,
                         ::testing::Values(DpiCase{96, 0.0, 449, 474}, DpiCase{192, 0.0, 898, 948},
                                           DpiCase{96, 2.0, 898, 948}),
                         [](const auto& param) {
                           return std::to_string(param.param.dpi) + "Dpi" +
                                  (param.param.hostScale > 0.0 ? "HostScale2" : "");
                         });

}  // namespace
