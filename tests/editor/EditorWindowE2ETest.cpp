// `grindl editor` as a user runs it: in a real X server (Xvfb, started here on a free display),
// the pedal opens in a window, the user drags the BASS knob up with the mouse, closes the window,
// and the state file holds the new sound. And --screenshot, which needs no display at all.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"
#include "cli/SettingsFile.h"
#include "tests/support/Subprocess.h"

// Xlib after our headers and GoogleTest's: its macros (None, Bool, Status) clash with them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace {

constexpr double kTimeLimit = 15.0;  // seconds for any one step

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class T>
T At(const std::vector<unsigned char>& bytes, size_t offset) {
  T value{};
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// "WxH" of a window, from xdotool.
std::string Geometry(const std::vector<std::string>& env, const std::string& window) {
  std::string out;
  RunProgram({"xdotool", "getwindowgeometry", window}, env, kTimeLimit, &out);
  const size_t at = out.find("Geometry: ");
  return at == std::string::npos ? "" : out.substr(at + 10, out.find('\n', at) - at - 10);
}

// Polls until the window has the wanted geometry or the time is up.
bool WaitForGeometry(const std::vector<std::string>& env, const std::string& window,
                     const std::string& wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Geometry(env, window) == wanted) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Width and height from a PNG's header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
  const std::vector<unsigned char> bytes = ReadFile(path);
  if (bytes.size() < 24 || std::memcmp(bytes.data(), "\x89PNG", 4) != 0) return {0, 0};
  const auto be = [&](size_t o) {
    return (uint32_t{bytes[o]} << 24) | (uint32_t{bytes[o + 1]} << 16) |
           (uint32_t{bytes[o + 2]} << 8) | bytes[o + 3];
  };
  return {be(16), be(20)};
}

// Sets the X server's DPI as desktop settings do: Xft.dpi in the root window's resources. The
// connection is kept open, as a settings daemon keeps it: Xvfb forgets the resources when its
// last client leaves.
std::shared_ptr<Display> SetServerDpi(const std::string& displayName, int dpi) {
  std::shared_ptr<Display> display(XOpenDisplay(displayName.c_str()), [](Display* d) {
    if (d) XCloseDisplay(d);
  });
  if (!display) return display;
  const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
  XChangeProperty(display.get(), DefaultRootWindow(display.get()),
                  XInternAtom(display.get(), "RESOURCE_MANAGER", False), XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
  XSync(display.get(), False);
  return display;
}

TEST(EditorWindow, DragBassUpCloseAndTheStateFileHoldsTheSound) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty())
      << "Xvfb did not start (scripts/install-deps.sh installs it)";
  const std::vector<std::string> env{"DISPLAY=" + display.Name()};
  TempDir dir("grindl-editor");
  const std::string state = dir.File("sound.grindl");

  const Spawned editor = Spawn({GRINDL_CLI, "editor", "--state", state}, env);
  ASSERT_GT(editor.pid, 0);
  std::string found;
  ASSERT_EQ(
      RunProgram({"xdotool", "search", "--sync", "--name", "^Grindl$"}, env, kTimeLimit, &found),
      0);
  const std::string window = found.substr(0, found.find('\n'));
  ASSERT_FALSE(window.empty());

  // Opens at draw scale 1.1 on a 96 DPI screen; moved down so that there is room to drag up.
  EXPECT_EQ(Geometry(env, window), "449x474");
  ASSERT_EQ(RunProgram({"xdotool", "windowmove", window, "100", "300"}, env, kTimeLimit), 0);

  // A double-click on the resize handle takes the editor to scale 1.0, one pixel per pixel.
  ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--window", window, "445", "470", "click",
                        "--repeat", "2", "--delay", "80", "1"},
                       env, kTimeLimit),
            0);
  ASSERT_TRUE(WaitForGeometry(env, window, "409x431"));

  // BASS (5.0) dragged up by 158 pixels reaches 10.0.
  ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--window", window, "148", "68", "mousedown", "1"},
                       env, kTimeLimit),
            0);
  for (int moved = 0; moved < 158;) {
    const int step = std::min(10, 158 - moved);
    ASSERT_EQ(RunProgram({"xdotool", "mousemove_relative", "--", "0", std::to_string(-step)}, env,
                         kTimeLimit),
              0);
    moved += step;
  }
  ASSERT_EQ(RunProgram({"xdotool", "mouseup", "1"}, env, kTimeLimit), 0);

  ASSERT_EQ(RunProgram({"xdotool", "windowclose", window}, env, kTimeLimit), 0);
  ASSERT_EQ(WaitForExit(editor.pid, kTimeLimit), 0);

  // The settings file's text form, read back into the state chunk it stands for.
  const std::vector<unsigned char> text = ReadFile(state);
  const SettingsParseResult parsed =
      ParseSettings(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  ASSERT_TRUE(parsed.ok) << parsed.error;
  const std::vector<unsigned char> chunk(parsed.chunk.GetData(),
                                         parsed.chunk.GetData() + parsed.chunk.Size());
  ASSERT_EQ(chunk.size(), 68u);
  EXPECT_EQ(At<int32_t>(chunk, 0), 409);
  EXPECT_EQ(At<int32_t>(chunk, 4), 431);
  EXPECT_EQ(At<float>(chunk, 8), 1.0f);
  EXPECT_EQ(At<double>(chunk, 36), 10.0);  // Bass
  EXPECT_EQ(At<double>(chunk, 12), 1.0);   // Gain untouched
  EXPECT_EQ(At<double>(chunk, 60), 1.0);   // Bypass untouched
}

