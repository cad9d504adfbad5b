// What the window system gives the main window: text measuring, the
// screen's density, the window's outline and size, the application and
// tray icons and the tray menu's Language and Skin submenus.
//
// The form model (ui/) describes every control; a host draws it and
// reports input back to the main window (see app/AudioMainForm.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace aurivo {

// Colours are 32-bit values: 0x00BBGGRR for a plain colour, or
// 0xFF0000nn for the system colour with index nn (the class library's
// encoding; kColorWindow and friends below).
using Color = std::int32_t;

inline constexpr Color SystemColor(int index) { return static_cast<Color>(0xFF000000u | static_cast<unsigned>(index)); }
inline constexpr Color kColorInactiveCaption = SystemColor(3);
inline constexpr Color kColorMenu = SystemColor(4);
inline constexpr Color kColorWindow = SystemColor(5);
inline constexpr Color kColorWindowText = SystemColor(8);
inline constexpr Color kColorHighlight = SystemColor(13);
inline constexpr Color kColorButtonFace = SystemColor(15);
inline constexpr Color kColorWhite = 0x00FFFFFF;
inline constexpr Color kColorAqua = 0x00FFFF00;

// Character sets of a font (the Windows values).
inline constexpr int kDefaultCharset = 1;
inline constexpr int kArabicCharset = 178;

// A font: typeface, character height in pixels (negative: the height of
// the characters without internal leading, as Windows takes it), weight,
// character set and colour.
struct FontSpec {
  std::u16string name;
  int height = 0;
  bool bold = false;
  int charset = kDefaultCharset;
  Color color = kColorWindowText;

  bool operator==(const FontSpec&) const = default;
};

struct TextExtent {
  int width = 0;
  int height = 0;
};

// One rectangle of a window outline, in client pixels; right and bottom
// are outside it.
struct RegionRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  bool operator==(const RegionRect&) const = default;
};

struct MenuItem {
  std::u16string caption;
  bool checked = false;

  bool operator==(const MenuItem&) const = default;
};

enum class TraySubmenu { kLanguage, kSkin };

// The tray menu's own captions: the Language and Skin submenus and the
// Close item, in the window's language.
struct TrayMenuCaptions {
  std::u16string language = u"Language";
  std::u16string skin = u"Skin";
  std::u16string close = u"Close";

  bool operator==(const TrayMenuCaptions&) const = default;
};

struct ScreenPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;

  bool operator==(const ScreenPoint&) const = default;
};

// The running system's version class: one byte that picks the start-up
// rules and the font factors the program keys on "Vista or later".
// 0 unknown, 1 the Windows 9x family 4.10, 2 NT 5.0, 3 the 9x family 4.90,
// 4 NT 5.1, 6 NT 6 or later; 6 is also every current system that is not
// Windows.
inline constexpr std::uint8_t kSystemVersionCurrent = 6;

enum class MessageIcon { kWarning, kError };

