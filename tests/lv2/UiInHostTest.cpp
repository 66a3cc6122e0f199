// The pedal panel as a UI in a real host: jalv.gtk3 in an X server of the test's own (Xvfb) with
// a JACK server of its own (jackd's dummy backend, a name of the test servers' pool), both started and stopped
// here. The panel appears embedded in jalv's window, showing the value jalv gave the bass port;
// a mouse drag on BASS (xdotool) changes the host's bass port, which the test hears: a JACK client
// of its own feeds jalv a low tone and measures what comes back. jalv also takes the oversample
// port from its command line and tells JACK the latency the plug-in reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "host/lv2/GrindlLv2Uris.h"
#include "plugin/Grindl.h"
#include "plugin/GrindlPresets.h"
#include "tests/support/DirectRender.h"
#include "tests/support/JackTestServerName.h"
#include "tests/support/Subprocess.h"
#include "tests/support/WaitUntil.h"

// System headers after ours and GoogleTest's: Xlib's macros (None, Bool, Status) clash with them.
#include <jack/jack.h>
#include <unistd.h>

#include "tests/support/PanelPictures.h"

#include <X11/Xatom.h>

namespace {

constexpr double kToneHz = 80.0;
constexpr float kToneLevel = 0.3f;
constexpr float kInitialBass = 8.0f;
// Shown: nearly every pixel of a control's rectangle, and of the whole panel (jalv's window may
// cover a corner of it), within 3 levels per colour.
constexpr double kControlShown = 0.99;
constexpr double kPanelShown = 0.98;

// A JACK client of the test's: a low sine into jalv, the level of what jalv sends back.
class Probe {
 public:
  explicit Probe(const std::string& server) {
    // Quiet while the server is still starting.
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    mClient = jack_client_open("grindl_probe",
                               static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                               nullptr, server.c_str());
    if (!mClient) return;
    mOut = jack_port_register(mClient, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    mIn = jack_port_register(mClient, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    mRate = jack_get_sample_rate(mClient);
    jack_set_process_callback(mClient, &Probe::Process, this);
    if (jack_activate(mClient) != 0) {
      jack_client_close(mClient);
      mClient = nullptr;
    }
  }
  ~Probe() {
    if (mClient) jack_client_close(mClient);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  jack_client_t* Client() const { return mClient; }
  double Rate() const { return mRate; }

  // The RMS level of what comes back over the next `seconds`, or -1 when the audio stops. The
  // audio callback itself starts the sum afresh when it sees the request, so nothing it heard
  // before the request enters the figure.
  double MeasureRms(double seconds) {
    mWantedFrames.store(static_cast<long>(seconds * mRate));
    const int request = mRequest.fetch_add(1) + 1;
    const auto done = [&] { return mCompleted.load() == request; };
    return WaitUntil(done, seconds + 10.0) ? mRms.load() : -1.0;
  }

  // Measures half-second windows until the level is within 10 % of `expected` or `seconds` have
  // passed; the last level measured.
  double LevelSettlingAt(double expected, double seconds) {
    double level = -1.0;
    WaitUntil(
        [&] {
          level = MeasureRms(0.5);
          return std::fabs(level - expected) <= 0.1 * expected;
        },
        seconds, std::chrono::milliseconds(0));
    return level;
  }

 private:
  // Audio thread: plays the tone and sums what comes back for the measurement asked for last.
  static int Process(jack_nframes_t n, void* arg) {
    auto& self = *static_cast<Probe*>(arg);
    auto* out = static_cast<float*>(jack_port_get_buffer(self.mOut, n));
    const auto* in = static_cast<const float*>(jack_port_get_buffer(self.mIn, n));
    const int request = self.mRequest.load();
    if (request != self.mServing) {
      self.mServing = request;
      self.mSum = 0.0;
      self.mFrames = 0;
    }
    for (jack_nframes_t i = 0; i < n; ++i) {
      out[i] = kToneLevel * static_cast<float>(std::sin(self.mPhase));
      self.mPhase = std::fmod(self.mPhase + 2.0 * M_PI * kToneHz / self.mRate, 2.0 * M_PI);
      self.mSum += static_cast<double>(in[i]) * static_cast<double>(in[i]);
    }
    self.mFrames += static_cast<long>(n);
    if (self.mCompleted.load() != self.mServing && self.mFrames >= self.mWantedFrames.load()) {
      self.mRms.store(std::sqrt(self.mSum / static_cast<double>(self.mFrames)));
      self.mCompleted.store(self.mServing);
    }
    return 0;
  }

  jack_client_t* mClient = nullptr;
  jack_port_t* mOut = nullptr;
  jack_port_t* mIn = nullptr;
  double mRate = 48000.0;
  // The test's side: the measurement asked for, its length, and the last one completed.
  std::atomic<int> mRequest{0};
  std::atomic<long> mWantedFrames{0};
  std::atomic<int> mCompleted{0};
  std::atomic<double> mRms{0.0};
  // The audio thread's own.
  double mPhase = 0.0;
  int mServing = 0;
  double mSum = 0.0;
  long mFrames = 0;
};

using Settings = direct_render::Settings;

Settings WithBass(double bass) {
  return direct_render::With({{kBass, bass}});
}

// The RMS level of the plug-in's output for the probe's tone with these settings, driven directly
// (the second half second of one second, after the start has settled).
double DirectRms(double rate, const Settings& values) {
  const int frames = static_cast<int>(rate);
  direct_render::Channels in(1, std::vector<float>(static_cast<size_t>(frames)));
  for (int i = 0; i < frames; ++i)
    in[0][static_cast<size_t>(i)] =
        kToneLevel * static_cast<float>(std::sin(2.0 * M_PI * kToneHz * i / rate));
  const std::vector<float> out = direct_render::Render(in, rate, values, {}, {frames})[0];
  double sum = 0.0;
  for (int i = frames / 2; i < frames; ++i)
    sum += static_cast<double>(out[size_t(i)]) * static_cast<double>(out[size_t(i)]);
  return std::sqrt(sum / (frames - frames / 2));
}

std::string WindowName(Display* display, Window window) {
  char* name = nullptr;
  std::string result;
  if (XFetchName(display, window, &name) && name) result = name;
  if (name) XFree(name);
  return result;
}

// The panel's window: named "Grindl" and not a top-level window (jalv's own window has the same
// name). Also its top-level ancestor.
bool FindEmbeddedPanel(Display* display, Window* panel, Window* topLevel) {
  const Window root = DefaultRootWindow(display);
  std::function<bool(Window, Window, int)> walk = [&](Window w, Window top, int depth) {
    Window rootReturn = 0;
    Window parentReturn = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, w, &rootReturn, &parentReturn, &children, &count)) return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
      const Window child = children[i];
      const Window childTop = depth == 0 ? child : top;
      if (depth >= 1 && WindowName(display, child) == "Grindl") {
        *panel = child;
        *topLevel = childTop;
        found = true;
      } else {
        found = walk(child, childTop, depth + 1);
      }
    }
    if (children) XFree(children);
    return found;
  };
  return walk(root, root, 0);
}

// The sanitizer build's modules need the sanitizer runtimes in the host, and jalv.gtk3 does not
// start with them preloaded (GTK hangs before its first output). There the UI module is tested in
// process (UiModuleTest, which also sees a port event move a knob) and the DSP module in lilv,
// lv2apply and lv2file.
bool JalvCannotLoadOurModules() {
  return !std::string(GRINDL_LV2_HOST_PRELOAD).empty();
}

// jalv.gtk3 running the mono plug-in with its UI, in an X server and a JACK server of its own,
// its audio connected to the probe. Everything it starts ends with it.
class JalvSession {
 public:
  // Empty when all is running, else what failed. `jalvOptions` come before the plug-in's URI;
  // the X server has the DPI `dpi` (Xft.dpi) from the start.
  // `gdkScale` > 0 sets GDK_SCALE (GNOME-style scaling) for jalv; `screen` is Xvfb's.
  std::string Start(const std::vector<std::string>& jalvOptions, int dpi = 96, int gdkScale = 0,
                    const std::string& screen = "1280x1024x24") {
    mDisplay = std::make_unique<VirtualDisplay>(screen);
    if (mDisplay->Name().empty()) return "Xvfb did not start";
    // X errors (a window that goes away while we look) are failures to retry, not the end of
    // the test program.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // Kept open from here on: Xvfb forgets its resources when its last client leaves.
    mX = XOpenDisplay(mDisplay->Name().c_str());
    if (!mX) return "cannot open the display";
    // As desktop settings set it: in the root window's resources.
    const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    XChangeProperty(mX, DefaultRootWindow(mX), XInternAtom(mX, "RESOURCE_MANAGER", False),
                    XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(mX, False);
    const std::string id = std::to_string(getpid()) + "_" + std::to_string(++sSessions);
    const std::string& server = mServerName.Get();
    if (server.empty()) return "no JACK server name came free";
    const std::string jalvName = "grindl_jalv_" + id;
    mJalvName = jalvName;
    mEnv = {mDisplay->Env(), "LV2_PATH=" GRINDL_LV2_DIR, "JACK_DEFAULT_SERVER=" + server};
    if (gdkScale > 0) mEnv.push_back("GDK_SCALE=" + std::to_string(gdkScale));

    // Not real-time: test machines give no real-time scheduling.
    mJackd = std::make_unique<ChildProcess>(Quietly({"jackd", "--no-realtime", "--name", server,
                                                     "-d", "dummy", "-r", "48000", "-p", "1024"}),
                                            mEnv, std::vector<int>{mServerName.Descriptor()});
    if (!WaitUntil(
            [&] {
              if (!mProbe || !mProbe->Client()) mProbe = std::make_unique<Probe>(server);
              return mProbe->Client() != nullptr;
            },
            15.0, std::chrono::milliseconds(50)))
      return "jackd did not start";

    std::vector<std::string> jalv{"jalv.gtk3", "--jack-name", jalvName, "--exact-jack-name"};
    jalv.insert(jalv.end(), jalvOptions.begin(), jalvOptions.end());
    jalv.push_back(grindl_lv2::kMonoUri);
    mJalv = std::make_unique<ChildProcess>(Quietly(jalv), mEnv);
    const std::string jalvIn = jalvName + ":in";
    const std::string jalvOut = jalvName + ":out";
    if (!WaitUntil(
            [&] { return jack_port_by_name(mProbe->Client(), jalvOut.c_str()) != nullptr; }, 20.0))
      return "jalv.gtk3 did not register its ports";
    // jalv registers its ports before it activates, and JACK connects only active clients.
    const auto connected = [](int result) { return result == 0 || result == EEXIST; };
    if (!WaitUntil(
            [&] {
              return connected(
                         jack_connect(mProbe->Client(), "grindl_probe:out", jalvIn.c_str())) &&
                     connected(jack_connect(mProbe->Client(), jalvOut.c_str(), "grindl_probe:in"));
            },
            20.0, std::chrono::milliseconds(50)))
      return "cannot connect the probe to jalv";

    if (!WaitUntil([&] { return FindEmbeddedPanel(mX, &mPanel, &mTopLevel); }, 20.0,
                   std::chrono::milliseconds(50)))
      return "no panel window inside jalv's window";
    Window unused = 0;
    XTranslateCoordinates(mX, mPanel, mTopLevel, 0, 0, &mPanelX, &mPanelY, &unused);
    return "";
  }
  ~JalvSession() {
    if (mX) XCloseDisplay(mX);
    mProbe.reset();  // before the server goes
  }

  const std::vector<std::string>& Env() const { return mEnv; }
  // jalv's window as it is now: the panel's ancestor that is a child of the root (the panel may
  // have been found inside a window that jalv has since embedded in its own).
  Window TopLevel() const {
    Window window = mPanel;
    for (;;) {
      Window root = 0;
      Window parent = 0;
      Window* children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(mX, window, &root, &parent, &children, &count)) return window;
      if (children) XFree(children);
      if (parent == root || parent == 0) return window;
      window = parent;
    }
  }
  // Where the panel's corner is in jalv's window now.
  std::pair<int, int> PanelCorner() const {
    int x = 0;
    int y = 0;
    Window unused = 0;
    XTranslateCoordinates(mX, mPanel, TopLevel(), 0, 0, &x, &y, &unused);
    return {x, y};
  }
  const std::string& JalvName() const { return mJalvName; }
  Probe& GetProbe() const { return *mProbe; }
  Display* X() const { return mX; }
  Window Panel() const { return mPanel; }

