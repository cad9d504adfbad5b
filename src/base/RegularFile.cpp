/*
 * Reads a whole file into memory under a size limit, and reports failures as a FileRead value that
 * DescribeFileRead turns into words.
 */
#include "base/RegularFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/FilePath.h"

namespace aurivo {

// The output is cleared first and filled only on success, so a failed read leaves it empty.
FileRead ReadRegularFile(const std::u16string& path, std::uintmax_t maxBytes, std::string& bytes) {
  bytes.clear();
  const std::filesystem::path fsPath = ToFsPath(path);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(fsPath, error);
  // Tested before the error code, which may also be set for a missing path.
  if (status.type() == std::filesystem::file_type::not_found) return FileRead::kMissing;
  if (error) return FileRead::kFailed;
  if (!std::filesystem::is_regular_file(status)) return FileRead::kNotRegular;
  const std::uintmax_t size = std::filesystem::file_size(fsPath, error);
  if (error) return FileRead::kFailed;
  if (size > maxBytes) return FileRead::kTooLarge;

  std::ifstream in(fsPath, std::ios::binary);
  if (!in) return FileRead::kFailed;
  // Read to the end, but never past the limit: the file may have grown
  // since it was measured.
  std::string read;
  char chunk[1 << 16];
  while (in) {
    in.read(chunk, sizeof chunk);
    read.append(chunk, static_cast<std::size_t>(in.gcount()));
    // A file of exactly maxBytes passes; one byte more is refused.
    if (read.size() > maxBytes) return FileRead::kTooLarge;
  }
  if (in.bad()) return FileRead::kFailed;
  bytes = std::move(read);
  return FileRead::kRead;
}

bool IsRegularFile(const std::u16string& path) {
  std::error_code error;
  // An error gives false, as for a missing file.
  return std::filesystem::is_regular_file(ToFsPath(path), error);
}

// The phrases are predicates, to follow a file's name.
const char* DescribeFileRead(FileRead result) {
  switch (result) {
    case FileRead::kRead: return "was read";
    case FileRead::kMissing: return "does not exist";
    case FileRead::kNotRegular: return "is not a regular file";
    case FileRead::kTooLarge: return "is too large";
    case FileRead::kFailed: return "cannot be read";
  }
  return "cannot be read";
}

}  // namespace aurivo