TEST(EditorScreenshot, RendersWithoutADisplayHonouringStateAndOptions) {
  TempDir dir("grindl-editor");
  const std::vector<std::string> noDisplay{"DISPLAY="};
  const std::string shot = dir.File("panel.png");
  ASSERT_EQ(RunProgram({GRINDL_CLI, "editor", "--screenshot", shot}, noDisplay, kTimeLimit), 0);
  EXPECT_EQ(PngSize(shot), (std::pair<uint32_t, uint32_t>{449, 474}));

  // A saved editor at scale 1.0 gives a 409 x 431 picture; the state file is only read.
  const std::string state = dir.File("small.grindl");
  const std::string settings = "Grindl settings\nWidth = 409\nHeight = 431\nScale = 1\n";
  std::ofstream(state) << settings;
  const std::string small = dir.File("small.png");
  ASSERT_EQ(
      RunProgram({GRINDL_CLI, "editor", "--state", state, "--bass", "10", "--screenshot", small},
                 noDisplay, kTimeLimit),
      0);
  EXPECT_EQ(PngSize(small), (std::pair<uint32_t, uint32_t>{409, 431}));
  EXPECT_EQ(ReadFile(state), std::vector<unsigned char>(settings.begin(), settings.end()));

  EXPECT_EQ(RunProgram({GRINDL_CLI, "editor", "--bass", "11", "--screenshot", shot}, noDisplay,
                       kTimeLimit),
            2);

  // At the screen DPI asked, the fractional part of its scale too, as a window settles there:
  // 409 x 431 at draw scale 1.1 is 449 x 474, times DPI / 96, each step truncated.
  const struct {
    const char* dpi;
    std::pair<uint32_t, uint32_t> size;
  } dpis[] = {{"96", {449, 474}}, {"120", {561, 592}}, {"144", {673, 711}}, {"192", {898, 948}}};
  for (const auto& c : dpis) {
    const std::string scaled = dir.File(std::string("dpi") + c.dpi + ".png");
    ASSERT_EQ(RunProgram({GRINDL_CLI, "editor", "--screenshot", scaled, "--dpi", c.dpi}, noDisplay,
                         kTimeLimit),
              0)
        << c.dpi;
    EXPECT_EQ(PngSize(scaled), c.size) << c.dpi;
  }
  for (const char* dpi : {"95", "385", "wide"})
    EXPECT_EQ(RunProgram({GRINDL_CLI, "editor", "--screenshot", shot, "--dpi", dpi}, noDisplay,
                         kTimeLimit),
              2)
        << dpi;
  EXPECT_EQ(RunProgram({GRINDL_CLI, "editor", "--dpi", "144"}, noDisplay, kTimeLimit), 2);
}

TEST(EditorWindow, WithoutADisplayTheCommandSaysSo) {
  TempDir dir("grindl-editor");
  const std::string state = dir.File("never.grindl");
  EXPECT_EQ(RunProgram({GRINDL_CLI, "editor", "--state", state}, {"DISPLAY="}, kTimeLimit), 1);
  EXPECT_FALSE(fs::exists(state));
}

// A panel too large for the screen at its DPI takes the largest draw scale at which it fits (no
// window manager runs, so the work area is the whole screen), down to the smallest, 0.55; also
// when the fractional part of the DPI's scale arrives at the first redraw. The window opens at
// the whole part of the screen's scale (2 at 192 and 240 DPI, 3 at 288) and draw scale 1.1.
TEST(EditorWindow, APanelTooLargeForTheScreenTakesTheLargestScaleThatFits) {
  struct Case {
    const char* screen;
    int screenHeight;
    int dpi;
    const char* exactly;  // the geometry expected, where it is at the smallest scale
  };
  const Case cases[] = {
      {"1024x768x24", 768, 192, nullptr},  // 898 x 948 at scale 2 would not fit
      {"1280x1024x24", 1024, 240, nullptr},  // fits at 2 (898 x 948), not at 2.5 (1122 x 1185)
      // At 0.55 the panel is 224 x 237, 672 x 711 at scale 3: still too large, but no smaller.
      {"640x480x24", 480, 288, "672x711"},
  };
  for (const Case& c : cases) {
    VirtualDisplay display(c.screen);
    ASSERT_FALSE(display.Name().empty());
    const std::vector<std::string> env{"DISPLAY=" + display.Name()};
    const std::shared_ptr<Display> settings = SetServerDpi(display.Name(), c.dpi);
    ASSERT_TRUE(settings);
    const Spawned editor = Spawn({GRINDL_CLI, "editor"}, env);
    ASSERT_GT(editor.pid, 0);
    std::string found;
    ASSERT_EQ(RunProgram({"xdotool", "search", "--sync", "--name", "^Grindl$"}, env, kTimeLimit,
                         &found),
              0);
    const std::string window = found.substr(0, found.find('\n'));
    int width = 0;
    int height = 0;
    const auto fitted = [&] {
      if (std::sscanf(Geometry(env, window).c_str(), "%dx%d", &width, &height) != 2) return false;
      if (c.exactly) return Geometry(env, window) == c.exactly;
      return height <= c.screenHeight && height >= c.screenHeight - 10;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fitted() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fitted()) << c.dpi << " DPI on " << c.screen << ": " << width << "x" << height;
    // The panel's proportions, within the truncation of each side.
    EXPECT_NEAR(width, height * 409.0 / 431.0, 6.0) << c.dpi;
    kill(editor.pid, SIGTERM);
    EXPECT_EQ(WaitForExit(editor.pid, kTimeLimit), 0);
  }
}

}  // namespace