  XWindowAttributes PanelAttributes() const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(mX, mPanel, &attributes);
    return attributes;
  }
  // The window jalv holds the panel in (the panel's parent).
  XWindowAttributes HolderAttributes() const {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XWindowAttributes attributes{};
    if (!XQueryTree(mX, mPanel, &root, &parent, &children, &count)) return attributes;
    if (children) XFree(children);
    XGetWindowAttributes(mX, parent, &attributes);
    return attributes;
  }

  // How much of `region` of `panel` a capture of jalv's window shows where the UI's window is.
  double Shows(cairo_surface_t* shot, const ReferencePanel& panel, const PixelRect& region) const {
    return RegionMatch(shot, mPanelX, mPanelY, panel.Image(), region);
  }

  // Captures jalv's window until it shows `panel` in every one of `regions` and on the whole,
  // or the deadline passes; the last capture (also written as jalv-gtk3-panel.png beside the
  // test, to look at when it fails).
  std::shared_ptr<cairo_surface_t> WaitForPanel(const ReferencePanel& panel,
                                                const std::vector<PixelRect>& regions) const {
    std::shared_ptr<cairo_surface_t> shot;
    WaitUntil(
        [&] {
          shot = CaptureWindow(mX, mTopLevel);
          if (!shot || Shows(shot.get(), panel, panel.Whole()) <= kPanelShown) return false;
          return std::all_of(regions.begin(), regions.end(), [&](const PixelRect& region) {
            return Shows(shot.get(), panel, region) > kControlShown;
          });
        },
        10.0, std::chrono::milliseconds(50));
    if (shot) cairo_surface_write_to_png(shot.get(), "jalv-gtk3-panel.png");
    return shot;
  }

