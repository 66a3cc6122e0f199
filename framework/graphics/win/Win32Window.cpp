/*
 * Hosts the editor in a Win32 window and turns its messages into calls on IGraphics. Create passes
 * the State as creation parameter; WindowProc stores it in the window's user data, and from then
 * on messages reach State::Handle. A timer drives OnTick, which can ask for a repaint, and Paint
 * draws the whole editor off screen before showing it. Mouse positions arrive in device pixels and
 * are divided by the total scale first. The window can end through ~State or through WM_DESTROY,
 * and either way OnWindowGone does the bookkeeping.
 */
#include "framework/graphics/win/Win32Window.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/win/WinDrawing.h"

namespace {

// A class local to the module that registers it, so editors of several plug-ins never share it.
constexpr wchar_t kClassName[] = L"IGraphicsEditorWindow";
constexpr UINT_PTR kTickTimer = 1;
constexpr float kBaseDpi = 96.0f;
// The digitizer bit that reports multi-touch input (SM_DIGITIZER's NID_MULTI_INPUT).
constexpr int kMultiInput = 0x40;

// Windows of ours alive; the class is registered with the first and removed with the last, so a
// library unloaded and loaded again never finds a class whose procedure has moved.
int gWindowCount = 0;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// With length -1 the count includes the terminator, which the resize drops: "Gain" gives n = 5 and
// a string of 4. A failed conversion gives n = 0 and an empty string.
std::wstring Widen(const char* text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(n, 1)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
  wide.resize(wide.size() - 1);
  return wide;
}

IMouseMod ModFromMessage(WPARAM wParam) {
  IMouseMod mod;
  mod.L = (wParam & MK_LBUTTON) != 0;
  mod.R = (wParam & MK_RBUTTON) != 0;
  mod.S = (wParam & MK_SHIFT) != 0;
  mod.C = (wParam & MK_CONTROL) != 0;
  // Mouse messages carry no flag for Alt, so its state is asked for; a negative value means the
  // key is down.
  mod.A = GetKeyState(VK_MENU) < 0;
  return mod;
}

// Create and ResizeWindow both size the frame from this style, so they must use the same one. A
// top-level window has no sizing border.
DWORD StyleFor(bool child) {
  return child ? (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS)
               : (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN);
}

}  // namespace

unsigned WindowDpi(void* window) {
  using GetDpiForWindowProc = UINT(WINAPI*)(HWND);
  // Looked up once; systems before Windows 10 (1607) do not have it.
  static const GetDpiForWindowProc getDpiForWindow = [] {
    GetDpiForWindowProc proc = nullptr;
    if (HMODULE user32 = LoadLibraryA("user32.dll")) {
      const FARPROC found = GetProcAddress(user32, "GetDpiForWindow");
      static_assert(sizeof found == sizeof proc);
      // Copies the pointer's bits instead of casting between unrelated function types. The library
      // is not freed, so the pointer stays valid.
      std::memcpy(&proc, &found, sizeof proc);
    }
    return proc;
  }();
  const UINT dpi = getDpiForWindow && window ? getDpiForWindow(static_cast<HWND>(window)) : 0;
  return dpi ? dpi : static_cast<unsigned>(kBaseDpi);
}

// Kept behind a unique_ptr so its address stays fixed: the window's user data points to it even
// when ownership moves.
struct Win32Window::State {
  IGraphics& graphics;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;
  HWND window = nullptr;
  bool closed = false;
  bool cursorHidden = false;
  // True while a leave notice is pending. Windows sends one per request, so OnMove asks again
  // after each WM_MOUSELEAVE.
  bool trackingLeave = false;
  int width = 0;
  int height = 0;
  // Pointer position in device pixels, for drag deltas.
  int lastX = 0;
  int lastY = 0;

  explicit State(IGraphics& g) : graphics(g) {}
  ~State() {
    if (cursorHidden) ShowCursor(TRUE);
    if (window) {
      KillTimer(window, kTickTimer);
      // Cleared before DestroyWindow, so the WM_DESTROY it sends goes to the default procedure and
      // OnWindowGone runs once, from here.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      DestroyWindow(window);
      OnWindowGone();
    }
  }

  void OnWindowGone() {
    window = nullptr;
    closed = true;
    if (--gWindowCount == 0) UnregisterClassW(kClassName, instance);
  }

