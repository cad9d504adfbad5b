#include "platform/win32/Win32WindowHost.h"

#include <windowsx.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "platform/win32/ProgramResources.h"
#include "platform/win32/Win32Keyboard.h"
#include "platform/win32/WideApi.h"

namespace aurivo {

namespace {

constexpr wchar_t kApplicationClass[] = L"TApplication";
constexpr wchar_t kMainClass[] = L"TAudioMainForm";
constexpr wchar_t kAboutClass[] = L"TAboutForm";
constexpr wchar_t kMainCaption[] = L"AurivoApp";
constexpr int kInitialClientWidth = 800;
constexpr int kInitialClientHeight = 500;
constexpr UINT kTrayIconId = 1;
// The system command that moves a window as if dragged by its caption.
constexpr WPARAM kDragMove = 0xF012;
constexpr DWORD kMainStyle = WS_POPUP | WS_CLIPCHILDREN;
constexpr DWORD kApplicationStyle = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kAboutStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kAboutExStyle = WS_EX_DLGMODALFRAME;

// The program's icon at the size of a system metric pair; the system's
// application icon for a module without one (the tests). Both are shared
// icons, which the system owns and frees.
HICON ClassIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
  HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(AURIVO_PROGRAM_ICON_ID), IMAGE_ICON,
                           GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), LR_SHARED);
  return icon != nullptr ? static_cast<HICON>(icon) : LoadIconW(nullptr, IDI_APPLICATION);
}

void RegisterClassOnce(HINSTANCE instance, const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hIcon = ClassIcon(instance, SM_CXICON, SM_CYICON);
  windowClass.hIconSm = ClassIcon(instance, SM_CXSMICON, SM_CYSMICON);
  windowClass.lpszClassName = name;
  // A second host in the same process finds the class registered already.
  RegisterClassExW(&windowClass);
}

// The control a press at (x, y) of the client area reaches: a visible
// control with a window of its own lies above the drawn ones; otherwise
// the class library's search among the drawn controls.
Control* HitTest(Form& form, int x, int y) {
  for (auto it = form.controls.rbegin(); it != form.controls.rend(); ++it) {
    if (!IsWindowed(it->kind) || !it->Visible) continue;
    const RECT rect = ControlRect(*it);
    if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) return &*it;
  }
  return ControlAtPos(form, x, y);
}

win32::IconHandle LoadIconFile(const std::u16string& path, int widthMetric, int heightMetric) {
  return win32::IconHandle(
      static_cast<HICON>(LoadImageW(nullptr, win32::Wide(path), IMAGE_ICON, GetSystemMetrics(widthMetric),
                                    GetSystemMetrics(heightMetric), LR_LOADFROMFILE)));
}

// A function of a system library by name, as the type the caller names.
template <typename Function>
Function SystemFunction(const wchar_t* module, const char* name) {
  HMODULE handle = GetModuleHandleW(module);
  if (handle == nullptr) return nullptr;
  // Through the generic function pointer type, which every function
  // pointer may be converted to and back.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(handle, name)));
}

// The system's message when a window moves to a screen of another density.
constexpr UINT kDpiChangedMessage = 0x02E0;

// Per-monitor (v2) density awareness for a process whose manifest does not
// declare it (the test programs): its windows are then drawn at the
// screen's density rather than stretched by the system. The program's own
// manifest declares it already; a second declaration changes nothing.
void DeclareDensityAwareness() {
  using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  if (auto set = SystemFunction<SetContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
    if (set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) || GetLastError() == ERROR_ACCESS_DENIED) return;
    if (set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE)) return;
  }
  if (auto aware = SystemFunction<BOOL(WINAPI*)()>(L"user32.dll", "SetProcessDPIAware")) aware();
}

// The density of the screen a window is on (of the main screen without a
// window, or where the system cannot tell per window).
int ScreenDpi(HWND window) {
  if (window != nullptr) {
    if (auto get = SystemFunction<UINT(WINAPI*)(HWND)>(L"user32.dll", "GetDpiForWindow")) {
      const UINT dpi = get(window);
      if (dpi != 0) return static_cast<int>(dpi);
    }
  }
  WindowDc screen(nullptr);
  return screen.get() != nullptr ? GetDeviceCaps(screen.get(), LOGPIXELSY) : win32::DeviceScale::kModelDpi;
}

}  // namespace

// ---- Free helpers ----

std::u16string FileDialogFilter(std::u16string_view filter) {
  std::u16string result(filter);
  std::replace(result.begin(), result.end(), u'|', u'\0');
  result.push_back(u'\0');
  result.push_back(u'\0');
  return result;
}