 private:
  static inline int sSessions = 0;
  JackTestServerName mServerName;  // held until the server has gone
  std::unique_ptr<VirtualDisplay> mDisplay;
  std::unique_ptr<ChildProcess> mJackd;
  std::unique_ptr<ChildProcess> mJalv;
  std::unique_ptr<Probe> mProbe;
  std::vector<std::string> mEnv;
  std::string mJalvName;
  Display* mX = nullptr;
  Window mPanel = 0;
  Window mTopLevel = 0;
  int mPanelX = 0;
  int mPanelY = 0;
};

// The controls whose values differ between two settings, with their rectangles on `panel`.
std::vector<std::pair<int, PixelRect>> ControlsThatDiffer(const Settings& a, const Settings& b,
                                                          const ReferencePanel& panel) {
  std::vector<std::pair<int, PixelRect>> controls;
  for (int i = 0; i < kNumParams; ++i)
    if (a[static_cast<size_t>(i)] != b[static_cast<size_t>(i)])
      controls.emplace_back(i, panel.ControlRect(i));
  return controls;
}

// Checks that jalv's window shows `values` on every control where they differ from `old`, and
// that the panel drawn for `old` does not match there: the values reached the panel.
void ExpectPanelShows(const JalvSession& session, const Settings& values, const Settings& old,
                      const std::string& what) {
  const ReferencePanel shown(values);
  const ReferencePanel before(old);
  ASSERT_TRUE(shown.Image() && before.Image());
  const auto controls = ControlsThatDiffer(values, old, shown);
  ASSERT_FALSE(controls.empty());
  std::vector<PixelRect> regions;
  for (const auto& control : controls) regions.push_back(control.second);
  const auto shot = session.WaitForPanel(shown, regions);
  ASSERT_TRUE(shot) << "jalv's window is not on screen";
  EXPECT_GT(session.Shows(shot.get(), shown, shown.Whole()), kPanelShown)
      << "jalv-gtk3-panel.png does not show the panel " << what;
  for (const auto& [param, rect] : controls) {
    const char* name = kParamTable[static_cast<size_t>(param)].name;
    EXPECT_GT(session.Shows(shot.get(), shown, rect), kControlShown)
        << name << " does not show " << values[static_cast<size_t>(param)] << " " << what;
    EXPECT_LT(session.Shows(shot.get(), before, rect), kControlShown)
        << name << " still shows " << old[static_cast<size_t>(param)] << " " << what;
  }
}

