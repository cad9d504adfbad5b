// The program's window on Linux desktops, with Qt 6 Widgets: one
// frameless window that draws the form model (QtFormPainter), shaped by
// the skin's outline (a window mask on X11; on Wayland, which has no
// window shapes, a translucent window clear outside the outline), the
// tray icon with its menu (StatusNotifierItem), the modal About window,
// message boxes and file dialogs, the 20 ms timer, and the
// application-wide pointer hook that sees every left press, move and left
// release before the window does. Single instance and the exit request
// go over the session bus (QtInstance.h).
//
// Everything runs on the one thread that made the QApplication; the only
// call another thread may make is PostWaveData.
//
// Where no tray host runs (plain GNOME), the window never hides itself
// into a tray nobody can see: it is minimised instead, and starting the
// program again raises it. Where the desktop cannot minimise either (a
// tiling compositor, X without a window manager; on Wayland a program
// cannot tell, so always there), the window is hidden and a desktop
// notification says, once per run, that starting Aurivo again shows it.
//
// Moving the window by its background ends with the left button: on X11
// the window follows the pointer itself while the button is down (a move
// handed to the window manager can start after a quick click's release
// and then follow a pointer with no button held); on Wayland the
// compositor moves it for the press that is still held.
#pragma once

#include <QPoint>
#include <QtCore/qnamespace.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/DeviceNotifications.h"
#include "platform/api/WindowEvents.h"
#include "platform/api/WindowHost.h"
#include "platform/qt/QtAccessibility.h"
#include "platform/qt/QtFormPainter.h"
#include "platform/qt/QtInstance.h"
#include "ui/ControlLook.h"
#include "ui/Form.h"
#include "ui/WheelNotches.h"

class QEventLoop;
class QMenu;
class QSystemTrayIcon;
class QDialog;
class QTimer;
class QRegion;
class QWidget;

namespace aurivo {

class QtMainWidget;
class QtPointerHook;
class QtAboutDialog;

// "INI (*.ini)|*.ini|All (*.*)|*.*" as a Qt file-dialog filter:
// "INI (*.ini);;All (*.*)". A pair whose description lacks the patterns
// gets them added in brackets, as Qt shows only what the description names.
QString QtFileDialogFilter(std::u16string_view filter);

// The model's paths, composed the Windows way, as file-system paths, and
// back.
QString ToNativePath(const std::u16string& path);
std::u16string FromNativePath(const QString& path);

class QtWindowHost final : public WindowHost, public DeviceNotifications {
 public:
  static constexpr int kTimerIntervalMs = 20;
  static constexpr int kInitialClientWidth = 800;
  static constexpr int kInitialClientHeight = 500;

  // Needs the QApplication made first. Creates the main window, hidden.
  QtWindowHost();
  ~QtWindowHost() override;
  QtWindowHost(const QtWindowHost&) = delete;
  QtWindowHost& operator=(const QtWindowHost&) = delete;

  // Where the window's events go from now on (nullptr: nowhere).
  void Attach(WindowEvents* events);
  // Another program asks this copy to close (the session bus's Quit, and
  // the termination signals the program catches): reported to the main
  // window as its exit request once it listens for one, else dropped.
  void RequestExit();
  // Shows the main window centred on the screen, once the event loop runs
  // (a window sent to the tray before then never appears), and puts the
  // tray icon up; false when the main window was suppressed (a second copy).
  bool ShowMainWindow();
  // Runs the event loop with the 20 ms timer until the main window is
  // closed; returns 0.
  int Run();
  // The tray icon's activation, and the session bus's Raise: the window
  // shown, raised and activated.
  void RestoreWindow();

  // Serves extension's interfaces on the instance object of the session
  // bus (nullptr: no more); false when this copy does not own the
  // instance name.
  bool ServeOnInstanceObject(QDBusVirtualObject* extension);

  // The 20 ms timer, on or off. The main window arms it (SetTimerArmed)
  // only while it has work for the ticks; it runs while armed and Run runs.
  void SetTimerArmed(bool armed) override;
  void SetTimerRunning(bool running);
  bool timerRunning() const;

  // A filled recording buffer; safe from any thread: it reaches the main
  // window on the window's thread.
  void PostWaveData(std::uintptr_t token);
  // A device arrival or removal notice for the main window.
  void DeliverDeviceChange(DeviceChange change, const DeviceNotice& notice);

  // Whether a tray host shows our icon (a StatusNotifierWatcher runs).
  bool trayAvailable() const;
  // The window states as the host keeps them.
  bool windowVisible() const;
  QWidget* mainWidget() const;
  // The tray icon's menu as it is now (Language and Skin submenus, Close).
  QMenu* trayMenu() const { return trayMenu_.get(); }

  // The size of text as this host draws it at scale (Qt's device pixel
  // ratio), in device pixels: laid out in 96-DPI pixels (wrapWidth too)
  // and scaled, rounded up.
  TextExtent MeasureTextAt(const FontSpec& font, std::u16string_view text, int wrapWidth, qreal scale);

