// The floor Aurivo.exe is measured against: the least a Win32 program
// does to put one 800 x 500 picture in a window and then wait, under the
// same Wine. It answers the measuring driver (aurivo-gui-check hold) the
// way Aurivo.exe does, and nothing more:
//   - a hidden popup window of class "TAudioMainForm", caption
//     "AurivoApp", centred, client 800 x 500;
//   - its picture is the shipped default skin's background,
//     Skins\Graphite\back.png next to the program, decoded with GDI+ before
//     the window shows (the driver looks for its pixels on the screen);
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

#include <cstdio>
#include <string>

#include "platform/win32/Win32Handles.h"

namespace {

namespace win32 = aurivo::win32;

constexpr wchar_t kClass[] = L"TAudioMainForm";
constexpr wchar_t kCaption[] = L"AurivoApp";
constexpr wchar_t kPicture[] = L"Skins\\Graphite\\back.png";
constexpr UINT kTrayMessage = WM_APP + 1;
constexpr int kWidth = 800;
constexpr int kHeight = 500;

struct Window {
  win32::GdiObject<HBITMAP> picture;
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
      BitBlt(dc, 0, 0, kWidth, kHeight, source.get(), 0, 0, SRCCOPY);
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

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  GdiplusSession gdiplus;
  if (!gdiplus.started()) return 1;
  Window state;
  {
    Gdiplus::Bitmap bitmap((ProgramFolder() + kPicture).c_str());
    HBITMAP picture = nullptr;
    if (bitmap.GetHBITMAP(Gdiplus::Color(0, 0, 0), &picture) != Gdiplus::Ok) return 1;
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
  win32::WindowHandle window(CreateWindowExW(
      0, kClass, kCaption, WS_POPUP, (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2,
      (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2, kWidth, kHeight, nullptr, nullptr, instance, &state));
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
