// Folders through the Windows shell and kernel.
#pragma once

#include "platform/api/Folders.h"

namespace aurivo {

// Holds no state of its own: each call asks Windows afresh, so an answer can change between two
// calls, and a file found to exist may be gone when it is opened.
class Win32Folders final : public Folders {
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