TEST(LV2UiInJalv, PanelEmbedsAndADragOnBassChangesTheHostsBassPort) {
  if (JalvCannotLoadOurModules())
    GTEST_SKIP() << "sanitizer build: jalv.gtk3 cannot load the instrumented modules";
  const Settings initial = WithBass(kInitialBass);
  char bassSetting[32];
  std::snprintf(bassSetting, sizeof bassSetting, "bass=%g", static_cast<double>(kInitialBass));
  JalvSession session;
  const std::string failure = session.Start({"--control", bassSetting});
  ASSERT_EQ(failure, "");

  // Embedded at the panel's size at its draw scale 1.1, showing the host's bass value, not the
  // default.
  EXPECT_EQ(session.PanelAttributes().width, 449);
  EXPECT_EQ(session.PanelAttributes().height, 474);
  ExpectPanelShows(session, initial, direct_render::Defaults(), "(jalv's bass value, 8)");

  // What the host plays before the drag: the direct render's level at Bass 8.
  Probe& probe = session.GetProbe();
  const double rate = probe.Rate();
  const double before = probe.LevelSettlingAt(DirectRms(rate, initial), 15.0);
  EXPECT_NEAR(before, DirectRms(rate, initial), 0.1 * DirectRms(rate, initial));

  // Drag BASS down by 400 screen pixels, 364 at the panel's draw scale 1.1: more than the 316
  // pixels that cover the whole range, so the knob ends at its bottom. (xdotool's own pauses
  // pace the pointer like a hand.)
  const ReferencePanel reference(initial);
  const PixelRect knob = reference.ControlRect(kBass);
  int rootX = 0;
  int rootY = 0;
  Window unused = 0;
  XTranslateCoordinates(session.X(), session.Panel(), DefaultRootWindow(session.X()),
                        (knob.left + knob.right) / 2, (knob.top + knob.bottom) / 2, &rootX,
                        &rootY, &unused);
  std::vector<std::string> drag{
      "xdotool", "mousemove", std::to_string(rootX), std::to_string(rootY), "mousedown", "1"};
  for (int step = 1; step <= 16; ++step)
    drag.insert(drag.end(), {"sleep", "0.03", "mousemove", std::to_string(rootX),
                             std::to_string(rootY + 25 * step)});
  drag.insert(drag.end(), {"sleep", "0.1", "mouseup", "1"});
  ASSERT_EQ(RunProgram(drag, session.Env(), 20.0), 0);

  // The host's bass port is now at its bottom: the host plays the direct render's level at
  // Bass 0, and the knob shows 0.
  const double expected = DirectRms(rate, WithBass(0.0));
  const double after = probe.LevelSettlingAt(expected, 15.0);
  EXPECT_NEAR(after, expected, 0.1 * expected) << "before the drag: " << before;
  EXPECT_LT(1.25 * expected, DirectRms(rate, initial))
      << "the tone does not tell Bass 8 from Bass 0";
  ExpectPanelShows(session, WithBass(0.0), initial, "after the drag");
}

