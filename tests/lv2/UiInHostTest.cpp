// The pedal panel as a UI in a real host: jalv.gtk3 in an X server of the test's own (Xvfb) with
// a JACK server of its own (jackd's dummy backend, a unique server name), both started and stopped
// here. The panel appears embedded in jalv's window, showing the value jalv gave the bass port;
// a mouse drag on BASS (xdotool) changes the host's bass port, which the test hears: a JACK client
// of its own feeds jalv a low tone and measures what comes back. jalv also takes the oversample
// port from its command line and tells JACK the latency the plug-in reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/OffscreenPlatform.h"
#include "host/lv2/GrindlLv2Uris.h"
#include "plugin/Grindl.h"
#include "plugin/GrindlPresets.h"
#include "tests/editor/Subprocess.h"

// System headers after ours and GoogleTest's: Xlib's macros (None, Bool, Status) clash with them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <jack/jack.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kToneHz = 80.0;
constexpr float kToneLevel = 0.3f;
constexpr float kInitialBass = 8.0f;

bool WaitFor(const std::function<bool()>& ready, double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < deadline) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return ready();
}

// Runs `argv` with its output thrown away (jackd and jalv report every cycle they miss).
std::vector<std::string> Quietly(std::vector<std::string> argv) {
  argv.insert(argv.begin(), {"sh", "-c", "exec \"$0\" \"$@\" >/dev/null 2>&1"});
  return argv;
}

// A program started by the test and ended by it (SIGTERM, then a bounded wait).
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env)
      : mPid(Spawn(argv, env).pid) {}
  ~Child() {
    if (mPid > 0) {
      kill(mPid, SIGTERM);
      WaitForExit(mPid, 10.0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool Started() const { return mPid > 0; }

 private:
  pid_t mPid;
};

// An X server on a free display, which Xvfb reports through a pipe.
std::string StartXvfb(std::unique_ptr<Child>& xvfb) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  xvfb = std::make_unique<Child>(
      std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                               "1280x1024x24", "-nolisten", "tcp"},
      std::vector<std::string>{});
  close(fds[1]);
  std::string number;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  char c = 0;
  while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
    pollfd fd{fds[0], POLLIN, 0};
    if (poll(&fd, 1, 100) > 0 && read(fds[0], &c, 1) == 1) number += c;
  }
  close(fds[0]);
  return number.empty() ? "" : ":" + number.substr(0, number.size() - 1);
}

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

  // The RMS level that comes back over `seconds`.
  double MeasureRms(double seconds) {
    mSum.store(0.0);
    mFrames.store(0);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const long frames = mFrames.load();
    return frames > 0 ? std::sqrt(mSum.load() / static_cast<double>(frames)) : 0.0;
  }

 private:
  static int Process(jack_nframes_t n, void* arg) {
    auto& self = *static_cast<Probe*>(arg);
    auto* out = static_cast<float*>(jack_port_get_buffer(self.mOut, n));
    const auto* in = static_cast<const float*>(jack_port_get_buffer(self.mIn, n));
    double sum = 0.0;
    for (jack_nframes_t i = 0; i < n; ++i) {
      out[i] = kToneLevel * static_cast<float>(std::sin(self.mPhase));
      self.mPhase = std::fmod(self.mPhase + 2.0 * M_PI * kToneHz / self.mRate, 2.0 * M_PI);
      sum += static_cast<double>(in[i]) * static_cast<double>(in[i]);
    }
    self.mSum.store(self.mSum.load() + sum);
    self.mFrames.store(self.mFrames.load() + static_cast<long>(n));
    return 0;
  }

  jack_client_t* mClient = nullptr;
  jack_port_t* mOut = nullptr;
  jack_port_t* mIn = nullptr;
  double mRate = 48000.0;
  double mPhase = 0.0;
  std::atomic<double> mSum{0.0};
  std::atomic<long> mFrames{0};
};