std::optional<DeviceKind> InterfaceKind(const GUID& interfaceClass) {
  // GUID_DEVINTERFACE_HID and KSCATEGORY_AUDIO.
  static constexpr GUID kHidClass{0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
  static constexpr GUID kAudioClass{0x6994AD04, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
  if (IsEqualGUID(interfaceClass, kHidClass)) return DeviceKind::kHidInterface;
  if (IsEqualGUID(interfaceClass, kAudioClass)) return DeviceKind::kAudioDevice;
  return std::nullopt;
}

// ---- The host ----

Win32WindowHost::Win32WindowHost(HINSTANCE instance) : instance_(instance), measureDc_(CreateCompatibleDC(nullptr)) {
  DeclareDensityAwareness();
  scale_ = win32::DeviceScale(ScreenDpi(nullptr));
  accessibility_.SetScale(scale_);
  RegisterClassOnce(instance, kApplicationClass, &ApplicationProc);
  RegisterClassOnce(instance, kMainClass, &MainProc);
  RegisterClassOnce(instance, kAboutClass, &AboutProc);
  taskbarCreatedMessage_ = RegisterWindowMessageW(L"TaskbarCreated");

  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // The application window: no size, its caption the application title;
  // it carries the task-bar button and owns the main window.
  application_.reset(CreateWindowExW(0, kApplicationClass, L"", kApplicationStyle, screenWidth / 2, screenHeight / 2, 0,
                                     0, nullptr, nullptr, instance, this));
  if (!application_) return;
  const int width = scale_.ToDevice(kInitialClientWidth);
  const int height = scale_.ToDevice(kInitialClientHeight);
  main_.reset(CreateWindowExW(0, kMainClass, kMainCaption, kMainStyle, (screenWidth - width) / 2,
                              (screenHeight - height) / 2, width, height, application_.get(), nullptr, instance, this));
  if (!main_) return;
  accessibility_.SetWindow(main_.get());
  // The screen the window opened on may have a density of its own.
  const int dpi = ScreenDpi(main_.get());
  if (dpi != scale_.dpi()) ApplyDensity(dpi);
  trayAdded_ = AddTrayIcon();
}

Win32WindowHost::~Win32WindowHost() {
  events_ = nullptr;
  if (trayAdded_) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = main_.get();
    data.uID = kTrayIconId;
    Shell_NotifyIconW(NIM_DELETE, &data);
  }
  deviceNotification_.reset();
  accessibility_.Disconnect();
  main_.reset();
  application_.reset();
}

Win32WindowHost* Win32WindowHost::FromWindow(HWND window, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* host = static_cast<Win32WindowHost*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host));
    return host;
  }
  return reinterpret_cast<Win32WindowHost*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK Win32WindowHost::MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32WindowHost* host = FromWindow(window, message, lParam);
  return host != nullptr ? host->OnMainMessage(window, message, wParam, lParam)
                         : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK Win32WindowHost::ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32WindowHost* host = FromWindow(window, message, lParam);
  return host != nullptr ? host->OnApplicationMessage(window, message, wParam, lParam)
                         : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK Win32WindowHost::AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32WindowHost* host = FromWindow(window, message, lParam);
  return host != nullptr ? host->OnAboutMessage(window, message, wParam, lParam)
                         : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32WindowHost::OnMainMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(window, events_ != nullptr ? &events_->form() : nullptr); return 0;
    case WM_PRINTCLIENT:
      PaintTo(window, reinterpret_cast<HDC>(wParam), events_ != nullptr ? &events_->form() : nullptr);
      return 0;
    case WM_ERASEBKGND: return 1;  // the paint covers everything
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: OnMouse(message, lParam); return 0;
    case WM_KEYDOWN:
      if (OnKey(wParam)) return 0;
      break;
    case WM_MOUSEWHEEL: OnWheel(wParam, lParam); return 0;
    case kDpiChangedMessage: {
      // Another screen: the window takes the place the system suggests and
      // the scaled size of its client area.
      ApplyDensity(LOWORD(wParam));
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      if (suggested != nullptr) {
        SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    case WM_TIMER:
      if (wParam != kTimerId) break;
      if (events_ != nullptr) events_->TimerTimer();
      RefreshIfChanged();
      return 0;
    case WM_DEVICECHANGE: OnDeviceChange(wParam, lParam); return TRUE;
    case MM_WIM_DATA:
      if (events_ != nullptr) events_->OnWaveData(static_cast<std::uintptr_t>(lParam));
      RefreshIfChanged();
      return 0;
    case kShowMessage: ShowPendingWindow(); return 0;
    case kTrayMessage:
      if (lParam == WM_LBUTTONDBLCLK) RestoreApplication();
      if (lParam == WM_RBUTTONUP) ShowTrayMenu();
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == 0 && lParam == 0) {
        OnCommand(LOWORD(wParam));
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      // Minimising the main window minimises the application.
      if ((wParam & 0xFFF0) == SC_MINIMIZE) {
        Minimize();
        return 0;
      }
      break;
    case WM_CLOSE:
      // The loop ends; the window itself lives on until the host goes, so
      // the destroy event still finds it. WM_NULL wakes a waiting loop.
      quit_ = true;
      PostMessageW(window, WM_NULL, 0, 0);
      return 0;
    case WM_DESTROY:
      accessibility_.Disconnect();
      quit_ = true;
      return 0;
    case WM_GETOBJECT:
      if (const std::optional<LRESULT> answer = accessibility_.OnGetObject(wParam, lParam)) return *answer;
      break;
    case win32::WindowAccessibility::kActionMessage:
      accessibility_.OnAction(wParam);
      RefreshIfChanged();
      return 0;
    default:
      if (taskbarCreatedMessage_ != 0 && message == taskbarCreatedMessage_) {
        // The shell restarted: the tray icon is put back.
        trayAdded_ = AddTrayIcon();
        return 0;
      }
      if (exitMessage_ != 0 && message == exitMessage_ && events_ != nullptr) {
        events_->ExitRequested();
        RefreshIfChanged();
      }
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32WindowHost::OnApplicationMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: Minimize(); return 0;
        case SC_RESTORE: RestoreApplication(); return 0;
        case SC_CLOSE: CloseWindow(); return 0;
        default: break;
      }
      break;
    case WM_SIZE:
      // The main window follows the application window: hidden while it is
      // minimised, shown again when it is restored, by this copy or by a
      // second one raising it.
      if (main_ && wParam == SIZE_MINIMIZED) ShowWindow(main_.get(), SW_HIDE);
      if (main_ && wParam == SIZE_RESTORED && shown_) ShowWindow(main_.get(), SW_SHOW);
      return 0;
    case WM_SETFOCUS:
      if (main_ && IsWindowVisible(main_.get()) && IsWindowEnabled(main_.get())) SetFocus(main_.get());
      return 0;
    case WM_CLOSE: CloseWindow(); return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32WindowHost::OnAboutMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(window, aboutForm_); return 0;
    case WM_PRINTCLIENT: PaintTo(window, reinterpret_cast<HDC>(wParam), aboutForm_); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_CLOSE: aboutOpen_ = false; return 0;
    // Escape closes it as it closes a dialog box.
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        aboutOpen_ = false;
        return 0;
      }
      break;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void Win32WindowHost::Paint(HWND window, const Form* form) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  PaintTo(window, dc, form, &paint.rcPaint);
  EndPaint(window, &paint);
}

