#include "framework/graphics/X11Window.h"

// Our headers before Xlib's, whose macros (Bool, None, Status) would clash with names in them.
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ResourceLookup.h"
#include "framework/graphics/XftDpi.h"
#include "framework/graphics/linux/CairoPicture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Two presses closer than this in time and space make a double-click.
constexpr auto kDoubleClickTime = std::chrono::milliseconds(400);
constexpr int kDoubleClickDistance = 4;  // device pixels
constexpr int kWheelDeltaPerNotch = 120;

IMouseMod ModFromState(unsigned int state) {
  IMouseMod mod;
  mod.L = (state & Button1Mask) != 0;
  mod.R = (state & Button3Mask) != 0;
  mod.S = (state & ShiftMask) != 0;
  mod.C = (state & ControlMask) != 0;
  mod.A = (state & Mod1Mask) != 0;
  return mod;
}

// Xlib's default handler ends the process on any protocol error, which would lose the user's
// work when, say, another client destroys our window; errors are reported and survived.
int ReportXError(Display* display, XErrorEvent* error) {
  char text[256];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "X error (ignored): %s\n", text);
  return 0;
}

int IgnoreXError(Display* /*display*/, XErrorEvent* /*error*/) {
  return 0;
}

// The process has one X error handler, and in a plug-in's editor it is the host's. Ours is in
// place only while one of our calls runs (errors on our own connection arrive only then), and
// the one before is put back after it, so that the host's errors stay the host's.
class OwnXErrors {
 public:
  explicit OwnXErrors(XErrorHandler handler = ReportXError) : mSaved(XSetErrorHandler(handler)) {}
  ~OwnXErrors() { XSetErrorHandler(mSaved); }
  OwnXErrors(const OwnXErrors&) = delete;
  OwnXErrors& operator=(const OwnXErrors&) = delete;

 private:
  XErrorHandler mSaved;
};

// Whether `window` exists on the server (asked with errors kept quiet).
bool WindowExists(Display* display, Window window) {
  const OwnXErrors quiet(IgnoreXError);
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) != 0;
}

// True when this process runs GTK 3: an LV2 host such as jalv.gtk3, whose toolkit multiplies every
// size an embedded window asks for (and divides every size it tells) by its window scale.
bool ProcessRunsGtk3() {
  using Version = unsigned (*)();
  void* symbol = dlsym(RTLD_DEFAULT, "gtk_get_major_version");
  return symbol && reinterpret_cast<Version>(symbol)() == 3;
}

// Host chrome: the menu bar and title bar an LV2 host puts around the panel, in pixels at screen
// scale 1, which the work area must leave room for.
constexpr int kHostChromeHeight = 48;

// What a desktop knows a top-level window by: its class (WM_CLASS, the title in lower case and
// as it is: "grindl", "Grindl"), which desktop entries name, and its icon (_NET_WM_ICON), the
// ICON.PNG of the graphics context's resources where they hold one.
void SetIdentity(Display* display, Window window, const std::string& title,
                 const IResourceSource& resources) {
  std::string instance = title;
  for (char& c : instance) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string windowClass = title;
  XClassHint hint{instance.data(), windowClass.data()};
  XSetClassHint(display, window, &hint);

  const EmbeddedResource* icon = LocateResource(resources, "ICON.PNG");
  const std::shared_ptr<PaintPicture> picture = icon ? DecodePicture(icon->bytes) : nullptr;
  cairo_surface_t* image = picture ? picture->surface : nullptr;
  if (!image || cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32) return;
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  // Width, height, then one ARGB pixel per item, not premultiplied (cairo's are).
  std::vector<long> items{width, height};
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      const uint32_t alpha = p >> 24;
      const auto channel = [&](int shift) {
        const uint32_t c = (p >> shift) & 0xFFu;
        return alpha == 0 ? 0u : std::min(255u, (c * 255u + alpha / 2u) / alpha) << shift;
      };
      items.push_back(static_cast<long>(alpha << 24 | channel(16) | channel(8) | channel(0)));
    }
  }
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(items.data()),
                  static_cast<int>(items.size()));
}

}  // namespace