  // WindowHost.
  TextExtent MeasureText(const FontSpec& font, std::u16string_view text, int wrapWidth) override;
  int ScreenPixelsPerInch() override;
  bool UsesDoubleDensityPictures() override;
  void SetWindowRegion(const std::vector<RegionRect>& rects) override;
  void SetClientSize(int width, int height) override;
  std::uint32_t SetApplicationIcon(const std::u16string& path) override;
  std::uint32_t SetTrayIcon(const std::u16string& path) override;
  void SetTrayMenu(TraySubmenu submenu, const std::vector<MenuItem>& items) override;
  void SetTrayMenuCaptions(const TrayMenuCaptions& captions) override;
  bool ShowSaveDialog(const std::u16string& initialFolder, const std::u16string& filter, const std::u16string& fileName,
                      std::u16string& path) override;
  bool ShowOpenDialog(const std::u16string& initialFolder, const std::u16string& filter, std::u16string& path) override;
  void ShowMessage(const std::u16string& text, const std::u16string& caption, MessageIcon icon) override;
  void ShowAboutWindow(const Form& about) override;
  void SetApplicationTitle(const std::u16string& title) override;
  void SetTrayHint(const std::u16string& hint) override;
  void HideToTray() override;
  void RestoreFromTray() override { RestoreWindow(); }
  void Minimize() override;
  void StartWindowMove() override;
  void CloseWindow() override;
  void ProcessPendingMessages() override;
  void Wait(unsigned ms) override;
  ScreenPoint CursorPos() override;
  ScreenPoint ScreenToClient(ScreenPoint point) override;
  // The exit request's name is the one of Windows' registered message;
  // here the request is the session bus's Quit, whatever the name.
  void ListenForExitRequest(const std::u16string& name) override;
  bool InstanceMarkExists(const std::u16string& name) override;
  bool CreateInstanceMark(const std::u16string& name) override;
  bool RaiseFirstCopy(const std::u16string& title) override;
  void SuppressMainWindow() override { suppressed_ = true; }
  std::uint8_t SystemVersionClass() override;

  // DeviceNotifications: the simulated codec's notices come from the
  // program itself, so there is nothing to register with.
  bool RegisterForAllInterfaceClasses() override { return true; }

 private:
  friend class QtMainWidget;
  friend class QtPointerHook;
  friend class QtAboutDialog;

  // Repaints the main window when its form model changed since the last
  // paint request.
  void RefreshIfChanged();
  void ShowPendingWindow();
  void Paint(QWidget& widget, const Form* form, const QRegion& area);
  void OnMouse(bool press, MouseButton button, int x, int y);
  // A key the program acts on goes to it (true); others go on to Qt.
  bool OnKey(int qtKey, Qt::KeyboardModifiers modifiers);
  // A wheel turn in 120ths of a notch at (x, y) of the client area.
  void OnWheel(int units, int x, int y);
  // A screen reader's default action on the control of that index.
  void OnAccessibleAction(std::size_t index);
  void OnPointer(PointerMessage message, ScreenPoint global);
  void OnTimer();
  void RebuildTrayMenu();
  void EnsureTrayIcon();
  void ApplyShape();
  // The window moved with the pointer while the left button is down.
  void FollowPointer(ScreenPoint global, bool leftDown);
  // After a minimise: a window still on the screen was not minimised.
  void CheckMinimised();
  // The window off the screen without minimising: into the tray, or
  // hidden with the notice that starting Aurivo again shows it.
  void HideAway();
  void NotifyHidden();

  WindowEvents* events_ = nullptr;
  std::unique_ptr<QtMainWidget> main_;
  std::unique_ptr<QtPointerHook> hook_;
  std::unique_ptr<QTimer> timer_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::unique_ptr<QMenu> trayMenu_;
  QEventLoop* loop_ = nullptr;  // while Run runs
  QtFormPainter painter_;
  bool translucent_ = false;  // Wayland: the outline drawn as transparency
  std::vector<RegionRect> region_;
  bool quit_ = false;
  bool suppressed_ = false;
  bool aboutOpen_ = false;
  bool minimised_ = false;    // X11: by Minimize, until the next restore or hiding
  bool showPending_ = false;  // ShowMainWindow ran, the loop has not shown it yet
  bool raisePending_ = false;
  std::optional<std::uint64_t> paintedCount_;  // the form change count last painted
  RepaintTracker repaints_;
  QtAccessibilityAnnouncer announcer_;
  WheelNotches wheel_;
  bool timerArmed_ = false;
  QDialog* aboutDialog_ = nullptr;  // while the About window is open
  bool havePointer_ = false;
  ScreenPoint pointer_;             // of the pointer message being handled
  bool leftHeld_ = false;           // between a left press and its release, as the hook saw them
  std::optional<QPoint> moveGrip_;  // X11: the pointer's offset in the window while it moves
  std::unique_ptr<QTimer> minimiseCheck_;
  bool offScreenSinceMinimise_ = false;  // X11: the window left the screen after Minimize
  bool hiddenNoticeGiven_ = false;       // the notification was delivered
  bool hiddenNoticePending_ = false;     // ... or is on its way

  std::u16string trayHint_;
  std::u16string title_;
  std::vector<MenuItem> languageMenu_;
  std::vector<MenuItem> skinMenu_;
  TrayMenuCaptions trayMenuCaptions_;
  bool exitListened_ = false;  // the main window listens for the exit request
  InstanceLock instanceLock_;
  std::unique_ptr<InstanceService> instanceService_;
  bool busNameOwned_ = false;
};

}  // namespace aurivo