void Win32WindowHost::PaintTo(HWND window, HDC dc, const Form* form, const RECT* area) {
  // Drawn off screen first and copied in one go, so nothing flickers; only
  // the area asked for.
  RECT client{};
  GetClientRect(window, &client);
  RECT part = client;
  if (area != nullptr && !IntersectRect(&part, &client, area)) return;
  const int width = std::max<LONG>(part.right - part.left, 1);
  const int height = std::max<LONG>(part.bottom - part.top, 1);
  const SIZE size{std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1)};
  if (!backBuffer_) backBuffer_.reset(CreateCompatibleDC(dc));
  if (!backBuffer_) return;
  if (!backBitmap_ || size.cx != backSize_.cx || size.cy != backSize_.cy) {
    // The new bitmap goes into the buffer before the old one is freed.
    win32::GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(dc, size.cx, size.cy));
    if (!bitmap) return;
    SelectObject(backBuffer_.get(), bitmap.get());
    backBitmap_ = std::move(bitmap);
    backSize_ = size;
  }
  HDC buffer = backBuffer_.get();
  {
    SavedDc saved(buffer);
    IntersectClipRect(buffer, part.left, part.top, part.right, part.bottom);
    FillSolid(buffer, part, ToColorRef(form != nullptr ? form->BackgroundColor : kColorButtonFace));
    if (form != nullptr) {
      renderer_.Render(*form, buffer, part, scale_);
      win32::DrawFocusRing(buffer, *form, part, scale_);
    }
  }
  BitBlt(dc, part.left, part.top, width, height, buffer, part.left, part.top, SRCCOPY);
}