using Settings = std::array<double, kNumParams>;

Settings WithBass(double bass) {
  Settings values{};
  for (int i = 0; i < kNumParams; ++i)
    values[static_cast<size_t>(i)] = kParamTable[static_cast<size_t>(i)].defaultValue;
  values[kBass] = bass;
  return values;
}

// The RMS level of the plug-in's output for the probe's tone with these settings, driven directly
// (the second half second of one second, after the start has settled).
double DirectRms(double rate, const Settings& values) {
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  plug->SetSampleRate(rate);
  for (int i = 0; i < kNumParams; ++i)
    plug->SetParameterValueInUnits(i, values[static_cast<size_t>(i)]);
  plug->OnReset();
  const int frames = static_cast<int>(rate);
  std::vector<float> in(static_cast<size_t>(frames));
  std::vector<float> out(in.size());
  for (int i = 0; i < frames; ++i)
    in[static_cast<size_t>(i)] =
        kToneLevel * static_cast<float>(std::sin(2.0 * M_PI * kToneHz * i / rate));
  const float* ins[] = {in.data()};
  float* outs[] = {out.data()};
  plug->ProcessBuffers(ins, 1, outs, 1, frames);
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

// A screenshot of `window` (RGB), written as a PNG beside the test; nullptr while the window is
// not on screen.
std::shared_ptr<cairo_surface_t> Screenshot(Display* display, Window window, const char* png) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  if (attributes.map_state != IsViewable) return nullptr;  // not on screen yet
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return nullptr;
  std::shared_ptr<cairo_surface_t> shot(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, attributes.width, attributes.height),
      cairo_surface_destroy);
  cairo_surface_flush(shot.get());
  unsigned char* data = cairo_image_surface_get_data(shot.get());
  const int stride = cairo_image_surface_get_stride(shot.get());
  for (int row = 0; row < attributes.height; ++row)
    for (int col = 0; col < attributes.width; ++col) {
      const auto pixel = static_cast<uint32_t>(XGetPixel(image, col, row));
      std::memcpy(data + row * stride + col * 4, &pixel, 4);
    }
  cairo_surface_mark_dirty(shot.get());
  cairo_surface_write_to_png(shot.get(), png);
  XDestroyImage(image);
  return shot;
}

// Fraction of the panel's pixels that a screenshot of the host's window shows within 3 levels
// per channel, with the panel's corner at `x`, `y` in the window; the screenshot is written as a
// PNG beside the test.
double PanelMatch(Display* display, Window topLevel, int x, int y, cairo_surface_t* panel) {
  const std::shared_ptr<cairo_surface_t> shot = Screenshot(display, topLevel, "jalv-gtk3-panel.png");
  if (!shot) return 0.0;
  const unsigned char* shotData = cairo_image_surface_get_data(shot.get());
  const int shotStride = cairo_image_surface_get_stride(shot.get());
  const int shotWidth = cairo_image_surface_get_width(shot.get());
  const int shotHeight = cairo_image_surface_get_height(shot.get());

  cairo_surface_flush(panel);
  const unsigned char* panelData = cairo_image_surface_get_data(panel);
  const int panelStride = cairo_image_surface_get_stride(panel);
  const int width = cairo_image_surface_get_width(panel);
  const int height = cairo_image_surface_get_height(panel);
  long matching = 0;
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      if (x + col >= shotWidth || y + row >= shotHeight) continue;
      const unsigned char* a = panelData + row * panelStride + col * 4;
      const unsigned char* b = shotData + (y + row) * shotStride + (x + col) * 4;
      bool same = true;
      for (int ch = 0; ch < 3; ++ch) same = same && std::abs(int{a[ch]} - int{b[ch]}) <= 3;
      matching += same ? 1 : 0;
    }
  return static_cast<double>(matching) / (static_cast<double>(width) * height);
}

