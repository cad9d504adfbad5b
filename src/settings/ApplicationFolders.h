// The application folder descriptor: the program's own names, the folder
// names and installation strings of the program configuration file, and a
// few system folders. Filled once at start-up, read-only afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/api/Folders.h"
#include "platform/api/ProfileStore.h"

namespace aurivo {

struct APPLICATION_FOLDER_PATH {
  std::u16string ExeFileName;            // 0
  std::u16string Unnamed1;               // 1, left empty
  std::u16string Unnamed2;               // 2, left empty
  std::u16string LanguageFolderName;     // 3
  std::u16string SkinFolderName;         // 4
  std::u16string ProgramFilesFolder;     // 5
  std::u16string InstallAppTitle;        // 6
  std::u16string InstallIconFileName;    // 7
  std::u16string InstallFolderName;      // 8
  std::u16string ShortcutFolderName;     // 9
  std::u16string AppShortcutName;        // 10
  std::u16string UninstallAppTitle;      // 11
  std::u16string UninstallIconFileName;  // 12
  std::u16string UninstallShortcutName;  // 13
  std::u16string Publisher;              // 14
  std::u16string UninstallDisplayName;   // 15
  std::u16string ExeFolder;              // 16
  std::u16string InstallPath;            // 17
  std::u16string Unnamed18;              // 18, left empty
  std::u16string SystemFolder;           // 19
  std::u16string SystemDirectory;        // 20
  std::u16string APPFileName;            // 21
  std::u16string UninstallFileName;      // 22

  static constexpr std::size_t kFieldCount = 23;
  // The fields in record order, for listing them.
  std::array<const std::u16string*, kFieldCount> Fields() const;
};

// Field names in record order ("" for the unnamed ones).
extern const std::array<const char*, APPLICATION_FOLDER_PATH::kFieldCount> kApplicationFolderFieldNames;

// Fills the record from the executable's path, the configuration file next
// to it (configFileName) and the system's folders.
void FillApplicationFolders(ProfileStore& store, Folders& folders, const std::u16string& configFileName,
                            const std::u16string& exePath, APPLICATION_FOLDER_PATH& record);

// What keeps the program from starting with this configuration, "" when
// nothing: a configuration file that is missing, or that gives no skin
// folder, language folder or icon (a damaged file, or not a configuration
// at all), or an InstallFolderName that is not a plain folder name (a path
// separator, a drive or "..", which would put the user's files outside
// %APPDATA%). configExists tells whether the file is there.
std::u16string ConfigurationProblem(const APPLICATION_FOLDER_PATH& record, const std::u16string& configPath,
                                    bool configExists);

// Reads one configuration value (cut to 1023 characters) into field when
// it is non-empty; leaves field unchanged otherwise.
void ReadFolderKey(ProfileStore& store, const std::u16string& file, const std::u16string& section,
                   const std::u16string& key, std::u16string& field);

}  // namespace aurivo