void Win32WindowHost::RefreshIfChanged() {
  if (!main_ || events_ == nullptr) return;
  accessibility_.AnnounceChanges();
  const Form& form = events_->form();
  if (painted_ && form.changeCount == paintedChangeCount_) return;
  painted_ = true;
  paintedChangeCount_ = form.changeCount;
  const RepaintArea area = repaints_.Changes(form);
  if (area.whole) {
    InvalidateRect(main_.get(), nullptr, FALSE);
    return;
  }
  if (area.boxes.empty()) return;
  // Every box gathered first: the system takes the whole region in one
  // request.
  win32::GdiObject<HRGN> changed(CreateRectRgn(0, 0, 0, 0));
  win32::GdiObject<HRGN> part(CreateRectRgn(0, 0, 0, 0));
  if (!changed || !part) {
    InvalidateRect(main_.get(), nullptr, FALSE);
    return;
  }
  for (const ClientBox& box : area.boxes) {
    const RECT device = scale_.ToDevice(RECT{box.left, box.top, box.right, box.bottom});
    SetRectRgn(part.get(), device.left, device.top, device.right, device.bottom);
    CombineRgn(changed.get(), changed.get(), part.get(), RGN_OR);
  }
  InvalidateRgn(main_.get(), changed.get(), FALSE);
}

void Win32WindowHost::OnMouse(UINT message, LPARAM lParam) {
  if (events_ == nullptr) return;
  // The model pixel under the pointer, as at 100 %.
  Control* control =
      HitTest(events_->form(), scale_.ToModel(GET_X_LPARAM(lParam)), scale_.ToModel(GET_Y_LPARAM(lParam)));
  switch (message) {
    case WM_LBUTTONDOWN:
      // The pressed control keeps the pointer until the release, wherever
      // it goes.
      SetCapture(main_.get());
      events_->MouseDown(control, MouseButton::kLeft);
      break;
    case WM_LBUTTONUP:
      if (GetCapture() == main_.get()) ReleaseCapture();
      events_->MouseUp(control, MouseButton::kLeft);
      break;
    case WM_RBUTTONDOWN: events_->MouseDown(control, MouseButton::kRight); break;
    case WM_RBUTTONUP: events_->MouseUp(control, MouseButton::kRight); break;
    case WM_MBUTTONDOWN: events_->MouseDown(control, MouseButton::kMiddle); break;
    case WM_MBUTTONUP: events_->MouseUp(control, MouseButton::kMiddle); break;
    default: break;
  }
  RefreshIfChanged();
}

bool Win32WindowHost::OnKey(WPARAM virtualKey) {
  if (events_ == nullptr) return false;
  const std::optional<Key> key = win32::KeyOfVirtualKey(virtualKey);
  if (!key) return false;
  events_->KeyPressed(*key, win32::HeldModifiers());
  RefreshIfChanged();
  return true;
}

void Win32WindowHost::OnWheel(WPARAM wParam, LPARAM lParam) {
  if (events_ == nullptr || !main_) return;
  const int notches = wheel_.Add(GET_WHEEL_DELTA_WPARAM(wParam));
  if (notches == 0) return;
  // The wheel's position comes in screen coordinates.
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::ScreenToClient(main_.get(), &point);
  events_->WheelTurned(HitTest(events_->form(), scale_.ToModel(point.x), scale_.ToModel(point.y)), notches);
  RefreshIfChanged();
}

void Win32WindowHost::OnDeviceChange(WPARAM event, LPARAM data) {
  // Only the arrival and the completed removal of a device interface of a
  // class the program tells apart become notices; the system's other
  // device events and records are not the program's business.
  if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return;
  if (data == 0) return;
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
  if (header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE ||
      header->dbch_size < offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name)) {
    return;
  }
  const auto* device = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(data);
  const std::optional<DeviceKind> kind = InterfaceKind(device->dbcc_classguid);
  if (!kind) return;
  // The name fills the rest of the record, ended by a NUL where it is
  // shorter.
  const std::size_t capacity =
      (header->dbch_size - offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name)) / sizeof(wchar_t);
  std::size_t length = 0;
  while (length < capacity && device->dbcc_name[length] != L'\0') ++length;
  const DeviceNotice notice{*kind, win32::FromWide(device->dbcc_name, length)};
  if (events_ == nullptr) return;
  if (event == DBT_DEVICEARRIVAL) {
    events_->OnDeviceArrived(notice);
  } else {
    events_->OnDeviceRemoved(notice);
  }
  RefreshIfChanged();
}

void Win32WindowHost::OnCommand(UINT command) {
  if (events_ == nullptr) return;
  if (command >= kLanguageCommandBase && command < kLanguageCommandBase + kMaxMenuItems) {
    const std::size_t index = command - kLanguageCommandBase;
    if (index < languageMenu_.size()) events_->LanguageMenuClick(static_cast<int>(index));
  } else if (command >= kSkinCommandBase && command < kSkinCommandBase + kMaxMenuItems) {
    const std::size_t index = command - kSkinCommandBase;
    if (index < skinMenu_.size()) events_->SkinMenuClick(static_cast<int>(index));
  } else if (command == kCloseCommand) {
    events_->CloseMenuClick();
  }
  RefreshIfChanged();
}

