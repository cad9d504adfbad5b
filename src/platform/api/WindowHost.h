// What the window system gives the main window: text measuring, the
// screen's density, the window's outline and size, the application and
// tray icons and the tray menu's Language and Skin submenus.
//
// The form model (ui/) describes every control; a host draws it and
// reports input back. Later work extends this interface with dialogs,
// message boxes, the message loop and device notifications.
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

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // Size text takes in font, on one line when wrapWidth is 0, else
  // wrapped at word breaks to at most wrapWidth pixels; "&" marks the next
  // character as a hot key and takes no room itself ("&&" is one "&").
  virtual TextExtent MeasureText(const FontSpec& font, std::u16string_view text, int wrapWidth) = 0;
  // The screen's density in pixels per inch (96 at 100 %).
  virtual int ScreenPixelsPerInch() = 0;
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
  // The common Save dialog starting in initialFolder, with a filter of the
  // form "INI (*.ini)|*.ini" and a proposed file name; false when the user
  // cancels, else the chosen path.
  virtual bool ShowSaveDialog(const std::u16string& initialFolder, const std::u16string& filter,
                              const std::u16string& fileName, std::u16string& path) = 0;
  // The common Open dialog, likewise.
  virtual bool ShowOpenDialog(const std::u16string& initialFolder, const std::u16string& filter,
                              std::u16string& path) = 0;
};

}  // namespace aurivo
