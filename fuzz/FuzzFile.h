// The fuzz input as a file, for parsers that read files by path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace aurivo::fuzz {

// Writes data to this process's scratch file and returns its path.
std::u16string WriteScratchFile(const std::uint8_t* data, std::size_t size, const char* suffix);

}  // namespace aurivo::fuzz