// The sanitizer build's modules need the sanitizer runtimes in the host, and jalv.gtk3 does not
// start with them preloaded (GTK hangs before its first output). There the UI module is tested in
// process (UiModuleTest) and the DSP module in lilv, lv2apply and lv2file.
bool JalvCannotLoadOurModules() {
  return !std::string(GRINDL_LV2_HOST_PRELOAD).empty();
}

// jalv.gtk3 running the mono plug-in with its UI, in an X server and a JACK server of its own,
// its audio connected to the probe. Everything it starts ends with it.
class JalvSession {
 public:
  // Empty when all is running, else what failed. `jalvOptions` come before the plug-in's URI;
  // the X server has the DPI `dpi` (Xft.dpi) from the start.
  std::string Start(const std::vector<std::string>& jalvOptions, int dpi = 96) {
    const std::string display = StartXvfb(mXvfb);
    if (display.empty()) return "Xvfb did not start";
    // X errors (a window that goes away while we look) are failures to retry, not the end of
    // the test program.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    mX = XOpenDisplay(display.c_str());
    if (!mX) return "cannot open the display";
    // As desktop settings set it: in the root window's resources.
    const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    XChangeProperty(mX, DefaultRootWindow(mX), XInternAtom(mX, "RESOURCE_MANAGER", False),
                    XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(mX, False);
    const std::string id = std::to_string(getpid()) + "_" + std::to_string(++sSessions);
    const std::string server = "grindl-lv2-ui-" + id;
    const std::string jalvName = "grindl_jalv_" + id;
    mJalvName = jalvName;
    mEnv = {"DISPLAY=" + display, "LV2_PATH=" GRINDL_LV2_DIR, "JACK_DEFAULT_SERVER=" + server};

    // Not real-time: test machines give no real-time scheduling.
    mJackd = std::make_unique<Child>(Quietly({"jackd", "--no-realtime", "--name", server, "-d",
                                              "dummy", "-r", "48000", "-p", "1024"}),
                                     mEnv);
    if (!WaitFor(
            [&] {
              if (!mProbe || !mProbe->Client()) mProbe = std::make_unique<Probe>(server);
              return mProbe->Client() != nullptr;
            },
            15.0))
      return "jackd did not start";

    std::vector<std::string> jalv{"jalv.gtk3", "--jack-name", jalvName, "--exact-jack-name"};
    jalv.insert(jalv.end(), jalvOptions.begin(), jalvOptions.end());
    jalv.push_back(grindl_lv2::kMonoUri);
    mJalv = std::make_unique<Child>(Quietly(jalv), mEnv);
    const std::string jalvIn = jalvName + ":in";
    const std::string jalvOut = jalvName + ":out";
    if (!WaitFor([&] { return jack_port_by_name(mProbe->Client(), jalvOut.c_str()) != nullptr; },
                 20.0))
      return "jalv.gtk3 did not register its ports";
    // jalv registers its ports before it activates, and JACK connects only active clients.
    const auto connected = [](int result) { return result == 0 || result == EEXIST; };
    if (!WaitFor(
            [&] {
              return connected(
                         jack_connect(mProbe->Client(), "grindl_probe:out", jalvIn.c_str())) &&
                     connected(jack_connect(mProbe->Client(), jalvOut.c_str(), "grindl_probe:in"));
            },
            20.0))
      return "cannot connect the probe to jalv";

    if (!WaitFor([&] { return FindEmbeddedPanel(mX, &mPanel, &mTopLevel); }, 20.0))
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

  // Waits until a screenshot of jalv's window shows `panel` where the UI's window is; returns the
  // best fraction of matching pixels seen.
  double WaitForPanel(cairo_surface_t* panel) const {
    double match = 0.0;
    WaitFor(
        [&] {
          match = PanelMatch(mX, mTopLevel, mPanelX, mPanelY, panel);
          return match > 0.98;
        },
        10.0);
    return match;
  }

 private:
  static inline int sSessions = 0;
  std::unique_ptr<Child> mXvfb;
  std::unique_ptr<Child> mJackd;
  std::unique_ptr<Child> mJalv;
  std::unique_ptr<Probe> mProbe;
  std::vector<std::string> mEnv;
  std::string mJalvName;
  Display* mX = nullptr;
  Window mPanel = 0;
  Window mTopLevel = 0;
  int mPanelX = 0;
  int mPanelY = 0;
};

// The panel the UI should show for these settings, drawn offscreen by the same editor.
struct ReferencePanel {
  explicit ReferencePanel(const Settings& values) {
    for (int i = 0; i < kNumParams; ++i)
      plug.SetParameterValueInUnits(i, values[static_cast<size_t>(i)]);
    if (plug.OpenEditorOn(std::make_unique<OffscreenPlatform>()))
      image = RenderEditorImage(*plug.GetUI());
  }
  Grindl plug{InstanceInfo{}};
  std::shared_ptr<cairo_surface_t> image;
};

TEST(LV2UiInJalv, PanelEmbedsAndADragOnBassChangesTheHostsBassPort) {
  if (JalvCannotLoadOurModules())
    GTEST_SKIP() << "sanitizer build: jalv.gtk3 cannot load the instrumented modules";
  const Settings initial = WithBass(kInitialBass);
  char bassSetting[32];
  std::snprintf(bassSetting, sizeof bassSetting, "bass=%g", static_cast<double>(kInitialBass));
  JalvSession session;
  const std::string failure = session.Start({"--control", bassSetting});
  ASSERT_EQ(failure, "");

  // Embedded at the panel's size at its draw scale 1.1, showing the host's bass value.
  EXPECT_EQ(session.PanelAttributes().width, 449);
  EXPECT_EQ(session.PanelAttributes().height, 474);
  const ReferencePanel reference(initial);
  ASSERT_TRUE(reference.image);
  EXPECT_GT(session.WaitForPanel(reference.image.get()), 0.98)
      << "the screenshot of jalv's window (jalv-gtk3-panel.png) does not show the panel with "
         "Bass at 8";

  // What the host plays before the drag: the direct render's level at Bass 8.
  Probe& probe = session.GetProbe();
  const double rate = probe.Rate();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double before = probe.MeasureRms(1.0);
  EXPECT_NEAR(before, DirectRms(rate, initial), 0.1 * DirectRms(rate, initial));

  // Drag BASS down by 400 screen pixels, 364 at the panel's draw scale 1.1: more than the 316
  // pixels that cover the whole range, so the knob ends at its bottom.
  const IControl* bass = nullptr;
  IGraphics& graphics = *reference.plug.GetUI();
  for (int i = 0; i < graphics.NControls(); ++i)
    if (graphics.GetControl(i)->GetParamIdx() == kBass) bass = graphics.GetControl(i);
  ASSERT_NE(bass, nullptr);
  int rootX = 0;
  int rootY = 0;
  Window unused = 0;
  XTranslateCoordinates(session.X(), session.Panel(), DefaultRootWindow(session.X()),
                        static_cast<int>(bass->GetRECT().MW() * 1.1f),
                        static_cast<int>(bass->GetRECT().MH() * 1.1f), &rootX, &rootY, &unused);
  std::vector<std::string> drag{
      "xdotool", "mousemove", std::to_string(rootX), std::to_string(rootY), "mousedown", "1"};
  for (int step = 1; step <= 16; ++step)
    drag.insert(drag.end(), {"sleep", "0.03", "mousemove", std::to_string(rootX),
                             std::to_string(rootY + 25 * step)});
  drag.insert(drag.end(), {"sleep", "0.1", "mouseup", "1"});
  ASSERT_EQ(RunProgram(drag, session.Env(), 20.0), 0);

  // The host's bass port is now at its bottom: the host plays the direct render's level at Bass 0.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  const double after = probe.MeasureRms(1.0);
  const double expected = DirectRms(rate, WithBass(0.0));
  EXPECT_NEAR(after, expected, 0.1 * expected) << "before the drag: " << before;
  EXPECT_LT(1.25 * expected, DirectRms(rate, initial))
      << "the tone does not tell Bass 8 from Bass 0";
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

  const ReferencePanel reference(values);
  ASSERT_TRUE(reference.image);
  EXPECT_GT(session.WaitForPanel(reference.image.get()), 0.98)
      << "jalv-gtk3-panel.png does not show the panel set to " << preset.name;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double rate = session.GetProbe().Rate();
  EXPECT_NEAR(session.GetProbe().MeasureRms(1.0), DirectRms(rate, values),
              0.1 * DirectRms(rate, values));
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
  EXPECT_TRUE(WaitFor(
      [&] {
        capture = latency(in, out, JackCaptureLatency);
        playback = latency(in, out, JackPlaybackLatency);
        return capture == expected && playback == expected;
      },
      10.0))
      << "JACK has " << capture << " (capture) and " << playback
      << " (playback) frames through jalv, not " << expected;
}

// High DPI: the panel tells the host its size at the scale it draws, and the host's window shows
// all of it. At 192 DPI (screen scale 2) the panel is 898 x 948 pixels (449 x 474 at its draw
// scale 1.1, doubled). At 240 DPI (2.5) it would be 1185 pixels tall on this 1024-pixel screen,
// so it takes the largest draw scale at which it fits: a little under 1024 pixels tall, the
// panel's proportions kept.
TEST(LV2UiInJalv, AtHighDpiTheHostsWindowShowsTheWholePanel) {
  if (JalvCannotLoadOurModules())
    GTEST_SKIP() << "sanitizer build: jalv.gtk3 cannot load the instrumented modules";
  constexpr int kScreenHeight = 1024;  // StartXvfb's screen
  for (const int dpi : {192, 240}) {
    JalvSession session;
    ASSERT_EQ(session.Start({}, dpi), "") << dpi;
    const auto panelReady = [&] {
      const XWindowAttributes panel = session.PanelAttributes();
      if (dpi == 192) return panel.width == 898 && panel.height == 948;
      return panel.height <= kScreenHeight && panel.height >= kScreenHeight - 30;
    };
    EXPECT_TRUE(WaitFor(panelReady, 10.0))
        << dpi << " DPI: the panel is " << session.PanelAttributes().width << " x "
        << session.PanelAttributes().height;
    const XWindowAttributes panel = session.PanelAttributes();
    EXPECT_NEAR(panel.width, panel.height * 409.0 / 431.0, 6.0) << dpi;
    // jalv's window grows to hold the whole panel (it shows the top-left part of a larger one
    // when the size it is told lags behind).
    const auto wholePanelShows = [&] {
      XWindowAttributes top{};
      XGetWindowAttributes(session.X(), session.TopLevel(), &top);
      const auto [x, y] = session.PanelCorner();
      return top.width >= x + panel.width && top.height >= y + panel.height;
    };
    EXPECT_TRUE(WaitFor(wholePanelShows, 10.0)) << dpi;
    if (dpi != 192) continue;  // at 240 DPI jalv's menu bar pushes its window past the screen
    // And the panel is drawn to its bottom-right corner: there the screenshot shows the panel's
    // dark grey and lighter lower part, not the black of an empty window.
    double drawn = 0.0;
    WaitFor(
        [&] {
          const auto shot = Screenshot(session.X(), session.TopLevel(), "jalv-gtk3-192dpi.png");
          if (!shot) return false;
          const auto [x, y] = session.PanelCorner();
          const unsigned char* data = cairo_image_surface_get_data(shot.get());
          const int stride = cairo_image_surface_get_stride(shot.get());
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
    EXPECT_GT(drawn, 0.9) << "jalv-gtk3-192dpi.png: the panel's bottom-right quarter is not drawn";
  }
}

}  // namespace