struct X11Window::State {
  IGraphics& graphics;
  Display* display = nullptr;
  Window window = 0;
  Atom deleteWindow = 0;
  Atom resourceManager = 0;
  Cursor invisibleCursor = 0;
  cairo_surface_t* windowSurface = nullptr;
  int width = 0;
  int height = 0;
  float screenScale = 1.0f;
  // GDK_SCALE: the least screen scale; where the host runs GTK 3, also the device pixels per
  // pixel of the sizes exchanged with it (hostUnit).
  int gdkScale = GdkScaleFromText(std::getenv("GDK_SCALE"));
  int hostUnit = 1;
  // A size in device pixels as the host's pixels (rounded up, so that it covers the panel).
  int InHostPixels(int devicePixels) const { return (devicePixels + hostUnit - 1) / hostUnit; }
  bool embedded = false;
  bool closeRequested = false;
  bool needsPaint = true;
  bool hostScale = false;  // screenScale came from the host, not from Xft.dpi
  Clock::time_point nextTick{};
  // Pointer position in device pixels, for drag deltas.
  int lastX = 0;
  int lastY = 0;
  Clock::time_point lastPressTime{};
  int lastPressX = 0;
  int lastPressY = 0;
  bool lastPressCanDouble = false;

  explicit State(IGraphics& g) : graphics(g) {}

  ~State() {
    if (windowSurface) cairo_surface_destroy(windowSurface);
    if (display) {
      if (invisibleCursor) XFreeCursor(display, invisibleCursor);
      if (window) XDestroyWindow(display, window);
      XCloseDisplay(display);
    }
  }

  void ReadResources() {
    if (hostScale) return;
    screenScale = static_cast<float>(gdkScale);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), resourceManager, 0, 1 << 20, False,
                           XA_STRING, &type, &format, &items, &remaining, &data) == Success &&
        data) {
      if (type == XA_STRING && format == 8)
        screenScale = std::max(screenScale, ScreenScaleFromResources(std::string_view(
                                                reinterpret_cast<const char*>(data), items)));
      XFree(data);
    }
  }

  // The size is the panel's: fixed, and also its base size, which embedding hosts take as the
  // size the window wants, in their toolkit's pixels.
  void SetFixedSizeHints() {
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    hints->flags = PMinSize | PMaxSize | PBaseSize;
    hints->min_width = hints->max_width = hints->base_width = InHostPixels(width);
    hints->min_height = hints->max_height = hints->base_height = InHostPixels(height);
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
  }

  // A property of 32-bit items (CARDINAL), as Xlib hands them over: one long each.
  std::vector<long> CardinalProperty(Window w, const char* name) const {
    std::vector<long> values;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, w, XInternAtom(display, name, False), 0, 1024, False,
                           XA_CARDINAL, &type, &format, &items, &remaining, &data) == Success &&
        data) {
      if (type == XA_CARDINAL && format == 32) {
        const auto* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + items);
      }
      XFree(data);
    }
    return values;
  }

  float X(int deviceX) const { return static_cast<float>(deviceX) / graphics.GetTotalScale(); }
  float Y(int deviceY) const { return static_cast<float>(deviceY) / graphics.GetTotalScale(); }

  void OnButtonPress(const XButtonEvent& e) {
    IMouseMod mod = ModFromState(e.state);
    lastX = e.x;
    lastY = e.y;
    if (e.button == Button4 || e.button == Button5) {
      graphics.OnMouseWheel(X(e.x), Y(e.y), mod,
                            e.button == Button4 ? kWheelDeltaPerNotch : -kWheelDeltaPerNotch);
      return;
    }
    if (e.button != Button1 && e.button != Button3) return;
    mod.L = e.button == Button1;
    mod.R = e.button == Button3;
    const Clock::time_point now = Clock::now();
    const bool isDouble = mod.L && lastPressCanDouble && now - lastPressTime < kDoubleClickTime &&
                          std::abs(e.x - lastPressX) <= kDoubleClickDistance &&
                          std::abs(e.y - lastPressY) <= kDoubleClickDistance;
    lastPressTime = now;
    lastPressX = e.x;
    lastPressY = e.y;
    // A third press starts a new pair.
    lastPressCanDouble = mod.L && !isDouble;
    if (isDouble)
      graphics.OnMouseDblClick(X(e.x), Y(e.y), mod);
    else
      graphics.OnMouseDown(X(e.x), Y(e.y), mod);
  }

  void OnButtonRelease(const XButtonEvent& e) {
    if (e.button != Button1 && e.button != Button3) return;
    IMouseMod mod = ModFromState(e.state);
    mod.L = e.button == Button1;
    mod.R = e.button == Button3;
    graphics.OnMouseUp(X(e.x), Y(e.y), mod);
  }

  void OnMotion(const XMotionEvent& e) {
    const IMouseMod mod = ModFromState(e.state);
    const float dX = X(e.x - lastX);
    const float dY = Y(e.y - lastY);
    lastX = e.x;
    lastY = e.y;
    if (mod.L || mod.R)
      graphics.OnMouseDrag(X(e.x), Y(e.y), dX, dY, mod);
    else
      graphics.OnMouseOver(X(e.x), Y(e.y), mod);
  }

  void OnKeyPress(XKeyEvent& e) {
    const KeySym key = XLookupKeysym(&e, 0);
    if (key == XK_Return || key == XK_KP_Enter)
      graphics.OnKeyDown(X(e.x), Y(e.y), EKey::Return);
    else if (key == XK_Escape)
      graphics.OnKeyDown(X(e.x), Y(e.y), EKey::Escape);
  }

  void Handle(XEvent& event) {
    switch (event.type) {
      case Expose:
        needsPaint = true;
        break;
      case ButtonPress:
        OnButtonPress(event.xbutton);
        break;
      case ButtonRelease:
        OnButtonRelease(event.xbutton);
        break;
      case MotionNotify:
        OnMotion(event.xmotion);
        break;
      case LeaveNotify:
        graphics.OnMouseOut();
        break;
      case KeyPress:
        OnKeyPress(event.xkey);
        break;
      case PropertyNotify:
        if (event.xproperty.atom == resourceManager) ReadResources();
        break;
      case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) closeRequested = true;
        break;
      case ConfigureNotify:
        // A GTK 3 host sizes the window it embeds in its own pixels: that size, multiplied by
        // its scale, is the one we have, which the window keeps.
        if (event.xconfigure.window == window && hostUnit > 1 &&
            event.xconfigure.width == InHostPixels(width) &&
            event.xconfigure.height == InHostPixels(height)) {
          XResizeWindow(display, window, static_cast<unsigned>(width),
                        static_cast<unsigned>(height));
          break;
        }
        // Whoever embeds the window may resize it; draw into the size it now has.
        if (event.xconfigure.window == window &&
            (event.xconfigure.width != width || event.xconfigure.height != height)) {
          width = std::max(event.xconfigure.width, 1);
          height = std::max(event.xconfigure.height, 1);
          cairo_xlib_surface_set_size(windowSurface, width, height);
          needsPaint = true;
        }
        break;
      case DestroyNotify:
        if (event.xdestroywindow.window == window) {
          window = 0;
          closeRequested = true;
        }
        break;
      default:
        break;
    }
  }

  void Paint() {
    if (!window || width <= 0 || height <= 0) return;
    // Drawn whole into an image first, then shown in one go: no flicker.
    const std::shared_ptr<PaintPicture> image = MakePicture(width, height);
    if (!image) return;
    {
      Painter painter(*image);
      graphics.Draw(painter);
    }
    cairo_t* cr = cairo_create(windowSurface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, image->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(windowSurface);
    XFlush(display);
    needsPaint = false;
  }
};

