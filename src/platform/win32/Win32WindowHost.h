// The real Windows window of the program: a borderless popup that draws
// the form model with double-buffered GDI, a hidden application window
// that carries the task-bar button and the application title (so a second
// copy can find the first), the tray icon with its menu, the modal About
// window, message boxes and the common file dialogs, the 20 ms timer (a
// system timer only while the program keeps it armed) and the message loop
// with the application-wide pointer hook.
//
// The host knows nothing of the main window class: it reports input,
// timer ticks, menu picks and system notices (device interfaces that come
// and go, the exit request's registered message) to the program's
// WindowEvents.
#pragma once

#include <windows.h>
#include <dbt.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/api/DeviceNotifications.h"
#include "platform/api/WindowEvents.h"
#include "platform/api/WindowHost.h"
#include "platform/win32/Win32Accessibility.h"
#include "platform/win32/WindowsVersion.h"
#include "platform/win32/Win32FormRenderer.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Keyboard.h"
#include "ui/ControlLook.h"
#include "ui/Form.h"
#include "ui/WheelNotches.h"

namespace aurivo {

// A file-dialog filter of the form "INI (*.ini)|*.ini" in the form the
// common dialogs take: every "|" a NUL, ended by two NULs.
std::u16string FileDialogFilter(std::u16string_view filter);

// The kind of device an interface class stands for: the HID class and
// the kernel-streaming audio class; nothing for any other class.
std::optional<DeviceKind> InterfaceKind(const GUID& interfaceClass);

class Win32WindowHost final : public WindowHost, public DeviceNotifications {
 public:
  // The tray icon's notices to the main window.
  static constexpr UINT kTrayMessage = WM_APP + 1;
  // Posted by ShowMainWindow: the loop shows the window.
  static constexpr UINT kShowMessage = WM_APP + 2;
  // The tray menu's commands, as WM_COMMAND identifiers: a language or a
  // skin item is its base plus the item's index.
  static constexpr UINT kLanguageCommandBase = 0x1000;
  static constexpr UINT kSkinCommandBase = 0x2000;
  static constexpr UINT kCloseCommand = 0x3000;
  static constexpr UINT kMaxMenuItems = 0x0FFF;
  static constexpr UINT_PTR kTimerId = 1;
  static constexpr UINT kTimerIntervalMs = 20;

  // Creates the application window, the main window (hidden, client 800 x
  // 500 model pixels, caption "AurivoApp") and the tray icon. Without a display the
  // windows cannot be made; created() then says false and the window
  // operations do nothing.
  explicit Win32WindowHost(HINSTANCE instance);
  ~Win32WindowHost() override;
  Win32WindowHost(const Win32WindowHost&) = delete;
  Win32WindowHost& operator=(const Win32WindowHost&) = delete;

  bool created() const { return main_ != nullptr; }
  // The density the windows are drawn at (the screen's, per screen).
  const win32::DeviceScale& scale() const { return scale_; }
  HWND mainWindow() const { return main_.get(); }
  HWND applicationWindow() const { return application_.get(); }

  // Where the window's events go from now on (nullptr: nowhere).
  void Attach(WindowEvents* events) {
    events_ = events;
    accessibility_.Attach(events);
  }
  // Shows the application and main window, the main window centred on
  // the screen, once the message loop runs (a window sent to the tray
  // before then never appears); false when the main window was suppressed.
  bool ShowMainWindow();
  // Runs the message loop until the main window is closed; returns 0.
  int Run();
  // The tray menu as a right-button release on the tray icon shows it.
  win32::MenuHandle BuildTrayMenu() const;
  // The tray icon's restore: the application and its main window shown
  // and brought to the front.
  void RestoreApplication();
  // What ShowMainWindow left to the loop, if it is still to be done.
  void ShowPendingWindow();