// jalv.gtk3 loads a factory preset by its URI: the host plays it and the panel shows it.
TEST(LV2UiInJalv, APresetLoadsInJalvAndThePanelShowsIt) {
  if (JalvCannotLoadOurModules())
    GTEST_SKIP() << "sanitizer build: jalv.gtk3 cannot load the instrumented modules";
  const PresetRow& preset = kPresets[2];
  Settings values{};
  std::copy(preset.values.begin(), preset.values.end(), values.begin());
  JalvSession session;
  const std::string failure = session.Start({"--preset", grindl_lv2::PresetUri(preset.slug)});
  ASSERT_EQ(failure, "");

  ExpectPanelShows(session, values, direct_render::Defaults(),
                   std::string("(the preset ") + preset.name + ")");
  const double rate = session.GetProbe().Rate();
  const double expected = DirectRms(rate, values);
  EXPECT_NEAR(session.GetProbe().LevelSettlingAt(expected, 15.0), expected, 0.1 * expected);
}

// jalv sets the oversample port from its command line and passes the latency the plug-in reports
// on to JACK, which adds it to the latency of every path through jalv.
TEST(LV2UiInJalv, JalvPassesTheOversamplingLatencyToJack) {
  if (JalvCannotLoadOurModules())
    GTEST_SKIP() << "sanitizer build: jalv.gtk3 cannot load the instrumented modules";
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  plug->SetOversampling(4);
  const auto expected = static_cast<jack_nframes_t>(plug->OversamplingLatency());
  ASSERT_GT(expected, 0u);

  JalvSession session;
  ASSERT_EQ(session.Start({"--control", "oversample=4"}), "");
  jack_client_t* client = session.GetProbe().Client();
  jack_port_t* in = jack_port_by_name(client, (session.JalvName() + ":in").c_str());
  jack_port_t* out = jack_port_by_name(client, (session.JalvName() + ":out").c_str());
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  // The probe's own ports add no latency, so what JACK has at jalv's ports is the plug-in's.
  // Debian's jalv sets the capture latency on its input and the playback latency on its output
  // (JACK's convention is the other way round), so both ports of each direction are read.
  const auto latency = [](jack_port_t* a, jack_port_t* b, jack_latency_callback_mode_t mode) {
    jack_latency_range_t ra{};
    jack_latency_range_t rb{};
    jack_port_get_latency_range(a, mode, &ra);
    jack_port_get_latency_range(b, mode, &rb);
    return std::max(ra.max, rb.max);
  };
  jack_nframes_t capture = 0;
  jack_nframes_t playback = 0;
  EXPECT_TRUE(WaitUntil(
      [&] {
        capture = latency(in, out, JackCaptureLatency);
        playback = latency(in, out, JackPlaybackLatency);
        return capture == expected && playback == expected;
      },
      10.0))
      << "JACK has " << capture << " (capture) and " << playback
      << " (playback) frames through jalv, not " << expected;
}