std::unique_ptr<X11Window> X11Window::Create(IGraphics& graphics, void* parent, const char* title) {
  const OwnXErrors own;
  auto state = std::make_unique<State>(graphics);
  state->display = XOpenDisplay(nullptr);
  if (!state->display) return nullptr;
  state->embedded = parent != nullptr;
  if (parent && ProcessRunsGtk3()) state->hostUnit = state->gdkScale;
  Display* display = state->display;
  const int screen = DefaultScreen(display);
  const Window parentWindow = parent ? static_cast<Window>(reinterpret_cast<uintptr_t>(parent))
                                     : RootWindow(display, screen);
  // A window made inside a parent that is not there would only bring errors.
  if (parent && !WindowExists(display, parentWindow)) {
    std::fprintf(stderr, "cannot open the editor: its parent window 0x%lx does not exist\n",
                 static_cast<unsigned long>(parentWindow));
    return nullptr;
  }
  state->resourceManager = XInternAtom(display, "RESOURCE_MANAGER", False);
  state->ReadResources();

  state->width = std::max(graphics.DeviceWidth(), 1);
  state->height = std::max(graphics.DeviceHeight(), 1);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  // Keys only where the window is the application's own: inside a host, the host's.
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                          LeaveWindowMask | StructureNotifyMask | (parent ? 0 : KeyPressMask);
  state->window =
      XCreateWindow(display, parentWindow, 0, 0, static_cast<unsigned>(state->width),
                    static_cast<unsigned>(state->height), 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  // Settings changes (Xft.dpi) arrive as changes of the root window's resources.
  XSelectInput(display, RootWindow(display, screen), PropertyChangeMask);

  XStoreName(display, state->window, title);
  const std::string name(title);
  XChangeProperty(display, state->window, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(name.data()),
                  static_cast<int>(name.size()));
  if (!parent) SetIdentity(display, state->window, name, graphics.GetResources());
  state->deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, state->window, &state->deleteWindow, 1);
  state->SetFixedSizeHints();

  // A cursor with no visible pixel, for hiding the pointer during knob drags.
  char empty = 0;
  const Pixmap blank = XCreateBitmapFromData(display, state->window, &empty, 1, 1);
  XColor black{};
  state->invisibleCursor = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
  XFreePixmap(display, blank);

  state->windowSurface = cairo_xlib_surface_create(
      display, state->window, DefaultVisual(display, screen), state->width, state->height);
  XMapWindow(display, state->window);
  XFlush(display);
  return std::unique_ptr<X11Window>(new X11Window(std::move(state)));
}

