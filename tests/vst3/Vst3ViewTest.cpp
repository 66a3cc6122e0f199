// The plug-in's view in an X server of the test's own at 96 and 192 DPI: it embeds into the
// host's window at the panel's size at the server's scale (the frame hears that size), runs on
// the host's run loop (a timer it registers), and a drag on BASS reaches the host as an edit with
// its begin and end; removed, its timer goes.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "plugin/GrindlParams.h"
#include "tests/support/DirectRender.h"
#include "tests/support/Subprocess.h"
#include "tests/support/WaitUntil.h"
#include "tests/vst3/Vst3TestHost.h"

// Xlib after everything else: its macros (None, Bool, Status) clash with names in other headers.
#include <X11/Xatom.h>

#include "tests/support/PanelPictures.h"

namespace {

using vst3_test::Frame;
using vst3_test::Instance;
using vst3_test::Module;

struct DpiCase {
  int dpi;
  int width;  // the panel's 409 x 431 at draw scale 1.1 (449 x 474), times dpi / 96
  int height;
};

class Vst3View : public ::testing::TestWithParam<DpiCase> {};

void SendButton(Display* display, Window window, int type, int x, int y, unsigned state) {
  XEvent event{};
  event.xbutton.type = type;
  event.xbutton.display = display;
  event.xbutton.window = window;
  event.xbutton.root = DefaultRootWindow(display);
  event.xbutton.x = x;
  event.xbutton.y = y;
  event.xbutton.button = Button1;
  event.xbutton.state = state;
  event.xbutton.same_screen = True;
  XSendEvent(display, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
             &event);
  XSync(display, False);
}

void SendMotion(Display* display, Window window, int x, int y) {
  XEvent event{};
  event.xmotion.type = MotionNotify;
  event.xmotion.display = display;
  event.xmotion.window = window;
  event.xmotion.root = DefaultRootWindow(display);
  event.xmotion.x = x;
  event.xmotion.y = y;
  event.xmotion.state = Button1Mask;
  event.xmotion.same_screen = True;
  XSendEvent(display, window, False, PointerMotionMask | ButtonMotionMask, &event);
  XSync(display, False);
}

TEST_P(Vst3View, EmbedsAtThePanelsSizeAndADragReachesTheHostAsAnEdit) {
  const DpiCase c = GetParam();
  VirtualDisplay server("1920x1200x24");
  ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
  setenv("DISPLAY", server.Name().c_str(), 1);
  Display* display = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(display, nullptr);
  // The server's DPI as desktop settings give it (kept while this connection is open).
  const std::string resources = "Xft.dpi:\t" + std::to_string(c.dpi) + "\n";
  XChangeProperty(display, DefaultRootWindow(display),
                  XInternAtom(display, "RESOURCE_MANAGER", False), XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
  const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1000, 1100,
                                            0, 0, 0);
  XMapWindow(display, parent);
  XSync(display, False);

  {
    const Module module(GRINDL_VST3_MODULE);
    ASSERT_NE(module.Factory(), nullptr) << module.Error();
    Instance plug(module);
    ASSERT_TRUE(plug.Ok());
    v3_plugin_view** view = v3_cpp_obj(plug.controller)->create_view(plug.controller, "editor");
    ASSERT_NE(view, nullptr);
    Frame frame;
    ASSERT_EQ(v3_cpp_obj(view)->set_frame(view, frame.Handle()), V3_OK);
    EXPECT_EQ(v3_cpp_obj(view)->is_platform_type_supported(view, "X11EmbedWindowID"), V3_TRUE);
    ASSERT_EQ(v3_cpp_obj(view)->attached(view, reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                                         "X11EmbedWindowID"),
              V3_OK);
    ASSERT_EQ(frame.loop.timers.size(), 1u) << "no timer on the host's run loop";

    // The panel's window inside the host's, at the panel's size; the frame was told that size.
    const std::pair<int, int> size{c.width, c.height};
    Window panel = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
          frame.loop.Fire();
          Window root = 0, up = 0, *children = nullptr;
          unsigned n = 0;
          XQueryTree(display, parent, &root, &up, &children, &n);
          panel = n == 1 ? children[0] : 0;
          if (children) XFree(children);
          XWindowAttributes attributes{};
          return panel && XGetWindowAttributes(display, panel, &attributes) &&
                 attributes.width == c.width && attributes.height == c.height &&
                 !frame.sizes.empty() && frame.sizes.back() == size;
        },
        10.0))
        << "the panel is not embedded at " << c.width << " x " << c.height;
    v3_view_rect rect{};
    ASSERT_EQ(v3_cpp_obj(view)->get_size(view, &rect), V3_OK);
    EXPECT_EQ(std::make_pair(rect.right - rect.left, rect.bottom - rect.top), size);

    // A drag upwards on BASS: begin, values, end, as the host's automation needs them.
    const PixelRect knob =
        ReferencePanel(direct_render::Defaults(), static_cast<float>(c.dpi) / 96.0f).ControlRect(kBass);
    const int x = (knob.left + knob.right) / 2;
    const int y = (knob.top + knob.bottom) / 2;
    SendButton(display, panel, ButtonPress, x, y, 0);
    EXPECT_TRUE(WaitUntil([&] { frame.loop.Fire(); return !plug.handler.edits.empty(); }, 10.0));
    for (int step = 1; step <= 4; ++step) SendMotion(display, panel, x, y - 10 * step);
    SendButton(display, panel, ButtonRelease, x, y - 40, Button1Mask);
    EXPECT_TRUE(WaitUntil(
        [&] {
          frame.loop.Fire();
          return !plug.handler.edits.empty() && std::get<0>(plug.handler.edits.back()) == 'e';
        },
        10.0));
    const auto& edits = plug.handler.edits;
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front(), std::make_tuple('b', v3_param_id{kBass}, 0.0));
    EXPECT_EQ(std::get<0>(edits.back()), 'e');
    EXPECT_EQ(std::get<1>(edits.back()), v3_param_id{kBass});
    for (size_t i = 1; i + 1 < edits.size(); ++i) {
      EXPECT_EQ(std::get<0>(edits[i]), 'p');
      EXPECT_EQ(std::get<1>(edits[i]), v3_param_id{kBass});
    }
    EXPECT_GT(std::get<2>(edits[edits.size() - 2]), 0.5) << "BASS did not turn up";

    EXPECT_EQ(v3_cpp_obj(view)->removed(view), V3_OK);
    EXPECT_TRUE(frame.loop.timers.empty());
    v3_cpp_obj_unref(view);
  }
  XDestroyWindow(display, parent);
  XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Dpi, Vst3View,
                         ::testing::Values(DpiCase{96, 449, 474}, DpiCase{192, 898, 948}),
                         [](const auto& p) { return std::to_string(p.param.dpi) + "Dpi"; });

}  // namespace
