// The floor Aurivo.exe is measured against: the least a Win32 program
// does to put one 800 x 500 picture in a window and then wait, under the
// same Wine. It answers the measuring driver (aurivo-gui-check hold) the
// way Aurivo.exe does, and nothing more:
//   - a hidden popup window of class "TAudioMainForm", caption
//     "AurivoApp", centred, client 800 x 500 at 96 DPI, scaled with the
//     screen's density (it is per-monitor aware, as Aurivo.exe is);
//   - its picture is the shipped default skin's background,
//     Skins\Graphite\back.png next to the program, decoded with GDI+ before
//     the window shows (the driver looks for its pixels on the screen); on
//     a denser screen made once for the density as Aurivo.exe makes it:
//     from back@2x.png when the skin has it, resized with the same filter;
//   - one line in the file after --wire-log just before the message loop
//     (the driver's sign that the loop runs);
//   - the tray icon's double click (message WM_APP + 1 with
//     WM_LBUTTONDBLCLK) shows the window; a left click (pressed with the
//     pointer captured, as on a button) hides it again;
//   - the registered message "WM_KestraAPP_EXIT" ends it.
// No timer, no tray icon, no other work.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/DeviceScale.h"
#include "platform/win32/PictureScaling.h"
#include "platform/win32/TopDownBitmap.h"
#include "platform/win32/Win32Handles.h"

namespace {

namespace win32 = aurivo::win32;

constexpr wchar_t kClass[] = L"TAudioMainForm";
constexpr wchar_t kCaption[] = L"AurivoApp";
constexpr wchar_t kPicture[] = L"Skins\\Graphite\\back.png";
constexpr wchar_t kPicture2x[] = L"Skins\\Graphite\\back@2x.png";
constexpr UINT kTrayMessage = WM_APP + 1;
constexpr int kWidth = 800;
constexpr int kHeight = 500;

struct Window {
  win32::GdiObject<HBITMAP> picture;
  int width = kWidth;
  int height = kHeight;
  UINT exitMessage = 0;
};

// GDI+ from start-up to shut-down.
class GdiplusSession {
 public:
  GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    started_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
  }
  ~GdiplusSession() {
    if (started_) Gdiplus::GdiplusShutdown(token_);
  }
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;
  bool started() const { return started_; }

 private:
  ULONG_PTR token_ = 0;
  bool started_ = false;
};

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    state = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  }
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(window, &paint);
      win32::MemoryDc source(CreateCompatibleDC(dc));
      HGDIOBJ previous = SelectObject(source.get(), state->picture.get());
      BitBlt(dc, 0, 0, state->width, state->height, source.get(), 0, 0, SRCCOPY);
      SelectObject(source.get(), previous);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case kTrayMessage:
      if (lParam == WM_LBUTTONDBLCLK) {
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
      }
      return 0;
    // A press keeps the pointer until its release, as a button does.
    case WM_LBUTTONDOWN: SetCapture(window); return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      ShowWindow(window, SW_HIDE);
      return 0;
    default:
      if (state != nullptr && state->exitMessage != 0 && message == state->exitMessage) {
        PostQuitMessage(0);
        return 0;
      }
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The file after --wire-log on the command line, or "".
std::wstring WireLogPath() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::wstring path;
  for (int i = 1; arguments != nullptr && i + 1 < count; ++i) {
    if (std::wstring(arguments[i]) == L"--wire-log") path = arguments[i + 1];
  }
  LocalFree(arguments);
  return path;
}

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// Drawn at the screen's own density, as Aurivo.exe's manifest asks.
void DeclareDensityAwareness() {
  HMODULE user = GetModuleHandleW(L"user32.dll");
  using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  auto set = user == nullptr ? nullptr
                             : reinterpret_cast<SetContext>(
                                   reinterpret_cast<void (*)()>(GetProcAddress(user, "SetProcessDpiAwarenessContext")));
  if (set != nullptr) set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi;
}

// The picture file as a bitmap of width x height, resized when its size
// differs; nullptr when it cannot be read.
HBITMAP ScaledPicture(const std::wstring& file, int width, int height) {
  Gdiplus::Bitmap bitmap(file.c_str());
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return nullptr;
  const int fromWidth = static_cast<int>(bitmap.GetWidth());
  const int fromHeight = static_cast<int>(bitmap.GetHeight());
  if (fromWidth <= 0 || fromHeight <= 0) return nullptr;
  Gdiplus::Rect all(0, 0, fromWidth, fromHeight);
  Gdiplus::BitmapData data{};
  if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return nullptr;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(fromWidth) * fromHeight * 4);
  for (int y = 0; y < fromHeight; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
    for (int x = 0; x < fromWidth; ++x) {
      std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * fromWidth + x) * 4];
      out[0] = row[4 * x + 2];
      out[1] = row[4 * x + 1];
      out[2] = row[4 * x + 0];
      out[3] = row[4 * x + 3];
    }
  }
  bitmap.UnlockBits(&data);
  const BITMAPINFO info = win32::TopDownBitmapInfo(width, height);
  void* bits = nullptr;
  HBITMAP result = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (result == nullptr || bits == nullptr) return result;
  win32::ResizeToPremultipliedBgra(rgba.data(), fromWidth, fromHeight, width, height, static_cast<std::uint8_t*>(bits));
  return result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  GdiplusSession gdiplus;
  if (!gdiplus.started()) return 1;
  DeclareDensityAwareness();
  const win32::DeviceScale scale(ScreenDpi());
  Window state;
  state.width = scale.ToDevice(kWidth);
  state.height = scale.ToDevice(kHeight);
  if (scale.unit()) {
    Gdiplus::Bitmap bitmap((ProgramFolder() + kPicture).c_str());
    HBITMAP picture = nullptr;
    if (bitmap.GetHBITMAP(Gdiplus::Color(0, 0, 0), &picture) != Gdiplus::Ok) return 1;
    state.picture.reset(picture);
  } else {
    HBITMAP picture = ScaledPicture(ProgramFolder() + kPicture2x, state.width, state.height);
    if (picture == nullptr) picture = ScaledPicture(ProgramFolder() + kPicture, state.width, state.height);
    if (picture == nullptr) return 1;
    state.picture.reset(picture);
  }
  state.exitMessage = RegisterWindowMessageW(L"WM_KestraAPP_EXIT");

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kClass;
  RegisterClassExW(&windowClass);
  win32::WindowHandle window(CreateWindowExW(0, kClass, kCaption, WS_POPUP,
                                             (GetSystemMetrics(SM_CXSCREEN) - state.width) / 2,
                                             (GetSystemMetrics(SM_CYSCREEN) - state.height) / 2, state.width,
                                             state.height, nullptr, nullptr, instance, &state));
  if (!window) return 1;

  if (const std::wstring log = WireLogPath(); !log.empty()) {
    if (FILE* file = _wfopen(log.c_str(), L"ab")) {
      std::fputs("ready\n", file);
      std::fclose(file);
    }
  }
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
