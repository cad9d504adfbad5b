// The Windows backends against the real system (run under Wine here).
#include <gtest/gtest.h>

#include <filesystem>

#include "base/FilePath.h"
#include "base/WideText.h"
#include "platform/win32/Win32Folders.h"
#include "support/TempDir.h"

namespace aurivo {
namespace {

bool EndsWithIgnoreCase(const std::u16string& text, std::u16string_view tail) {
  // The length is checked first because the unsigned subtraction below would wrap for a text
  // shorter than the tail.
  return text.size() >= tail.size() &&
         EqualsIgnoreCase(std::u16string_view(text).substr(text.size() - tail.size()), tail);
}

TEST(Win32Folders, AnswersFromTheSystem) {
  Win32Folders folders;
  // Holds as long as the test program is built under this name.
  EXPECT_TRUE(EndsWithIgnoreCase(folders.ExecutablePath(), u"\\aurivo-tests.exe")) << ToUtf8(folders.ExecutablePath());
  EXPECT_FALSE(folders.EnvironmentVariable(u"APPDATA").empty());
  // A variable that is not set reads as an empty string, with no separate error.
  EXPECT_EQ(folders.EnvironmentVariable(u"AURIVO_UNSET_VARIABLE"), u"");
  const std::u16string programFiles = folders.SpecialFolderPath(SpecialFolder::kProgramFiles);
  EXPECT_FALSE(programFiles.empty());
  // Paths come without a trailing backslash, so a caller adds its own before a name.
  EXPECT_NE(programFiles.back(), u'\\');
  EXPECT_TRUE(EndsWithIgnoreCase(folders.SystemDirectory(), u"\\system32")) << ToUtf8(folders.SystemDirectory());
  EXPECT_TRUE(EndsWithIgnoreCase(folders.SpecialFolderPath(SpecialFolder::kSystem), u"\\system32"));
  EXPECT_FALSE(folders.IsWow64Process());  // a 64-bit process
}

// Works on real files in a temporary folder. The subfolders are created out of order and must come
// back sorted, with file.txt left out because it is no folder.
TEST(Win32Folders, AnswersFileQuestions) {
  test::TempDir dir;
  Win32Folders folders;
  const std::u16string root = FromFsPath(dir.path());
  for (const char* name : {"beta", "Alpha", "gamma", "alpha2"}) std::filesystem::create_directory(dir.path() / name);
  dir.Write("file.txt", "x");
  EXPECT_EQ(folders.SubFolders(root), (std::vector<std::u16string>{u"Alpha", u"alpha2", u"beta", u"gamma"}));
  // A missing folder gives an empty list, not a failure.
  EXPECT_TRUE(folders.SubFolders(root + u"\\missing").empty());
  EXPECT_TRUE(folders.FileExists(root + u"\\file.txt"));
  // A folder of that name does not count as a file.
  EXPECT_FALSE(folders.FileExists(root + u"\\beta"));
  // Neither level exists yet, so the call has to create the parent as well.
  EXPECT_TRUE(folders.CreateFolder(root + u"\\new\\nested"));
  EXPECT_TRUE(folders.FolderExists(root + u"\\new\\nested"));
}

}  // namespace
}  // namespace aurivo
