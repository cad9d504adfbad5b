// Folders with every answer set by the test; file questions go to the
// real file system.
#pragma once

#include <map>
#include <string>

#include "platform/api/Folders.h"
#include "platform/api/Backends.h"

namespace aurivo::test {

// The test assigns the public fields directly and each override reads its field at call time, so a
// change made halfway through a test shows at the next call.
class FakeFolders final : public Folders {
 public:
  std::u16string exePath = u"C:\\Program Files\\Aurivo\\Aurivo.exe";
  std::map<std::u16string, std::u16string> environment;
  std::map<SpecialFolder, std::u16string> special;
  std::u16string systemDirectory;
  bool wow64 = false;

  std::u16string ExecutablePath() override { return exePath; }
  // Uses find so that an unset name gives an empty string without adding an entry to the map.
  // Names match exactly, case included.
  std::u16string EnvironmentVariable(const std::u16string& name) override {
    auto it = environment.find(name);
    return it == environment.end() ? std::u16string() : it->second;
  }
  std::u16string SpecialFolderPath(SpecialFolder folder) override {
    auto it = special.find(folder);
    return it == special.end() ? std::u16string() : it->second;
  }
  std::u16string SystemDirectory() override { return systemDirectory; }
  bool IsWow64Process() override { return wow64; }
  // Really creates the folder on disk, so pass a path the test may write to, such as one under a
  // TempDir.
  bool CreateFolder(const std::u16string& path) override { return real_->CreateFolder(path); }
  bool FileExists(const std::u16string& path) override { return real_->FileExists(path); }
  std::vector<std::u16string> SubFolders(const std::u16string& path) override { return real_->SubFolders(path); }
  bool FolderExists(const std::u16string& path) override { return real_->FolderExists(path); }

 private:
  std::unique_ptr<Folders> real_ = MakeFolders();
};

}  // namespace aurivo::test
