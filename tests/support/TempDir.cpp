/*
 * Creates a uniquely named folder under the system's temporary directory and deletes it, contents
 * included, in the destructor. Paths handed out by File and Write are therefore dead once the
 * object is gone.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>

#include "base/FilePath.h"

namespace aurivo::test {

TempDir::TempDir() {
  std::random_device random;
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate = std::filesystem::temp_directory_path() /
                           ("aurivo-test-" + std::to_string(stamp) + "-" + std::to_string(random()));
    std::error_code error;
    // Returns false for a folder that already exists as well as on failure, so an existing folder
    // is never adopted; the next attempt draws a new random number.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
  std::abort();
}

TempDir::~TempDir() {
  // The error code form keeps a failed removal from throwing out of the destructor.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::u16string TempDir::File(std::string_view name) const {
  return FromFsPath(path_ / std::filesystem::path(std::u8string(name.begin(), name.end())));
}

std::u16string TempDir::Write(std::string_view name, std::string_view bytes) const {
  const std::u16string file = File(name);
  // Binary mode keeps \r\n as written.
  std::ofstream out(ToFsPath(file), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

std::string ReadBytes(const std::u16string& path) {
  std::ifstream in(ToFsPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace aurivo::test
