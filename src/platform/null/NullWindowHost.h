// The headless window host: no screen, no event loop of its own. It keeps
// what the main window asks of it (window state, size and outline, tray
// menus, message boxes, the About window, dialogs) for tests and the
// scenario runner to read, and answers file dialogs from a script.
//
// Text is measured by a fixed rule so layouts are the same everywhere:
// each character ("&" hot-key marks excepted) is half the font's character
// height wide, a line is that height plus 3 pixels.
//
// Several hosts can share one NullSystem, which stands for what programs
// on one desktop share: single-instance marks and the top-level windows a
// second copy can find.
#pragma once

#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/api/DeviceNotifications.h"
#include "platform/api/WindowHost.h"

namespace aurivo {

class NullWindowHost;

class NullSystem {
 public:
  bool MarkExists(const std::u16string& name) const { return marks_.count(name) != 0; }
  void AddMark(const std::u16string& name) { marks_.insert(name); }
  void RemoveMark(const std::u16string& name) { marks_.erase(name); }
  void AddWindow(NullWindowHost* host) { windows_.push_back(host); }
  void RemoveWindow(NullWindowHost* host);
  const std::vector<NullWindowHost*>& windows() const { return windows_; }

 private:
  std::set<std::u16string> marks_;
  std::vector<NullWindowHost*> windows_;
};

enum class WindowState { kShown, kTray, kMinimised };

// One message box or About window, in the order shown.
struct ShownBox {
  enum class Kind { kMessage, kAbout } kind = Kind::kMessage;
  std::u16string text;     // the message, or the About window's caption
  std::u16string caption;  // the message box's title
  MessageIcon icon = MessageIcon::kWarning;
};

class NullWindowHost : public WindowHost, public DeviceNotifications {
 public:
  explicit NullWindowHost(NullSystem& system);
  ~NullWindowHost() override;
  NullWindowHost(const NullWindowHost&) = delete;
  NullWindowHost& operator=(const NullWindowHost&) = delete;

  TextExtent MeasureText(const FontSpec& font, std::u16string_view text, int wrapWidth) override;
  int ScreenPixelsPerInch() override { return pixelsPerInch; }
  bool UsesDoubleDensityPictures() override { return doubleDensityPictures; }
  void SetWindowRegion(const std::vector<RegionRect>& rects) override { region = rects; }
  void SetClientSize(int width, int height) override {
    clientWidth = width;
    clientHeight = height;
  }
  std::uint32_t SetApplicationIcon(const std::u16string& path) override;
  std::uint32_t SetTrayIcon(const std::u16string& path) override;
  void SetTrayMenu(TraySubmenu submenu, const std::vector<MenuItem>& items) override {
    (submenu == TraySubmenu::kSkin ? skinMenu : languageMenu) = items;
  }
  void SetTrayMenuCaptions(const TrayMenuCaptions& captions) override { trayMenuCaptions = captions; }
  bool ShowSaveDialog(const std::u16string& initialFolder, const std::u16string& filter, const std::u16string& fileName,
                      std::u16string& path) override;
  bool ShowOpenDialog(const std::u16string& initialFolder, const std::u16string& filter, std::u16string& path) override;
  void ShowMessage(const std::u16string& text, const std::u16string& caption, MessageIcon icon) override {
    boxes.push_back({ShownBox::Kind::kMessage, text, caption, icon});
  }
  void ShowAboutWindow(const Form& about) override;
  void SetApplicationTitle(const std::u16string& title) override { applicationTitle = title; }
  void SetTrayHint(const std::u16string& hint) override { trayHint = hint; }
  void HideToTray() override { state = WindowState::kTray; }
  void Minimize() override { state = WindowState::kMinimised; }
  void StartWindowMove() override {}
  void CloseWindow() override { closeRequested = true; }
  void ProcessPendingMessages() override {}
  // Headless time is virtual: a wait is only counted.
  void Wait(unsigned ms) override { waitedMs += ms; }
  void SetTimerArmed(bool armed) override {
    if (armed != timerArmed) ++timerChanges;
    timerArmed = armed;
  }
  ScreenPoint CursorPos() override { return cursor; }
  ScreenPoint ScreenToClient(ScreenPoint point) override {
    return {point.x - windowOrigin.x, point.y - windowOrigin.y};
  }
  void ListenForExitRequest(const std::u16string& name) override { exitRequestName = name; }
  bool InstanceMarkExists(const std::u16string& name) override { return system_.MarkExists(name); }
  bool CreateInstanceMark(const std::u16string& name) override;
  bool RaiseFirstCopy(const std::u16string& title) override;
  void SuppressMainWindow() override { suppressed = true; }
  std::uint8_t SystemVersionClass() override { return versionClass; }

  bool RegisterForAllInterfaceClasses() override {
    notificationsRegistered = true;
    return true;
  }

  // The tray icon's double click.
  void RestoreFromTray() override { state = WindowState::kShown; }
  // Puts the pointer on a client point.
  void MovePointerTo(int x, int y) { cursor = {windowOrigin.x + x, windowOrigin.y + y}; }
  // Whether an exit request of that name reaches the program: the program
  // told the host that name. The caller then reports ExitRequested.
  bool HearsExitRequest(const std::u16string& name) const { return exitRequestName == name; }

  // What the window asked for.
  int pixelsPerInch = 96;
  bool doubleDensityPictures = true;  // a desktop with a screen above 100 %
  int clientWidth = 800;
  int clientHeight = 500;
  std::vector<RegionRect> region;
  std::u16string applicationIcon;
  std::u16string trayIcon;
  std::u16string trayHint;
  std::u16string applicationTitle = u"Aurivo";
  std::vector<MenuItem> skinMenu;
  std::vector<MenuItem> languageMenu;
  TrayMenuCaptions trayMenuCaptions;
  std::vector<ShownBox> boxes;
  WindowState state = WindowState::kShown;
  bool closeRequested = false;
  bool suppressed = false;
  bool notificationsRegistered = false;
  unsigned waitedMs = 0;
  // The 20 ms timer: armed now, and how often it was armed or disarmed.
  bool timerArmed = false;
  unsigned timerChanges = 0;
  // The pointer and the client area's top-left corner on the screen.
  ScreenPoint cursor;
  ScreenPoint windowOrigin{560, 290};
  // The exit request's name the program listens for, once told.
  std::optional<std::u16string> exitRequestName;
  // The version class the host reports: a current system unless a test
  // says otherwise.
  std::uint8_t versionClass = kSystemVersionCurrent;

  // Dialog answers, used in order: a path, or nullopt for a cancel. With
  // none left a dialog is cancelled. Each dialog asked is recorded.
  std::deque<std::optional<std::u16string>> dialogAnswers;
  struct DialogRequest {
    bool save = false;
    std::u16string initialFolder, filter, fileName;
  };
  std::vector<DialogRequest> dialogs;

 private:
  bool Answer(std::u16string& path);

  NullSystem& system_;
  std::set<std::u16string> ownMarks_;
};

}  // namespace aurivo
