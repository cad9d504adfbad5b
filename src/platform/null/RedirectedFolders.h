// The system's folders as a program started from another place sees them:
// the executable sits in a given program folder, and %APPDATA% and
// %USERPROFILE% name given folders. Everything else is the real system's.
// Tests and the scenario runner run the whole program this way.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/WideText.h"
#include "platform/api/Folders.h"

namespace aurivo {

class RedirectedFolders final : public Folders {
 public:
  // programFolder ends with a separator.
  RedirectedFolders(Folders& real, std::u16string programFolder, std::u16string appData, std::u16string userProfile)
      : real_(real),
        programFolder_(std::move(programFolder)),
        appData_(std::move(appData)),
        userProfile_(std::move(userProfile)) {}

  std::u16string ExecutablePath() override { return programFolder_ + u"Aurivo.exe"; }
  std::u16string EnvironmentVariable(const std::u16string& name) override {
    if (EqualsIgnoreCase(name, u"APPDATA")) return appData_;
    if (EqualsIgnoreCase(name, u"USERPROFILE")) return userProfile_;
    return real_.EnvironmentVariable(name);
  }
  std::u16string SpecialFolderPath(SpecialFolder folder) override { return real_.SpecialFolderPath(folder); }
  std::u16string SystemDirectory() override { return real_.SystemDirectory(); }
  bool IsWow64Process() override { return false; }
  bool CreateFolder(const std::u16string& path) override { return real_.CreateFolder(path); }
  bool FileExists(const std::u16string& path) override { return real_.FileExists(path); }
  std::vector<std::u16string> SubFolders(const std::u16string& path) override { return real_.SubFolders(path); }
  bool FolderExists(const std::u16string& path) override { return real_.FolderExists(path); }

 private:
  Folders& real_;
  std::u16string programFolder_;
  std::u16string appData_;
  std::u16string userProfile_;
};

}  // namespace aurivo