struct Form;

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // Size text takes in font, on one line when wrapWidth is 0, else
  // wrapped at word breaks to at most wrapWidth pixels; "&" marks the next
  // character as a hot key and takes no room itself ("&&" is one "&").
  virtual TextExtent MeasureText(const FontSpec& font, std::u16string_view text, int wrapWidth) = 0;
  // The screen's density in pixels per inch (96 at 100 %).
  virtual int ScreenPixelsPerInch() = 0;
  // Whether the window may be drawn at more than 96 pixels per inch, so
  // that skins' double-density pictures (Control::picture2x) are worth
  // loading; a host that draws only at 100 % spares their memory.
  virtual bool UsesDoubleDensityPictures() { return true; }
  // Gives the main window the outline made of rects; an empty list gives
  // no outline, so the window is its whole rectangle.
  virtual void SetWindowRegion(const std::vector<RegionRect>& rects) = 0;
  // Resizes the main window's client area.
  virtual void SetClientSize(int width, int height) = 0;
  // Loads the icon file as the application's icon; 0 on success, 1 when
  // the file cannot be opened or is not an icon.
  virtual std::uint32_t SetApplicationIcon(const std::u16string& path) = 0;
  // Loads the icon file as the tray icon's picture; results as above.
  virtual std::uint32_t SetTrayIcon(const std::u16string& path) = 0;
  // Replaces the items of one submenu of the tray menu; a pick is
  // reported back by its index.
  virtual void SetTrayMenu(TraySubmenu submenu, const std::vector<MenuItem>& items) = 0;
  // Captions the tray menu's two submenus and its Close item; until told,
  // a host shows the English ones above.
  virtual void SetTrayMenuCaptions(const TrayMenuCaptions& captions) = 0;
  // The common Save dialog starting in initialFolder, with a filter of the
  // form "INI (*.ini)|*.ini" and a proposed file name; false when the user
  // cancels, else the chosen path.
  virtual bool ShowSaveDialog(const std::u16string& initialFolder, const std::u16string& filter,
                              const std::u16string& fileName, std::u16string& path) = 0;
  // The common Open dialog, likewise.
  virtual bool ShowOpenDialog(const std::u16string& initialFolder, const std::u16string& filter,
                              std::u16string& path) = 0;

  // A modal message box with one OK button; returns when it is closed.
  virtual void ShowMessage(const std::u16string& text, const std::u16string& caption, MessageIcon icon) = 0;
  // Shows the About window modally, centred on the main window; returns
  // when the user closes it.
  virtual void ShowAboutWindow(const Form& about) = 0;
  // The application's title (task bar, error boxes, finding a first copy).
  virtual void SetApplicationTitle(const std::u16string& title) = 0;
  // The text shown when the pointer rests on the tray icon.
  virtual void SetTrayHint(const std::u16string& hint) = 0;

  // Window states: only the tray icon left, minimised the ordinary way.
  // The tray icon's double click restores the window by itself.
  virtual void HideToTray() = 0;
  virtual void Minimize() = 0;
  // The window back on the screen, raised, as the tray icon's double click
  // shows it.
  virtual void RestoreFromTray() = 0;
  // Lets the user move the window by dragging it, as by a caption bar.
  virtual void StartWindowMove() = 0;
  // Asks the event loop to close the main window; the loop then ends and
  // the main window's destroy event runs.
  virtual void CloseWindow() = 0;
  // Runs the window messages that are waiting, then returns.
  virtual void ProcessPendingMessages() = 0;
  // Blocks the window thread for ms milliseconds.
  virtual void Wait(unsigned ms) = 0;
  // The 20 ms timer. While it is armed the host reports TimerTimer every
  // 20 ms; while it is disarmed the host reports nothing and keeps no
  // system timer, so an idle program wakes up for nothing. A host starts
  // with it disarmed; arming it when it is armed already changes nothing.
  virtual void SetTimerArmed(bool armed) = 0;

  // The pointer's position on the screen, and a screen point in the main
  // window's client coordinates.
  virtual ScreenPoint CursorPos() = 0;
  virtual ScreenPoint ScreenToClient(ScreenPoint point) = 0;

  // From now on the host reports WindowEvents::ExitRequested when another
  // program asks this copy to close by the request of that name (on
  // Windows a registered window message; elsewhere the host's own way of
  // taking the request). Told once, at start-up.
  virtual void ListenForExitRequest(const std::u16string& name) = 0;
  // The single-instance mark: whether a copy holds a mark of that name
  // already, and taking one for this copy (kept until the process ends;
  // false when it could not be made).
  virtual bool InstanceMarkExists(const std::u16string& name) = 0;
  virtual bool CreateInstanceMark(const std::u16string& name) = 0;
  // Restores and raises the first copy's window, found by the application
  // title after this copy has cleared its own; false when none was found.
  virtual bool RaiseFirstCopy(const std::u16string& title) = 0;
  // Tells the platform not to show the main window (a second copy ends).
  virtual void SuppressMainWindow() = 0;

  // The running system's version class (see kSystemVersionCurrent).
  virtual std::uint8_t SystemVersionClass() = 0;
};

}  // namespace aurivo
