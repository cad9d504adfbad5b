// Folders on POSIX systems. %APPDATA% is the XDG configuration home
// ($XDG_CONFIG_HOME, else $HOME/.config) and %USERPROFILE% is $HOME; the
// Windows-only folders (Program Files, the system folders) do not exist.
// Hidden folders (names starting with a dot) are not listed as sub-folders.
#pragma once

#include "platform/api/Folders.h"

namespace aurivo {

class PosixFolders final : public Folders {
 public:
  std::u16string ExecutablePath() override;
  std::u16string EnvironmentVariable(const std::u16string& name) override;
  std::u16string SpecialFolderPath(SpecialFolder folder) override;
  std::u16string SystemDirectory() override;
  bool IsWow64Process() override;
  bool CreateFolder(const std::u16string& path) override;
  bool FileExists(const std::u16string& path) override;
  std::vector<std::u16string> SubFolders(const std::u16string& path) override;
  bool FolderExists(const std::u16string& path) override;
};

}  // namespace aurivo