X11Window::X11Window(std::unique_ptr<State> state) : mState(std::move(state)) {}

X11Window::~X11Window() {
  const OwnXErrors own;
  mState.reset();
}

void* X11Window::Handle() {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(mState->window));
}

float X11Window::ReadScreenScale() {
  return mState->screenScale;
}

void X11Window::ResizeWindow(int deviceWidth, int deviceHeight) {
  const OwnXErrors own;
  State& s = *mState;
  if (!s.window || (deviceWidth == s.width && deviceHeight == s.height)) return;
  s.width = std::max(deviceWidth, 1);
  s.height = std::max(deviceHeight, 1);
  s.SetFixedSizeHints();
  XResizeWindow(s.display, s.window, static_cast<unsigned>(s.width),
                static_cast<unsigned>(s.height));
  cairo_xlib_surface_set_size(s.windowSurface, s.width, s.height);
  XSync(s.display, False);
  s.needsPaint = true;
}

IPlatformWindow::Size X11Window::WorkArea() const {
  const OwnXErrors own;
  const State& s = *mState;
  const int screen = DefaultScreen(s.display);
  Size area{DisplayWidth(s.display, screen), DisplayHeight(s.display, screen)};
  const Window root = RootWindow(s.display, screen);
  // One x, y, width, height per desktop; the current desktop's counts.
  long desktop = 0;
  const std::vector<long> current = s.CardinalProperty(root, "_NET_CURRENT_DESKTOP");
  if (!current.empty()) desktop = current[0];
  const std::vector<long> areas = s.CardinalProperty(root, "_NET_WORKAREA");
  const auto at = static_cast<size_t>(desktop) * 4;
  if (desktop >= 0 && areas.size() >= at + 4 && areas[at + 2] > 0 && areas[at + 3] > 0)
    area = {static_cast<int>(areas[at + 2]), static_cast<int>(areas[at + 3])};
  if (s.embedded)
    area.height -=
        static_cast<int>(std::ceil(static_cast<float>(kHostChromeHeight) * s.screenScale));
  return area;
}

void X11Window::SetCursorVisible(bool visible) {
  const OwnXErrors own;
  State& s = *mState;
  if (!s.window) return;
  if (visible)
    XUndefineCursor(s.display, s.window);
  else
    XDefineCursor(s.display, s.window, s.invisibleCursor);
}

void X11Window::RunUntilClosed() {
  State& s = *mState;
  s.nextTick = Clock::now();
  s.closeRequested = false;
  while (Idle()) {
    pollfd fd{ConnectionNumber(s.display), POLLIN, 0};
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(s.nextTick - Clock::now());
    poll(&fd, 1, static_cast<int>(std::max<long long>(wait.count(), 0)) + 1);
  }
}

bool X11Window::Idle() {
  const OwnXErrors own;
  State& s = *mState;
  while (s.window && XPending(s.display) > 0 && !s.closeRequested) {
    XEvent event;
    XNextEvent(s.display, &event);
    s.Handle(event);
  }
  if (s.closeRequested || !s.window) return false;
  const Clock::time_point now = Clock::now();
  if (now >= s.nextTick) {
    if (s.graphics.OnTick() || s.needsPaint) s.Paint();
    s.nextTick = now + std::chrono::microseconds(1000000 / std::max(s.graphics.FPS(), 1));
  }
  return true;
}

void X11Window::RequestClose() {
  mState->closeRequested = true;
}

void X11Window::SetHostScreenScale(float scale) {
  if (!(scale > 0.0f)) return;
  mState->hostScale = true;
  mState->screenScale = std::max(scale, static_cast<float>(mState->gdkScale));
}

int X11Window::HostUnitScale() const {
  return mState->hostUnit;
}

int X11Window::InHostPixels(int devicePixels) const {
  return mState->InHostPixels(devicePixels);
}

int X11Window::DeviceWidth() const {
  return mState->width;
}

int X11Window::DeviceHeight() const {
  return mState->height;
}