win32::MenuHandle Win32WindowHost::BuildTrayMenu() const {
  win32::MenuHandle menu(CreatePopupMenu());
  if (!menu) return menu;
  auto addSubmenu = [&](const std::u16string& caption, const std::vector<MenuItem>& items, UINT base) {
    if (items.empty()) {
      AppendMenuW(menu.get(), MF_STRING, 0, win32::Wide(caption));
      return;
    }
    win32::MenuHandle submenu(CreatePopupMenu());
    if (!submenu) return;
    const std::size_t count = std::min<std::size_t>(items.size(), kMaxMenuItems);
    for (std::size_t i = 0; i < count; ++i) {
      AppendMenuW(submenu.get(), MF_STRING | (items[i].checked ? MF_CHECKED : MF_UNCHECKED),
                  base + static_cast<UINT>(i), win32::Wide(items[i].caption));
    }
    // The menu owns its submenu from here on.
    if (AppendMenuW(menu.get(), MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu.get()),
                    win32::Wide(caption))) {
      submenu.release();
    }
  };
  addSubmenu(trayMenuCaptions_.language, languageMenu_, kLanguageCommandBase);
  addSubmenu(trayMenuCaptions_.skin, skinMenu_, kSkinCommandBase);
  AppendMenuW(menu.get(), MF_STRING, kCloseCommand, win32::Wide(trayMenuCaptions_.close));
  return menu;
}

void Win32WindowHost::ShowTrayMenu() {
  if (!main_) return;
  win32::MenuHandle menu = BuildTrayMenu();
  if (!menu) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  // The menu closes when the user clicks elsewhere only while its owner is
  // the foreground window; WM_NULL afterwards lets the switch finish.
  SetForegroundWindow(main_.get());
  const BOOL command = TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, cursor.x, cursor.y, 0,
                                      main_.get(), nullptr);
  PostMessageW(main_.get(), WM_NULL, 0, 0);
  menu.reset();
  if (command != 0) OnCommand(static_cast<UINT>(command));
}

bool Win32WindowHost::AddTrayIcon() {
  if (!main_) return false;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = main_.get();
  data.uID = kTrayIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kTrayMessage;
  data.hIcon = trayIcon_ ? trayIcon_.get() : LoadIconW(nullptr, IDI_APPLICATION);
  const std::size_t length = std::min<std::size_t>(trayHint_.size(), std::size(data.szTip) - 1);
  std::memcpy(data.szTip, trayHint_.data(), length * sizeof(wchar_t));
  return Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

void Win32WindowHost::ModifyTray(UINT flags) {
  if (!main_) return;
  if (!trayAdded_) {
    trayAdded_ = AddTrayIcon();
    return;
  }
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = main_.get();
  data.uID = kTrayIconId;
  data.uFlags = flags;
  data.hIcon = trayIcon_ ? trayIcon_.get() : LoadIconW(nullptr, IDI_APPLICATION);
  const std::size_t length = std::min<std::size_t>(trayHint_.size(), std::size(data.szTip) - 1);
  std::memcpy(data.szTip, trayHint_.data(), length * sizeof(wchar_t));
  Shell_NotifyIconW(NIM_MODIFY, &data);
}

bool Win32WindowHost::ShowMainWindow() {
  if (!main_ || suppressed_) return false;
  RECT rect{};
  GetWindowRect(main_.get(), &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  SetWindowPos(main_.get(), nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  shown_ = true;
  // The message loop puts the window on the screen (and paints it): at
  // start-up the activation sends the window to the tray before the loop
  // runs, and a window shown only to be taken away again costs the screen
  // work twice and flashes.
  if (!showPending_) {
    showPending_ = true;
    PostMessageW(main_.get(), kShowMessage, 0, 0);
  }
  RefreshIfChanged();
  return true;
}

void Win32WindowHost::ShowPendingWindow() {
  if (!showPending_) return;
  showPending_ = false;
  ShowWindow(application_.get(), SW_SHOWNOACTIVATE);
  ShowWindow(main_.get(), SW_SHOW);
  SetForegroundWindow(main_.get());
}

void Win32WindowHost::RestoreApplication() {
  if (!main_ || suppressed_) return;
  shown_ = true;
  showPending_ = false;
  if (IsIconic(application_.get())) {
    ShowWindow(application_.get(), SW_RESTORE);
  } else if (!IsWindowVisible(application_.get())) {
    ShowWindow(application_.get(), SW_SHOWNOACTIVATE);
  }
  ShowWindow(main_.get(), SW_SHOW);
  SetForegroundWindow(main_.get());
}

int Win32WindowHost::Run() {
  if (!main_) return 0;
  MSG message{};
  while (!quit_) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      quit_ = true;
      break;
    }
    Pump(message);
  }
  SetTimerArmed(false);
  return 0;
}

void Win32WindowHost::Pump(MSG& message) {
  if (events_ != nullptr) {
    switch (message.message) {
      case WM_LBUTTONDOWN: events_->HandleAppMessage(PointerMessage::kLeftPress); break;
      case WM_MOUSEMOVE: events_->HandleAppMessage(PointerMessage::kMove); break;
      case WM_LBUTTONUP: events_->HandleAppMessage(PointerMessage::kLeftRelease); break;
      default: break;
    }
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
  RefreshIfChanged();
}

void Win32WindowHost::ProcessPendingMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit_ = true;
      break;
    }
    Pump(message);
  }
}

