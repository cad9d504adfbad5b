/*
 * Answers questions about folders from the environment, /proc and std::filesystem, converting
 * between UTF-16 text and native paths on the way. Failures are reported as an empty string, false
 * or an empty list, so an unset variable looks the same as an empty one.
 */
#include "platform/posix/PosixFolders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/FilePath.h"
#include "base/WideText.h"

namespace aurivo {

namespace {

std::u16string GetEnv(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::u16string() : FromUtf8(value);
}

}  // namespace

std::u16string PosixFolders::ExecutablePath() {
  std::error_code error;
  // On Linux this link names the running executable.
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::u16string() : FromFsPath(path);
}

std::u16string PosixFolders::EnvironmentVariable(const std::u16string& name) {
  if (name == u"APPDATA") {
    std::u16string config = GetEnv("XDG_CONFIG_HOME");
    // An empty XDG_CONFIG_HOME counts as unset; HOME=/home/u then gives /home/u/.config.
    if (!config.empty()) return config;
    const std::u16string home = GetEnv("HOME");
    return home.empty() ? std::u16string() : home + u"/.config";
  }
  if (name == u"USERPROFILE") return GetEnv("HOME");
  return GetEnv(ToUtf8(name).c_str());
}

std::u16string PosixFolders::SpecialFolderPath(SpecialFolder) { return {}; }

std::u16string PosixFolders::SystemDirectory() { return {}; }

bool PosixFolders::IsWow64Process() { return false; }

bool PosixFolders::CreateFolder(const std::u16string& path) {
  std::error_code error;
  std::filesystem::create_directories(ToFsPath(path), error);
  // create_directories returns false for a folder that already exists, so success is judged by
  // what stands at path afterwards.
  return std::filesystem::is_directory(ToFsPath(path), error);
}

bool PosixFolders::FileExists(const std::u16string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(ToFsPath(path), error);
}

bool PosixFolders::FolderExists(const std::u16string& path) {
  std::error_code error;
  return std::filesystem::is_directory(ToFsPath(path), error);
}

std::vector<std::u16string> PosixFolders::SubFolders(const std::u16string& path) {
  std::vector<std::u16string> names;
  std::error_code error;
  std::filesystem::directory_iterator it(ToFsPath(path), error);
  if (error) return names;
  for (const auto& entry : it) {
    std::error_code entryError;
    // Hidden folders (".git", ".cache") are not skins or languages.
    const std::u16string name = FromFsPath(entry.path().filename());
    // is_directory follows links, so a link to a folder is listed; an entry whose type cannot be
    // found out is left out.
    if (entry.is_directory(entryError) && !name.empty() && name.front() != u'.') names.push_back(name);
  }
  // Directory iteration has no defined order.
  SortIgnoreCase(names);
  return names;
}

}  // namespace aurivo
