/*
 * Puts the fuzz input in a temporary file named by process id and suffix, overwritten on each
 * call; the stream closes on return, before the caller can open the path.
 */
#include "FuzzFile.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/FilePath.h"

namespace aurivo::fuzz {

std::u16string WriteScratchFile(const std::uint8_t* data, std::size_t size, const char* suffix) {
  const auto path =
      std::filesystem::temp_directory_path() / ("aurivo-fuzz-" + std::to_string(::getpid()) + "-" + suffix);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return FromFsPath(path);
}

}  // namespace aurivo::fuzz
