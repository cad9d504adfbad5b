/*
 * Builds the paths of the two configuration files and reads or writes single values in them
 * through a ProfileStore. Text reads are cut to a fixed width, and the integer reads convert that
 * cut text. The functions keep no state: the caller passes the store and the paths each time.
 * Writes go to the user's file, after a check that its folder is there.
 */
#include "settings/AppConfig.h"

#include "base/FilePath.h"
#include "settings/ProfileValues.h"

namespace aurivo {

namespace {
// The environment buffer %APPDATA% is read into holds 256 characters.
constexpr std::size_t kEnvironmentValueChars = 255;

// On a fresh install neither the user configuration file nor its per-user
// folder exists yet; without the folder a value written would be lost.
void CreateUserConfigFolder(Folders& folders, const std::u16string& userConfig) {
  if (folders.FileExists(userConfig)) return;
  // An existing file proves its folder exists, so this runs only without one. The name is cut off
  // together with its separator: "A\B\AudioConfig.cfg" creates "A\B", and a bare file name creates
  // nothing.
  const std::size_t separator = FindLastSeparator(userConfig);
  if (separator != std::u16string::npos) folders.CreateFolder(userConfig.substr(0, separator));
}

}  // namespace

std::u16string ProgramConfigPath(const std::u16string& programFolder) { return programFolder + kConfigFileName; }

std::u16string UserConfigPath(Folders& folders, const std::u16string& perUserFolder) {
  const std::u16string appData = KeepWidth(folders.EnvironmentVariable(u"APPDATA"), kEnvironmentValueChars);
  return appData + u"\\" + perUserFolder + u"\\" + kConfigFileName;
}

std::u16string ReadConfigText(ProfileStore& store, const std::u16string& file, const ConfigKey& key) {
  return KeepWidth(ReadProfileValue(store, file, key.section, key.key), key.width);
}

int ReadConfigInt(ProfileStore& store, const std::u16string& file, const ConfigKey& key) {
  // Conversion sees the text after the width cut, so digits past key.width do not count.
  return LenientDecimal(ReadConfigText(store, file, key));
}

bool ReadConfigIntStrict(ProfileStore& store, const std::u16string& file, const ConfigKey& key, int& value) {
  return StrictDecimal(ReadConfigText(store, file, key), value);
}

std::u16string ReadLanguageCaption(ProfileStore& store, const std::u16string& programConfig,
                                   const std::u16string& languageFolder) {
  // The language folder's own name is the key, so no fixed ConfigKey can describe this entry.
  return KeepWidth(ReadProfileValue(store, programConfig, kLanguageCaptionSection, languageFolder),
                   kLanguageCaptionWidth);
}

std::u16string ReadLastProfilePath(ProfileStore& store, const std::u16string& userConfig,
                                   const std::u16string& programConfig) {
  std::u16string path = ReadConfigText(store, userConfig, kLastProfilePathKey);
  // An empty path in the user's file counts as none and also falls back to the program's file.
  if (path.empty()) path = ReadConfigText(store, programConfig, kLastProfilePathKey);
  return path;
}

void WriteLastProfilePath(ProfileStore& store, Folders& folders, const std::u16string& userConfig,
                          const std::u16string& path) {
  CreateUserConfigFolder(folders, userConfig);
  WriteProfileValue(store, userConfig, kLastProfilePathKey.section, kLastProfilePathKey.key, path);
}

void ReadUserChoices(ProfileStore& store, Folders& folders, const std::u16string& userConfig, UserChoices& choices) {
  // Without this check a missing file would read as two empty names and wipe the caller's
  // defaults. Once the file exists, a key missing from it does set its name to "".
  if (!folders.FileExists(userConfig)) return;
  choices.language = ReadConfigText(store, userConfig, kDefaultLanguageKey);
  choices.skin = ReadConfigText(store, userConfig, kDefaultSkinKey);
}

void SaveUserChoices(ProfileStore& store, Folders& folders, const std::u16string& userConfig,
                     const UserChoices& choices) {
  CreateUserConfigFolder(folders, userConfig);
  WriteProfileValue(store, userConfig, kDefaultLanguageKey.section, kDefaultLanguageKey.key, choices.language);
  WriteProfileValue(store, userConfig, kDefaultSkinKey.section, kDefaultSkinKey.key, choices.skin);
}

}  // namespace aurivo