  // WindowHost.
  TextExtent MeasureText(const FontSpec& font, std::u16string_view text, int wrapWidth) override;
  int ScreenPixelsPerInch() override;
  void SetWindowRegion(const std::vector<RegionRect>& rects) override;
  void SetClientSize(int width, int height) override;
  std::uint32_t SetApplicationIcon(const std::u16string& path) override;
  std::uint32_t SetTrayIcon(const std::u16string& path) override;
  void SetTrayMenu(TraySubmenu submenu, const std::vector<MenuItem>& items) override;
  void SetTrayMenuCaptions(const TrayMenuCaptions& captions) override { trayMenuCaptions_ = captions; }
  bool ShowSaveDialog(const std::u16string& initialFolder, const std::u16string& filter, const std::u16string& fileName,
                      std::u16string& path) override;
  bool ShowOpenDialog(const std::u16string& initialFolder, const std::u16string& filter, std::u16string& path) override;
  void ShowMessage(const std::u16string& text, const std::u16string& caption, MessageIcon icon) override;
  void ShowAboutWindow(const Form& about) override;
  void SetApplicationTitle(const std::u16string& title) override;
  void SetTrayHint(const std::u16string& hint) override;
  void HideToTray() override;
  void RestoreFromTray() override { RestoreApplication(); }
  void Minimize() override;
  void StartWindowMove() override;
  void CloseWindow() override;
  void ProcessPendingMessages() override;
  void Wait(unsigned ms) override;
  void SetTimerArmed(bool armed) override;
  ScreenPoint CursorPos() override;
  ScreenPoint ScreenToClient(ScreenPoint point) override;
  // Registers the window message of that name; from now on it reaches the
  // main window as its exit request.
  void ListenForExitRequest(const std::u16string& name) override;
  bool InstanceMarkExists(const std::u16string& name) override;
  bool CreateInstanceMark(const std::u16string& name) override;
  bool RaiseFirstCopy(const std::u16string& title) override;
  void SuppressMainWindow() override { suppressed_ = true; }
  // The class of the version record below.
  std::uint8_t SystemVersionClass() override;
  bool UsesDoubleDensityPictures() override;

  // The version record of the running system, the kernel's own.

  // DeviceNotifications.
  bool RegisterForAllInterfaceClasses() override;

 private:
  static LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static Win32WindowHost* FromWindow(HWND window, UINT message, LPARAM lParam);

  LRESULT OnMainMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnApplicationMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnAboutMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // One message of any loop: the pointer hook, then the dispatch.
  void Pump(MSG& message);
  // When the form's change count moved since the last paint request:
  // repaints the parts of the main window whose controls look different.
  void RefreshIfChanged();
  // WM_PAINT, and drawing the client area (or a part of it) on a device
  // context (also for WM_PRINTCLIENT).
  void Paint(HWND window, const Form* form);
  void PaintTo(HWND window, HDC dc, const Form* form, const RECT* area = nullptr);
  void OnMouse(UINT message, LPARAM lParam);
  // A key the program acts on goes to it (true); others go on to the system.
  bool OnKey(WPARAM virtualKey);
  void OnWheel(WPARAM wParam, LPARAM lParam);
  void OnDeviceChange(WPARAM event, LPARAM data);
  // Draws, sizes and shapes the windows for a screen of that density.
  void ApplyDensity(int dpi);
  void OnCommand(UINT command);
  void ShowTrayMenu();
  bool AddTrayIcon();
  void ModifyTray(UINT flags);
  bool FileDialog(bool save, const std::u16string& initialFolder, const std::u16string& filter,
                  const std::u16string& fileName, std::u16string& path);

  HINSTANCE instance_;
  WindowEvents* events_ = nullptr;
  win32::WindowHandle application_;
  win32::WindowHandle main_;
  HWND about_ = nullptr;  // while the About window is open
  const Form* aboutForm_ = nullptr;
  bool aboutOpen_ = false;
  bool quit_ = false;
  bool suppressed_ = false;
  bool shown_ = false;        // the main window belongs on the screen
  bool showPending_ = false;  // ShowMainWindow ran, the loop has not shown it yet
  bool timerArmed_ = false;
  // The form as of the last paint request: its change count, size and
  // colour, and its controls' looks; none before the first.
  bool painted_ = false;
  std::uint64_t paintedChangeCount_ = 0;
  RepaintTracker repaints_;
  WheelNotches wheel_;
  UINT taskbarCreatedMessage_ = 0;
  UINT exitMessage_ = 0;  // the exit request's registered message, once listened for

  // What screen readers see of the main window, and what they were told.
  win32::WindowAccessibility accessibility_;

  // The screen's density, and what the program set in model pixels: the
  // client size and the outline, scaled again when the density changes.
  win32::DeviceScale scale_;
  int clientWidth_ = 800;
  int clientHeight_ = 500;
  std::vector<RegionRect> region_;
  POINT lastCursor_{};  // the screen pixel CursorPos read last

  FormRenderer renderer_;
  // The off-screen copy of the client area paints are drawn on first, kept
  // while the size stays (the bitmap declared first: it goes after the DC
  // that holds it).
  win32::GdiObject<HBITMAP> backBitmap_;
  win32::MemoryDc backBuffer_;
  SIZE backSize_{};
  win32::MemoryDc measureDc_;

  bool trayAdded_ = false;
  std::u16string trayHint_;
  win32::IconHandle trayIcon_;
  win32::IconHandle bigIcon_;
  win32::IconHandle smallIcon_;
  std::vector<MenuItem> languageMenu_;
  std::vector<MenuItem> skinMenu_;
  TrayMenuCaptions trayMenuCaptions_;

  win32::DeviceNotificationHandle deviceNotification_;
  // The single-instance marks this copy holds, open until it ends.
  std::vector<std::unique_ptr<win32::FileHandle>> instanceMarks_;
};

}  // namespace aurivo
