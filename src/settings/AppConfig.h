// The two configuration files named "AudioConfig.cfg": the program's,
// next to the executable, and the user's, under %APPDATA%, with every key
// the program reads or writes, the width it keeps and its conversion.
#pragma once

#include <cstddef>
#include <string>

#include "platform/api/Folders.h"
#include "platform/api/ProfileStore.h"

namespace aurivo {

inline constexpr char16_t kConfigFileName[] = u"AudioConfig.cfg";
inline constexpr char16_t kDeviceListSection[] = u"USB_VID_PID";
// Width of the main window's 128-character name fields, less the terminator.
inline constexpr std::size_t kNameFieldChars = 127;

// One key of a configuration file and the longest value kept of it.
struct ConfigKey {
  const char16_t* section;
  const char16_t* key;
  std::size_t width;
};

// Program configuration file.
inline constexpr ConfigKey kLanguageFolderNameKey{u"Language", u"LanguageFolderName", 30};
inline constexpr ConfigKey kSkinFolderNameKey{u"Skin", u"SkinFolderName", 30};
inline constexpr ConfigKey kRegionCutKey{u"Skin", u"RegionCut", 31};
inline constexpr ConfigKey kInstallAppTitleKey{u"Install", u"InstallAppTitle", 31};
inline constexpr ConfigKey kInstallIconFileNameKey{u"Install", u"InstallIconFileName", 31};
inline constexpr ConfigKey kInstallFolderNameKey{u"Install", u"InstallFolderName", 127};
inline constexpr ConfigKey kTrayIconHintKey{u"TrayIconHint", u"HintName", 31};
inline constexpr ConfigKey kOldVersionKey{u"Version", u"OldVersion", 31};
inline constexpr char16_t kLanguageCaptionSection[] = u"MultiLanguageFolderMap";
inline constexpr std::size_t kLanguageCaptionWidth = 31;

// User configuration file.
inline constexpr ConfigKey kDefaultLanguageKey{u"Language", u"DefaultLanguage", 127};
inline constexpr ConfigKey kDefaultSkinKey{u"Skin", u"DefaultSkin", 127};
// Also read from the program configuration file, where older installs kept it.
inline constexpr ConfigKey kLastProfilePathKey{u"LastINI", u"Path", 255};

// programFolder (ending in a separator) + "AudioConfig.cfg".
std::u16string ProgramConfigPath(const std::u16string& programFolder);
// %APPDATA% + "\" + perUserFolder + "\AudioConfig.cfg".
std::u16string UserConfigPath(Folders& folders, const std::u16string& perUserFolder);

// A text value cut to the key's width; "" when missing.
std::u16string ReadConfigText(ProfileStore& store, const std::u16string& file, const ConfigKey& key);
// An integer read leniently (missing or not a number: 0).
int ReadConfigInt(ProfileStore& store, const std::u16string& file, const ConfigKey& key);
// An integer read strictly; false is the conversion error (missing, empty
// or not a decimal number).
bool ReadConfigIntStrict(ProfileStore& store, const std::u16string& file, const ConfigKey& key, int& value);

// The Language submenu caption of a language folder ("" when not mapped).
std::u16string ReadLanguageCaption(ProfileStore& store, const std::u16string& programConfig,
                                   const std::u16string& languageFolder);

// The path of the last saved sound profile, kept in the user's file (the
// program folder may not be writable, and an upgrade replaces its file).
// Read from the user's file, or, when that has none, from the program's,
// where older installs kept it; written to the user's file only, creating
// its per-user folder.
std::u16string ReadLastProfilePath(ProfileStore& store, const std::u16string& userConfig,
                                   const std::u16string& programConfig);
void WriteLastProfilePath(ProfileStore& store, Folders& folders, const std::u16string& userConfig,
                          const std::u16string& path);

// The user's current language and skin folder names.
struct UserChoices {
  std::u16string language;
  std::u16string skin;
};

// Reads both names when the user configuration file exists; otherwise
// leaves choices as they are.
void ReadUserChoices(ProfileStore& store, Folders& folders, const std::u16string& userConfig, UserChoices& choices);
// Writes both names, creating the user configuration file and its
// per-user folder when they do not exist yet.
void SaveUserChoices(ProfileStore& store, Folders& folders, const std::u16string& userConfig,
                     const UserChoices& choices);

}  // namespace aurivo
