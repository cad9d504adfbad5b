// Where things are: the executable, environment variables, system folders,
// and the few file-system questions the program asks.
//
// Paths are wide strings. A backend reports paths in its system's own form
// and accepts paths composed with backslashes (see base/FilePath.h).
#pragma once

#include <string>
#include <vector>

namespace aurivo {

enum class SpecialFolder {
  kProgramFiles,  // where programs are installed
  kSystem,        // the native system folder
  kSystemX86,     // the 32-bit system folder on 64-bit Windows
};

class Folders {
 public:
  virtual ~Folders() = default;

  // Full path of the running executable.
  virtual std::u16string ExecutablePath() = 0;
  // The variable's value, "" when it is not set. On systems other than
  // Windows, APPDATA names the user's configuration home and USERPROFILE the
  // home folder.
  virtual std::u16string EnvironmentVariable(const std::u16string& name) = 0;
  // The folder without a trailing separator, "" when the system has none.
  virtual std::u16string SpecialFolderPath(SpecialFolder folder) = 0;
  // The system directory, asked with file-system redirection off for a
  // 32-bit process on 64-bit Windows; "" when unknown.
  virtual std::u16string SystemDirectory() = 0;
  // True for a 32-bit process on 64-bit Windows.
  virtual bool IsWow64Process() = 0;
  // Creates the folder and any missing parents; true when it exists after.
  virtual bool CreateFolder(const std::u16string& path) = 0;
  // True when a file (not a folder) exists at path.
  virtual bool FileExists(const std::u16string& path) = 0;
  // Names of the sub-folders of path, sorted without regard to case;
  // empty when path is missing or not a folder.
  virtual std::vector<std::u16string> SubFolders(const std::u16string& path) = 0;
  // True when path names an existing folder.
  virtual bool FolderExists(const std::u16string& path) = 0;
};

}  // namespace aurivo