void Win32WindowHost::Wait(unsigned ms) { Sleep(ms); }

void Win32WindowHost::SetTimerArmed(bool armed) {
  if (!main_ || armed == timerArmed_) return;
  // Only on a change: SetTimer on an armed timer would restart its period.
  if (armed) {
    timerArmed_ = SetTimer(main_.get(), kTimerId, kTimerIntervalMs, nullptr) != 0;
  } else {
    KillTimer(main_.get(), kTimerId);
    timerArmed_ = false;
  }
}

// ---- Text, size and outline ----

TextExtent Win32WindowHost::MeasureText(const FontSpec& font, std::u16string_view text, int wrapWidth) {
  if (!measureDc_) return {};
  // Measured as drawn (the scaled font, wrapped at the scaled width) and
  // given back in model pixels, rounded up so the model box holds the
  // drawn text.
  HDC dc = measureDc_.get();
  Selection selected(dc, renderer_.fonts().Get(ScaledFont(font, scale_)));
  RECT rect{0, 0, scale_.ToDevice(std::max(wrapWidth, 0)), 0};
  const UINT flags = DT_CALCRECT | DT_EXPANDTABS | (wrapWidth > 0 ? DT_WORDBREAK : 0u);
  DrawTextW(dc, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()), &rect, flags);
  return TextExtent{scale_.ToModelCeil(rect.right - rect.left), scale_.ToModelCeil(rect.bottom - rect.top)};
}

// The form model's fonts are sized as on a 96-DPI screen and the window
// scales them with everything else; the screen's own density would size
// them twice.
int Win32WindowHost::ScreenPixelsPerInch() { return win32::DeviceScale::kModelDpi; }

// The window's screen or the system's density above 100 %: a program
// that only ever draws at 100 % does not hold the 2x pictures. A window
// later moved to a denser screen enlarges its 1x pictures smoothly until
// the skin is loaded again.
bool Win32WindowHost::UsesDoubleDensityPictures() {
  return scale_.dpi() > win32::DeviceScale::kModelDpi || ScreenDpi(nullptr) > win32::DeviceScale::kModelDpi;
}

void Win32WindowHost::ApplyDensity(int dpi) {
  scale_ = win32::DeviceScale(dpi);
  accessibility_.SetScale(scale_);
  if (!main_) return;
  SetClientSize(clientWidth_, clientHeight_);
  SetWindowRegion(region_);
}

void Win32WindowHost::SetWindowRegion(const std::vector<RegionRect>& modelRects) {
  if (!main_) return;
  if (&modelRects != &region_) region_ = modelRects;
  // Each edge mapped alike: rectangles that meet in the model meet on the
  // screen, at any scale.
  std::vector<RegionRect> rects;
  rects.reserve(modelRects.size());
  for (const RegionRect& r : modelRects) {
    const RECT device = scale_.ToDevice(RECT{r.left, r.top, r.right, r.bottom});
    rects.push_back(RegionRect{device.left, device.top, device.right, device.bottom});
  }
  if (rects.empty()) {
    SetWindowRgn(main_.get(), nullptr, TRUE);
    return;
  }
  RGNDATAHEADER header{};
  header.dwSize = sizeof(header);
  header.iType = RDH_RECTANGLES;
  header.nCount = static_cast<DWORD>(rects.size());
  header.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  header.rcBound = RECT{rects[0].left, rects[0].top, rects[0].right, rects[0].bottom};
  std::vector<unsigned char> data(sizeof(header) + rects.size() * sizeof(RECT));
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const RECT rect{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
    header.rcBound.left = std::min(header.rcBound.left, rect.left);
    header.rcBound.top = std::min(header.rcBound.top, rect.top);
    header.rcBound.right = std::max(header.rcBound.right, rect.right);
    header.rcBound.bottom = std::max(header.rcBound.bottom, rect.bottom);
    std::memcpy(data.data() + sizeof(header) + i * sizeof(RECT), &rect, sizeof(rect));
  }
  std::memcpy(data.data(), &header, sizeof(header));
  HRGN region =
      ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
  if (region == nullptr) {
    // Rejected outline data: the window keeps its whole rectangle.
    SetWindowRgn(main_.get(), nullptr, TRUE);
    return;
  }
  // The window owns the region once it is set.
  if (SetWindowRgn(main_.get(), region, TRUE) == 0) DeleteObject(region);
}