  // Device to logical pixels: 300 at a total scale of 1.5 is 200. As this is only a division, it
  // serves for distances too.
  float X(int deviceX) const { return static_cast<float>(deviceX) / graphics.GetTotalScale(); }
  float Y(int deviceY) const { return static_cast<float>(deviceY) / graphics.GetTotalScale(); }

  // BeginPaint and EndPaint run even if no picture can be made; they mark the window as painted,
  // without which WM_PAINT would keep coming.
  void Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // Drawn whole into a picture first, then shown in one go: no flicker.
    if (std::shared_ptr<PaintPicture> image = MakePicture(width, height)) {
      {
        Painter painter(*image);
        graphics.Draw(painter);
      }
      Gdiplus::Graphics screen(dc);
      // Replaces the window's pixels without blending.
      screen.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
      screen.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
      screen.DrawImage(image->bitmap.get(), 0, 0, width, height);
    }
    EndPaint(window, &paint);
  }

  void OnPress(UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    IMouseMod mod = ModFromMessage(wParam);
    const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
    // Only the button that caused the message is reported, even if the other is held as well.
    mod.L = left;
    mod.R = !left;
    lastX = x;
    lastY = y;
    // Capture keeps moves and the release coming when the pointer leaves the window during a drag.
    SetCapture(window);
    if (message == WM_LBUTTONDBLCLK)
      graphics.OnMouseDblClick(X(x), Y(y), mod);
    else
      graphics.OnMouseDown(X(x), Y(y), mod);
  }

  void OnRelease(UINT message, WPARAM wParam, LPARAM lParam) {
    IMouseMod mod = ModFromMessage(wParam);
    // On release, wParam no longer includes the button that went up, so it is taken from the
    // message.
    mod.L = message == WM_LBUTTONUP;
    mod.R = message == WM_RBUTTONUP;
    if (GetCapture() == window) ReleaseCapture();
    graphics.OnMouseUp(X(GET_X_LPARAM(lParam)), Y(GET_Y_LPARAM(lParam)), mod);
  }

  void OnMove(WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    const IMouseMod mod = ModFromMessage(wParam);
    // With lastX = 100, x = 112 and a scale of 1.5, dX is 8 logical pixels. The last position is
    // updated after hovering moves too, so a delta covers one move only.
    const float dX = X(x - lastX);
    const float dY = Y(y - lastY);
    lastX = x;
    lastY = y;
    if (!trackingLeave) {
      TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
      trackingLeave = TrackMouseEvent(&track) != 0;
    }
    if (mod.L || mod.R)
      graphics.OnMouseDrag(X(x), Y(y), dX, dY, mod);
    else
      graphics.OnMouseOver(X(x), Y(y), mod);
  }

  void OnWheel(WPARAM wParam, LPARAM lParam) {
    // Wheel positions come in screen coordinates.
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(window, &point);
    // For the wheel, the key flags are in the low word of wParam and the signed rotation in the
    // high word, 120 for one notch.
    graphics.OnMouseWheel(X(point.x), Y(point.y), ModFromMessage(GET_KEYSTATE_WPARAM(wParam)),
                          GET_WHEEL_DELTA_WPARAM(wParam));
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_PAINT:
        Paint();
        return 0;
      case WM_ERASEBKGND:
        return 1;  // Paint covers every pixel
      case WM_TIMER:
        if (wParam == kTickTimer && graphics.OnTick()) InvalidateRect(window, nullptr, FALSE);
        return 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
        OnPress(message, wParam, lParam);
        return 0;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
        OnRelease(message, wParam, lParam);
        return 0;
      case WM_MOUSEMOVE:
        OnMove(wParam, lParam);
        return 0;
      case WM_MOUSELEAVE:
        trackingLeave = false;
        graphics.OnMouseOut();
        return 0;
      case WM_MOUSEWHEEL:
        OnWheel(wParam, lParam);
        return 0;
      case WM_SIZE:
        // Whoever embeds the window may resize it; draw into the size it now has.
        width = std::max<int>(LOWORD(lParam), 1);
        // Minimising reports a size of 0 x 0; the floor of 1 keeps the picture made by Paint from
        // being empty.
        height = std::max<int>(HIWORD(lParam), 1);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
      case WM_CLOSE:
        // Sends WM_DESTROY before it returns, so the cleanup is done in that case.
        DestroyWindow(window);
        return 0;
      // Also reached when the parent is destroyed and takes this window with it. The State lives
      // on with window null, so its owner can still call it.
      case WM_DESTROY:
        KillTimer(window, kTickTimer);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        OnWindowGone();
        return 0;
      default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
  }
};

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* state = static_cast<Win32Window::State*>(create->lpCreateParams);
    // Set here because messages sent during creation reach Handle before CreateWindowExW has
    // returned.
    state->window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  }
  // Some messages come before WM_NCCREATE and others after the user data is cleared; both find
  // null and get the default handling.
  auto* state = reinterpret_cast<Win32Window::State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return state ? state->Handle(message, wParam, lParam)
               : DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// Returns nullptr if GDI+, the class registration or the window fails. The graphics object is held
