/*
 * Checks how Windows-style folder questions are answered on a POSIX system: variable names are
 * mapped to XDG and home folders, and backslash paths reach real files. The variable tests change
 * the process environment through a scoped guard, which puts the old value back when its block
 * ends, so later tests see what they started with. The file tests work in a temporary folder of
 * their own.
 */
#include "platform/posix/PosixFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "base/FilePath.h"
#include "support/TempDir.h"

namespace aurivo {
namespace {

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  // A null value unsets the variable. The old value is copied because setenv may invalidate what
  // getenv returned; the name is kept as a bare pointer and must outlive the guard.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value == nullptr) {
      ::unsetenv(name);
    } else {
      ::setenv(name, value, 1);
    }
  }
  ~ScopedEnv() {
    // An empty optional means the variable was not set, which differs from set but empty.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, perhaps after a later change.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PosixFolders, MapsTheWindowsVariablesToXdgAndHome) {
  PosixFolders folders;
  {
    ScopedEnv config("XDG_CONFIG_HOME", "/xdg/config");
    ScopedEnv home("HOME", "/home/ann");
    EXPECT_EQ(folders.EnvironmentVariable(u"APPDATA"), u"/xdg/config");
    EXPECT_EQ(folders.EnvironmentVariable(u"USERPROFILE"), u"/home/ann");
  }
  {
    // With XDG_CONFIG_HOME unset, the answer falls back to .config under HOME.
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", "/home/ann");
    EXPECT_EQ(folders.EnvironmentVariable(u"APPDATA"), u"/home/ann/.config");
  }
  ScopedEnv other("AURIVO_TEST_VARIABLE", "x\xC3\xA9");
  EXPECT_EQ(folders.EnvironmentVariable(u"AURIVO_TEST_VARIABLE"), u"x\u00E9");
  EXPECT_EQ(folders.EnvironmentVariable(u"AURIVO_UNSET_VARIABLE"), u"");
}

TEST(PosixFolders, AnswersFileQuestionsForBackslashPaths) {
  test::TempDir dir;
  PosixFolders folders;
  const std::u16string root = FromFsPath(dir.path());
  for (const char* name : {"beta", "Alpha", "gamma", "alpha2", "Beta0", ".hidden"}) {
    std::filesystem::create_directory(dir.path() / name);
  }
  dir.Write("file.txt", "x");
  // Sorted without regard to case: plain byte order would put Beta0 before alpha2. The file and
  // the dot folder are left out.
  EXPECT_EQ(folders.SubFolders(root), (std::vector<std::u16string>{u"Alpha", u"alpha2", u"beta", u"Beta0", u"gamma"}));
  EXPECT_TRUE(folders.SubFolders(root + u"\\missing").empty());
  EXPECT_TRUE(folders.FileExists(root + u"\\file.txt"));
  EXPECT_FALSE(folders.FileExists(root + u"\\beta"));
  EXPECT_TRUE(folders.FolderExists(root + u"\\beta"));
  EXPECT_TRUE(folders.CreateFolder(root + u"\\new\\nested"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "new" / "nested"));
}

TEST(PosixFolders, KnowsItsExecutable) {
  PosixFolders folders;
  const std::u16string path = folders.ExecutablePath();
  // 12 is the length of "aurivo-tests", so the test program must keep that name. A shorter path
  // would make substr throw.
  EXPECT_EQ(path.substr(path.size() - 12), u"aurivo-tests");
  EXPECT_EQ(folders.SpecialFolderPath(SpecialFolder::kProgramFiles), u"");
  EXPECT_FALSE(folders.IsWow64Process());
}

}  // namespace
}  // namespace aurivo