void Win32WindowHost::SetClientSize(int width, int height) {
  if (!main_) return;
  clientWidth_ = width;
  clientHeight_ = height;
  RECT rect{0, 0, scale_.ToDevice(width), scale_.ToDevice(height)};
  AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongPtrW(main_.get(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(main_.get(), GWL_EXSTYLE)));
  SetWindowPos(main_.get(), nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(main_.get(), nullptr, FALSE);
}

// ---- Icons, tray and titles ----

std::uint32_t Win32WindowHost::SetApplicationIcon(const std::u16string& path) {
  win32::IconHandle big = LoadIconFile(path, SM_CXICON, SM_CYICON);
  win32::IconHandle small = LoadIconFile(path, SM_CXSMICON, SM_CYSMICON);
  if (!big || !small) return 1;
  for (HWND window : {application_.get(), main_.get()}) {
    if (window == nullptr) continue;
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
  }
  // The previous icons are freed only now that no window shows them.
  bigIcon_ = std::move(big);
  smallIcon_ = std::move(small);
  return 0;
}

std::uint32_t Win32WindowHost::SetTrayIcon(const std::u16string& path) {
  win32::IconHandle icon = LoadIconFile(path, SM_CXSMICON, SM_CYSMICON);
  if (!icon) return 1;
  std::swap(trayIcon_, icon);
  ModifyTray(NIF_ICON);
  return 0;
}

void Win32WindowHost::SetTrayMenu(TraySubmenu submenu, const std::vector<MenuItem>& items) {
  (submenu == TraySubmenu::kSkin ? skinMenu_ : languageMenu_) = items;
}

void Win32WindowHost::SetApplicationTitle(const std::u16string& title) {
  if (application_) SetWindowTextW(application_.get(), win32::Wide(title));
}

void Win32WindowHost::SetTrayHint(const std::u16string& hint) {
  trayHint_ = hint;
  ModifyTray(NIF_TIP);
}

// ---- Dialogs and message boxes ----

bool Win32WindowHost::FileDialog(bool save, const std::u16string& initialFolder, const std::u16string& filter,
                                 const std::u16string& fileName, std::u16string& path) {
  const std::u16string filterText = FileDialogFilter(filter);
  std::vector<wchar_t> buffer(32768, L'\0');
  std::copy_n(fileName.begin(), std::min(fileName.size(), buffer.size() - 1), buffer.begin());
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = main_.get();
  dialog.lpstrFilter = reinterpret_cast<const wchar_t*>(filterText.c_str());
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.lpstrInitialDir = initialFolder.empty() ? nullptr : win32::Wide(initialFolder);
  dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER | OFN_NOCHANGEDIR;
  // The dialog's own loop paints what changed before it opened.
  RefreshIfChanged();
  const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  RefreshIfChanged();
  if (!chosen) return false;
  path = win32::FromWide(buffer.data());
  return true;
}

bool Win32WindowHost::ShowSaveDialog(const std::u16string& initialFolder, const std::u16string& filter,
                                     const std::u16string& fileName, std::u16string& path) {
  return FileDialog(true, initialFolder, filter, fileName, path);
}

bool Win32WindowHost::ShowOpenDialog(const std::u16string& initialFolder, const std::u16string& filter,
                                     std::u16string& path) {
  return FileDialog(false, initialFolder, filter, u"", path);
}

void Win32WindowHost::ShowMessage(const std::u16string& text, const std::u16string& caption, MessageIcon icon) {
  HWND owner = main_ && IsWindowVisible(main_.get()) ? main_.get() : nullptr;
  RefreshIfChanged();
  MessageBoxW(owner, win32::Wide(text), win32::Wide(caption),
              MB_OK | (icon == MessageIcon::kError ? MB_ICONERROR : MB_ICONWARNING));
  RefreshIfChanged();
}

void Win32WindowHost::ShowAboutWindow(const Form& about) {
  if (!main_ || aboutOpen_) return;
  RECT frame{0, 0, scale_.ToDevice(about.ClientWidth), scale_.ToDevice(about.ClientHeight)};
  AdjustWindowRectEx(&frame, kAboutStyle, FALSE, kAboutExStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT owner{};
  GetWindowRect(main_.get(), &owner);
  const int left = owner.left + ((owner.right - owner.left) - width) / 2;
  const int top = owner.top + ((owner.bottom - owner.top) - height) / 2;

  aboutForm_ = &about;
  RefreshIfChanged();
  win32::WindowHandle window(CreateWindowExW(kAboutExStyle, kAboutClass, win32::Wide(about.Caption), kAboutStyle, left,
                                             top, width, height, main_.get(), nullptr, instance_, this));
  if (!window) {
    aboutForm_ = nullptr;
    return;
  }
  // Modal: the main window takes no input until the About window closes
  // with its frame's close button or Escape.
  about_ = window.get();
  aboutOpen_ = true;
  EnableWindow(main_.get(), FALSE);
  ShowWindow(about_, SW_SHOW);
  UpdateWindow(about_);
  MSG message{};
  while (aboutOpen_ && !quit_) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      quit_ = true;
      break;
    }
    Pump(message);
  }
  // Enabled again before the About window goes, so activation returns to it.
  EnableWindow(main_.get(), TRUE);
  aboutOpen_ = false;
  about_ = nullptr;
  window.reset();
  aboutForm_ = nullptr;
}

