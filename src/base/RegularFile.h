// Reading whole files the program is given (region files, INI files,
// pictures, icons, scripts) only when they are regular files: a FIFO would
// make the open wait for a writer for ever, and a device such as /dev/zero
// never ends. Anything else is refused before it is opened.
#pragma once

#include <cstdint>
#include <string>

namespace aurivo {

enum class FileRead {
  kRead,        // bytes hold the whole file
  kMissing,     // nothing at path
  kNotRegular,  // a folder, a FIFO, a device, a socket
  kTooLarge,    // more than the limit
  kFailed,      // it could not be opened or read
};

// Reads the whole file at path into bytes when it is a regular file of at
// most maxBytes (a file that grows past the limit while it is read is
// refused too). On any other outcome bytes is empty.
FileRead ReadRegularFile(const std::u16string& path, std::uintmax_t maxBytes, std::string& bytes);

// True when path names a regular file (links followed).
bool IsRegularFile(const std::u16string& path);

// What a refusal means, for messages: "is not a regular file", ...
const char* DescribeFileRead(FileRead result);

}  // namespace aurivo