// by reference and must outlive the window.
std::unique_ptr<Win32Window> Win32Window::Create(IGraphics& graphics, void* parent,
                                                 const char* title, void* module) {
  if (!StartGdiplus()) return nullptr;
  auto state = std::make_unique<State>(graphics);
  state->instance = static_cast<HINSTANCE>(module);
  state->parent = static_cast<HWND>(parent);
  if (gWindowCount == 0) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = state->instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
      return nullptr;
  }
  state->width = std::max(graphics.DeviceWidth(), 1);
  state->height = std::max(graphics.DeviceHeight(), 1);
  const bool child = state->parent != nullptr;
  // Grows the wanted client area to the outer size. With 3-pixel borders and a 23-pixel caption,
  // 600 x 400 becomes (-3, -26, 603, 403), so the window is made 606 x 429.
  RECT frame{0, 0, state->width, state->height};
  AdjustWindowRectEx(&frame, StyleFor(child), FALSE, 0);
  const std::wstring name = Widen(title);
  ++gWindowCount;
  HWND window = CreateWindowExW(0, kClassName, name.c_str(), StyleFor(child),
                                child ? 0 : CW_USEDEFAULT, child ? 0 : CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, state->parent,
                                nullptr, state->instance, state.get());
  if (!window) {
    // With window null, ~State skips its own cleanup, and the count is taken back only here.
    state->window = nullptr;
    if (--gWindowCount == 0) UnregisterClassW(kClassName, state->instance);
    return nullptr;
  }
  // Whole milliseconds: 60 frames per second gives 16. A rate of 0 or less counts as 1, and a rate
  // above 1000 still gives 1 ms.
  const UINT tick = static_cast<UINT>(1000 / std::max(graphics.FPS(), 1));
  SetTimer(window, kTickTimer, std::max(tick, 1u), nullptr);
  if (!child) ShowWindow(window, SW_SHOW);
  return std::unique_ptr<Win32Window>(new Win32Window(std::move(state)));
}

Win32Window::Win32Window(std::unique_ptr<State> state) : mState(std::move(state)) {}
Win32Window::~Win32Window() = default;

void* Win32Window::Handle() {
  return mState->window;
}

// 96 dots per inch is scale 1, so 144 gives 1.5.
float Win32Window::ReadScreenScale() {
  // The host's window decides where there is one: the editor lives on its screen.
  return static_cast<float>(WindowDpi(mState->parent ? mState->parent : mState->window)) / kBaseDpi;
}

// Takes the size of the client area and does nothing once the window is gone. State's width and
// height are not set here but by the WM_SIZE that follows.
void Win32Window::ResizeWindow(int deviceWidth, int deviceHeight) {
  State& s = *mState;
  if (!s.window) return;
  const bool child = s.parent != nullptr;
  RECT frame{0, 0, std::max(deviceWidth, 1), std::max(deviceHeight, 1)};
  AdjustWindowRectEx(&frame, StyleFor(child), FALSE, 0);
  SetWindowPos(s.window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::SetCursorVisible(bool visible) {
  State& s = *mState;
  // ShowCursor counts its calls, so a repeated hide would need as many shows. Acting only on a
  // change keeps this window's share at one, which ~State gives back.
  if (visible == !s.cursorHidden) return;
  ShowCursor(visible ? TRUE : FALSE);
  s.cursorHidden = !visible;
}

bool Win32Window::SupportsMultiTouch() const {
  return (GetSystemMetrics(SM_DIGITIZER) & kMultiInput) != 0;
}

// Dispatches messages for all windows of this thread. It ends when WM_DESTROY sets closed, or when
// GetMessageW returns 0 for WM_QUIT or -1 for an error.
void Win32Window::RunUntilClosed() {
  MSG message;
  while (!mState->closed && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}