// ---- Window states ----

void Win32WindowHost::HideToTray() {
  if (showPending_) {
    // Never on the screen: only the application window's state changes,
    // minimised and hidden as after a trip to the tray, so that the tray
    // icon and a second copy restore it the same way.
    showPending_ = false;
    ShowWindow(application_.get(), SW_MINIMIZE);
    ShowWindow(application_.get(), SW_HIDE);
    return;
  }
  Minimize();
  if (application_) ShowWindow(application_.get(), SW_HIDE);
}

void Win32WindowHost::Minimize() {
  if (!application_) return;
  ShowPendingWindow();
  ShowWindow(application_.get(), SW_MINIMIZE);
  // Also when the system sends the minimised application window no size
  // notice (it was minimised already).
  if (main_) ShowWindow(main_.get(), SW_HIDE);
}

void Win32WindowHost::StartWindowMove() {
  if (!main_) return;
  ReleaseCapture();
  SendMessageW(main_.get(), WM_SYSCOMMAND, kDragMove, 0);
}

void Win32WindowHost::CloseWindow() {
  if (main_) {
    PostMessageW(main_.get(), WM_CLOSE, 0, 0);
  } else {
    quit_ = true;
  }
}

// Screen positions go to the program in model pixels (the screen's pixels
// over the scale), so a drag moves a knob as far, in model pixels, as at
// 100 %.
ScreenPoint Win32WindowHost::CursorPos() {
  POINT point{};
  GetCursorPos(&point);
  lastCursor_ = point;
  return ScreenPoint{scale_.ToModel(point.x), scale_.ToModel(point.y)};
}

ScreenPoint Win32WindowHost::ScreenToClient(ScreenPoint point) {
  // The cursor position just read converts exactly from its screen pixel;
  // any other point from the screen pixel it maps to.
  const bool lastRead = point.x == scale_.ToModel(lastCursor_.x) && point.y == scale_.ToModel(lastCursor_.y);
  POINT converted = lastRead ? lastCursor_ : POINT{scale_.ToDevice(point.x), scale_.ToDevice(point.y)};
  if (main_) ::ScreenToClient(main_.get(), &converted);
  return ScreenPoint{scale_.ToModel(converted.x), scale_.ToModel(converted.y)};
}

// ---- System services ----

void Win32WindowHost::ListenForExitRequest(const std::u16string& name) {
  exitMessage_ = RegisterWindowMessageW(win32::Wide(name));
}

bool Win32WindowHost::InstanceMarkExists(const std::u16string& name) {
  win32::FileHandle mark(OpenMutexW(SYNCHRONIZE, FALSE, win32::Wide(name)));
  return mark.valid();
}

bool Win32WindowHost::CreateInstanceMark(const std::u16string& name) {
  auto mark = std::make_unique<win32::FileHandle>(CreateMutexW(nullptr, FALSE, win32::Wide(name)));
  if (!mark->valid()) return false;
  instanceMarks_.push_back(std::move(mark));
  return true;
}

bool Win32WindowHost::RaiseFirstCopy(const std::u16string& title) {
  if (application_) SetWindowTextW(application_.get(), L"");
  // The first application window of that title that is not this copy's
  // (with an empty title this copy's own would match).
  HWND first = nullptr;
  while ((first = FindWindowExW(nullptr, first, kApplicationClass, win32::Wide(title))) != nullptr) {
    if (first != application_.get()) break;
  }
  if (first == nullptr) return false;
  if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
  SetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(first);
  return true;
}

std::uint8_t Win32WindowHost::SystemVersionClass() { return ClassifyWindowsVersion(QueryOsVersion()); }

bool Win32WindowHost::RegisterForAllInterfaceClasses() {
  if (deviceNotification_) return true;
  if (!main_) return false;
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  filter.dbcc_size = sizeof(filter);
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  deviceNotification_.reset(RegisterDeviceNotificationW(
      main_.get(), &filter, DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES));
  return static_cast<bool>(deviceNotification_);
}

}  // namespace aurivo
