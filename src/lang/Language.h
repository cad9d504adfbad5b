// Languages: one folder per language under the language root, each with a
// "Language.ini" that gives every caption of the main window with its
// colours, font, size, place and page. This lists the languages for the
// tray menu and reads a language file into the 48 label records and the
// global label style.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/Folders.h"
#include "platform/api/ProfileStore.h"
#include "platform/api/WindowHost.h"
#include "ui/MainFormLayout.h"

namespace aurivo {

// One caption record of the language file.
struct LABEL_TEXT_DEFINE {
  std::u16string text;  // at most 127 characters; empty or "(null)" hides the label
  std::int32_t colorUp = 0;
  std::int32_t colorDown = 0;
  std::u16string fontName;    // at most 63 characters
  std::int32_t fontSize = 0;  // points, before scaling to the screen
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t page = 0;  // 0 every page, 1 EQ, 2 Effect, 3 Mic, 4 Virtual 7.1, 5 3D
  std::uint8_t hasColorUp = 0;
  std::uint8_t hasColorDown = 0;
  std::uint8_t hasFontName = 0;
  std::uint8_t hasFontSize = 0;
  std::uint8_t hasLeft = 0;
  std::uint8_t hasTop = 0;
  std::uint8_t hasWidth = 0;
  std::uint8_t hasHeight = 0;
};

inline constexpr std::size_t kLabelTextChars = 127;
inline constexpr std::size_t kLabelFontNameChars = 63;
// Language folder names longer than this are not listed.
inline constexpr std::size_t kLanguageFolderNameChars = 15;

// The 48 keys of a language file in record order, named like the keys
// ("LableEQ3DEnable" is spelled as the files spell it).
enum class LabelKey : std::size_t {
  LabelMenu1,
  LabelMenu2,
  LabelMenu3,
  LabelPageEQ,
  LabelPage3D,
  LabelPageEffect,
  LabelPageMic,
  LabelPageVirtual7ch1,
  LabelActive,
  LabelUnactive,
  LabelSync,
  LabelSetting,
  LabelSX,
  LabelFeatures,
  LabelCompanyName,
  LabelEQEnable,
  LableEQ3DEnable,
  LabelEQReset,
  LabelEQS1,
  LabelEQS2,
  LabelEQS3,
  LabelEQS4,
  LabelEQ60Hz,
  LabelEQ300Hz,
  LabelEQ1200Hz,
  LabelEQ3600Hz,
  LabelEQ12000Hz,
  Label3DEnable,
  Label3DFBM,
  Label3DReset,
  Label3DLeftChannel,
  Label3DRightChannel,
  Label3DConnection,
  LabelEffectNothing,
  LabelEffectTheater,
  LabelEffectBathroom,
  LabelEffectLivingroom,
  LabelEffectStoneGallery,
  LabelMicBoost,
  LabelMicMute,
  LabelMicGain,
  LabelMicValue,
  Label7ch1Enable,
  LabelVirtualClockwise,
  LabelVirtualCounterclockwise,
  Label7ch1Reset,
  LabelAbout,
  LabelWarning,
  kCount
};

inline constexpr std::size_t kLabelKeyCount = static_cast<std::size_t>(LabelKey::kCount);

struct LabelKeyInfo {
  const char16_t* section;
  const char16_t* key;
  int defaultPage;
  MainControl label;  // MainControl::kCount: not a main window label
};
const LabelKeyInfo& InfoOf(LabelKey key);

// Section "GlobalFont": what a record that gives no colour, font or size
// takes. -1 and "" mean unset.
struct GlobalLabelStyle {
  std::int32_t colorUp = -1;
  std::int32_t colorDown = -1;
  std::u16string fontName;
  std::int32_t fontSize = -1;
};

// The language manager: the loaded records, the global style and the
// tray menu's captions.
class CLanguage {
 public:
  LABEL_TEXT_DEFINE& operator[](LabelKey key) { return records_[static_cast<std::size_t>(key)]; }
  const LABEL_TEXT_DEFINE& operator[](LabelKey key) const { return records_[static_cast<std::size_t>(key)]; }
  GlobalLabelStyle& global() { return global_; }
  const GlobalLabelStyle& global() const { return global_; }
  TrayMenuCaptions& trayMenu() { return trayMenu_; }
  const TrayMenuCaptions& trayMenu() const { return trayMenu_; }
  // The file's names for the controls of the accessible name table (same
  // order; "" where the file gives none).
  std::vector<std::u16string>& accessibleNames() { return accessibleNames_; }
  const std::vector<std::u16string>& accessibleNames() const { return accessibleNames_; }

  // Empties every record, unsets the global style and puts the English
  // tray menu captions and accessible names back.
  void Clear();

 private:
  std::array<LABEL_TEXT_DEFINE, kLabelKeyCount> records_;
  GlobalLabelStyle global_;
  TrayMenuCaptions trayMenu_;
  std::vector<std::u16string> accessibleNames_;
};

// A tray menu caption is cut to this many characters.
inline constexpr std::size_t kTrayMenuCaptionChars = 63;

// Fills record from the fields of one value: text, colorUp, colorDown,
// fontName, fontSize, left, top, width, height, page. Fields after count
// and after the tenth are not read; an empty field, or a number that
// breaks the integer rules, is not given. The font size, places and sizes
// are held to their ranges (ui/ValueRanges.h). With the old-layout flag
// set, a key whose default page is not 0 moves a given left by 392 and a
// given top by 104.
void ParseLabelSpec(LABEL_TEXT_DEFINE& record, std::span<const std::u16string> fields, std::size_t count,
                    int defaultPage, int oldVersion);

// The language root folder: programFolder + languageFolderName + "\".
std::u16string LanguageRootFolder(const std::u16string& programFolder, const std::u16string& languageFolderName);

// Reads languageRoot + folderName + "\Language.ini" into language: the
// global style, then every key in record order, then the tray menu's
// captions from section "Menu" (keys Language, Skin and Close) and the
// controls' names from section "Names" (keyed by control name). A missing
// file or key leaves the records concerned empty; a tray menu caption the
// file does not give stays English.
void LoadLanguageFile(ProfileStore& store, const std::u16string& languageRoot, const std::u16string& folderName,
                      int oldVersion, CLanguage& language);

// Lists the language folders (sorted without regard to case, names of at
// most 15 characters) into listBox's items and the menu items, captioned
// from section "MultiLanguageFolderMap" of programConfig; checks every
// entry whose folder is named currentLanguage exactly, else the first.
// Hands the items to the host's Language submenu and returns their count.
// A missing root gives an empty list.
int BuildLanguageMenu(ProfileStore& store, Folders& folders, WindowHost& host, const std::u16string& programConfig,
                      const std::u16string& languageRoot, const std::u16string& currentLanguage,
                      std::vector<MenuItem>& items, Control& listBox);

// The folder name of the first checked entry, "" when none is checked.
std::u16string CheckedLanguageFolder(const std::vector<MenuItem>& items, const Control& listBox);

}  // namespace aurivo