// One scale, never two: whatever says the desktop is scaled (Xft.dpi, GTK's GDK_SCALE, or both,
// as a 200 % desktop sets them), the panel draws at that scale once and fills the window jalv
// holds it in exactly. At 2x the panel is 898 x 948 pixels (449 x 474 at its draw scale 1.1,
// doubled), at 144 DPI 673 x 711, on a screen large enough for it. Its bottom-right quarter is drawn (the panel's dark grey and
// lighter lower part, not an empty window's black).
struct ScaleCase {
  const char* name;
  int dpi;
  int gdkScale;  // 0: GDK_SCALE unset
  int width;
  int height;
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
  *out << c.name;
}

class LV2UiScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(LV2UiScale, ThePanelDrawsAtTheDesktopsScaleOnceAndFillsJalvsWindow) {
  if (JalvCannotLoadOurModules())
    GTEST_SKIP() << "sanitizer build: jalv.gtk3 cannot load the instrumented modules";
  const ScaleCase& c = GetParam();
  JalvSession session;
  // The screen of a desktop scaled to 200 %, where the panel fits at any of these scales.
  ASSERT_EQ(session.Start({}, c.dpi, c.gdkScale, "3840x2160x24"), "");
  const auto fills = [&] {
    const XWindowAttributes panel = session.PanelAttributes();
    const XWindowAttributes holder = session.HolderAttributes();
    return panel.width == c.width && panel.height == c.height && holder.width == c.width &&
           holder.height == c.height;
  };
  EXPECT_TRUE(WaitUntil(fills, 10.0))
      << "the panel is " << session.PanelAttributes().width << " x "
      << session.PanelAttributes().height << " in a window of "
      << session.HolderAttributes().width << " x " << session.HolderAttributes().height;
  const XWindowAttributes panel = session.PanelAttributes();
  const std::string picture = std::string("jalv-gtk3-") + c.name + ".png";
  double drawn = 0.0;
  WaitUntil(
      [&] {
        const auto shot = CaptureWindow(session.X(), session.TopLevel());
        if (!shot) return false;
        cairo_surface_write_to_png(shot.get(), picture.c_str());
        const auto [x, y] = session.PanelCorner();
        const unsigned char* data = cairo_image_surface_get_data(shot.get());
        const int stride = cairo_image_surface_get_stride(shot.get());
        if (cairo_image_surface_get_height(shot.get()) < y + panel.height) return false;
        long lit = 0;
        long all = 0;
        for (int row = y + panel.height / 2; row < y + panel.height; ++row)
          for (int col = x + panel.width / 2; col < x + panel.width; ++col, ++all) {
            const unsigned char* pixel = data + row * stride + col * 4;
            lit += (pixel[0] > 24 || pixel[1] > 24 || pixel[2] > 24) ? 1 : 0;
          }
        drawn = all ? static_cast<double>(lit) / static_cast<double>(all) : 0.0;
        return drawn > 0.9;
      },
      10.0);
  EXPECT_GT(drawn, 0.9) << picture << ": the panel's bottom-right quarter is not drawn";
}

