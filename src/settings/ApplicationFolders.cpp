/*
 * Fills one APPLICATION_FOLDER_PATH record from the executable's path, the configuration file
 * beside it and the system's folders, and checks that the result can be used.
 * FillApplicationFolders must work in that order: the file is found through ExeFolder, and
 * InstallPath needs a name read from the file. ConfigurationProblem then looks at the filled
 * record and returns the first problem as text, or an empty string. Fields and
 * kApplicationFolderFieldNames run in the same order, so one index gives a field's name and its
 * value.
 */
#include "settings/ApplicationFolders.h"

#include "base/FilePath.h"

namespace aurivo {

namespace {

constexpr std::size_t kFolderKeyBufferChars = 1024;

// "C:\Program Files" gains a backslash and "C:\" stays as it is; an empty text becomes a lone
// backslash.
std::u16string WithTrailingBackslash(std::u16string text) {
  if (text.empty() || !IsPathSeparator(text.back())) text.push_back(u'\\');
  return text;
}

}  // namespace

// Two names a line, in field order.
// clang-format off
const std::array<const char*, APPLICATION_FOLDER_PATH::kFieldCount> kApplicationFolderFieldNames = {
    "ExeFileName",       "",
    "",                  "LanguageFolderName",
    "SkinFolderName",    "ProgramFilesFolder",
    "InstallAppTitle",   "InstallIconFileName",
    "InstallFolderName", "ShortcutFolderName",
    "AppShortcutName",   "UninstallAppTitle",
    "UninstallIconFileName", "UninstallShortcutName",
    "Publisher",         "UninstallDisplayName",
    "ExeFolder",         "InstallPath",
    "",                  "SystemFolder",
    "SystemDirectory",   "APPFileName",
    "UninstallFileName",
};
// clang-format on

std::array<const std::u16string*, APPLICATION_FOLDER_PATH::kFieldCount> APPLICATION_FOLDER_PATH::Fields() const {
  // The pointers lead into this record, so they are valid only while it lives and show later
  // changes to it. A field added or moved here needs the same step in the name list and in
  // kFieldCount; the unnamed fields have "" there.
  return {&ExeFileName,
          &Unnamed1,
          &Unnamed2,
          &LanguageFolderName,
          &SkinFolderName,
          &ProgramFilesFolder,
          &InstallAppTitle,
          &InstallIconFileName,
          &InstallFolderName,
          &ShortcutFolderName,
          &AppShortcutName,
          &UninstallAppTitle,
          &UninstallIconFileName,
          &UninstallShortcutName,
          &Publisher,
          &UninstallDisplayName,
          &ExeFolder,
          &InstallPath,
          &Unnamed18,
          &SystemFolder,
          &SystemDirectory,
          &APPFileName,
          &UninstallFileName};
}

std::u16string ConfigurationProblem(const APPLICATION_FOLDER_PATH& record, const std::u16string& configPath,
                                    bool configExists) {
  // Tested first, since a missing file would otherwise be reported as a damaged one through its
  // empty fields.
  if (!configExists) return u"The program configuration file " + configPath + u" is missing.";
  struct Required {
    const std::u16string& value;
    const char16_t* section;
    const char16_t* key;
  };
  // Only these three keys are demanded; the other fields may stay empty without a report.
  const Required required[] = {{record.LanguageFolderName, u"Language", u"LanguageFolderName"},
                               {record.SkinFolderName, u"Skin", u"SkinFolderName"},
                               {record.InstallIconFileName, u"Install", u"InstallIconFileName"}};
  for (const Required& r : required) {
    if (r.value.empty()) {
      return u"The program configuration file " + configPath + u" gives no " + r.key + u" in section [" + r.section +
             u"]: it is damaged or not a configuration file.";
    }
  }
  const std::u16string& name = record.InstallFolderName;
  // The name is joined to ProgramFilesFolder to form InstallPath, so it must not lead elsewhere:
  // "..\Other" under "C:\Program Files\" would mean "C:\Other". The search for ".." is plain, so
  // "a..b" is refused too.
  if (name.find_first_of(u"\\/:") != std::u16string::npos || name.find(u"..") != std::u16string::npos) {
    return u"InstallFolderName in section [Install] of " + configPath + u" is \"" + name +
           u"\": it must be a plain folder name, without \\, /, : or \"..\".";
  }
  return {};
}

void ReadFolderKey(ProfileStore& store, const std::u16string& file, const std::u16string& section,
                   const std::u16string& key, std::u16string& field) {
  std::u16string value = store.ReadString(file, section, key, u"", kFolderKeyBufferChars);
  // A missing key and an empty value look the same here, and both leave the field untouched, so
  // whatever the caller put in the record beforehand serves as the default.
  if (!value.empty()) field = std::move(value);
}

void FillApplicationFolders(ProfileStore& store, Folders& folders, const std::u16string& configFileName,
                            const std::u16string& exePath, APPLICATION_FOLDER_PATH& record) {
  const std::size_t separator = FindLastSeparator(exePath);
  if (separator == std::u16string::npos) {
    record.ExeFileName = exePath;
    record.ExeFolder.clear();
  } else {
    // For "C:\App\Tool.exe" the separator is at 6, giving "Tool.exe" and "C:\App\". The folder
    // keeps its separator because the configuration file name is appended to it directly.
    record.ExeFileName = exePath.substr(separator + 1);
    record.ExeFolder = exePath.substr(0, separator + 1);
  }

  const std::u16string config = record.ExeFolder + configFileName;
  // Must stay a named object: it then lasts until the function returns and spans every key read
  // below, where an unnamed temporary would end on this line.
  const HeldProfileFile hold(store, config);
  struct KeySource {
    const char16_t* section;
    const char16_t* key;
    std::u16string APPLICATION_FOLDER_PATH::*field;
  };
  static constexpr KeySource kKeys[] = {
      {u"Language", u"LanguageFolderName", &APPLICATION_FOLDER_PATH::LanguageFolderName},
      {u"Skin", u"SkinFolderName", &APPLICATION_FOLDER_PATH::SkinFolderName},
      {u"Install", u"InstallAppTitle", &APPLICATION_FOLDER_PATH::InstallAppTitle},
      {u"Install", u"InstallIconFileName", &APPLICATION_FOLDER_PATH::InstallIconFileName},
      {u"Install", u"InstallFolderName", &APPLICATION_FOLDER_PATH::InstallFolderName},
      {u"Install", u"ShortcutFolderName", &APPLICATION_FOLDER_PATH::ShortcutFolderName},
      {u"Install", u"AppShortcutName", &APPLICATION_FOLDER_PATH::AppShortcutName},
      {u"Uninstall", u"UninstallAppTitle", &APPLICATION_FOLDER_PATH::UninstallAppTitle},
      {u"Uninstall", u"UninstallIconFileName", &APPLICATION_FOLDER_PATH::UninstallIconFileName},
      {u"Uninstall", u"UninstallShortcutName", &APPLICATION_FOLDER_PATH::UninstallShortcutName},
      {u"Uninstall", u"Publisher", &APPLICATION_FOLDER_PATH::Publisher},
      {u"Uninstall", u"UninstallDisplayName", &APPLICATION_FOLDER_PATH::UninstallDisplayName},
      {u"Install", u"APPFileName", &APPLICATION_FOLDER_PATH::APPFileName},
      {u"Uninstall", u"UninstallFileName", &APPLICATION_FOLDER_PATH::UninstallFileName},
  };
  for (const KeySource& source : kKeys) {
    // Each row's member pointer picks the field of this record to fill, so a further key needs
    // only a row in the table.
    ReadFolderKey(store, config, source.section, source.key, record.*source.field);
  }

  record.ProgramFilesFolder = WithTrailingBackslash(folders.SpecialFolderPath(SpecialFolder::kProgramFiles));
  // Has to follow the key loop, which supplies InstallFolderName: "C:\Program Files\" and "Tool"
  // give "C:\Program Files\Tool\".
  record.InstallPath = record.ProgramFilesFolder + record.InstallFolderName + u"\\";
  // True for a 32-bit process on 64-bit Windows, which then takes the x86 system folder for
  // SystemFolder; SystemDirectory is asked for separately and does not depend on it.
  const bool wow64 = folders.IsWow64Process();
  record.SystemFolder = folders.SpecialFolderPath(wow64 ? SpecialFolder::kSystemX86 : SpecialFolder::kSystem) + u"\\";
  record.SystemDirectory = folders.SystemDirectory() + u"\\";
}

}  // namespace aurivo