INSTANTIATE_TEST_SUITE_P(Desktops, LV2UiScale,
                         ::testing::Values(ScaleCase{"Xft192", 192, 0, 898, 948},
                                           ScaleCase{"GdkScale2", 96, 2, 898, 948},
                                           ScaleCase{"Xft192GdkScale2", 192, 2, 898, 948},
                                           ScaleCase{"Xft144", 144, 0, 673, 711}),
                         [](const auto& param) { return std::string(param.param.name); });

// A panel too large for the screen at its scale takes the largest draw scale at which jalv's
// whole window, its menu bar included, stays on the screen: at 288 DPI on a 1024 x 768 screen,
// and at 240 DPI on a 1280 x 1024 one. The panel keeps its proportions.
TEST(LV2UiInJalv, AtHighDpiJalvsWholeWindowStaysOnTheScreen) {
  if (JalvCannotLoadOurModules())
    GTEST_SKIP() << "sanitizer build: jalv.gtk3 cannot load the instrumented modules";
  const std::tuple<int, std::string, int> cases[] = {{288, "1024x768x24", 768},
                                                     {240, "1280x1024x24", 1024}};
  for (const auto& [dpi, screen, screenHeight] : cases) {
    SCOPED_TRACE(dpi);
    JalvSession session;
    ASSERT_EQ(session.Start({}, dpi, 0, screen), "");
    const auto onScreen = [&, screenHeight = screenHeight] {
      XWindowAttributes top{};
      XGetWindowAttributes(session.X(), session.TopLevel(), &top);
      const auto [x, y] = session.PanelCorner();
      const XWindowAttributes panel = session.PanelAttributes();
      return panel.height > screenHeight / 2 && top.height >= y + panel.height &&
             top.y + top.height <= screenHeight;
    };
    EXPECT_TRUE(WaitUntil(onScreen, 10.0));
    const XWindowAttributes panel = session.PanelAttributes();
    EXPECT_NEAR(panel.width, panel.height * 409.0 / 431.0, 6.0);
  }
}

}  // namespace
