// The errors that end a skin, language or window operation: a picture that
// cannot be loaded, a value that is not an integer, a missing file or
// folder. An operation that meets one stops where it is and hands it to
// its caller, which ends start-up or the handler it runs in.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace aurivo {

enum class ErrorKind {
  kPictureLoad,        // a picture file is missing or not a picture
  kIntegerConversion,  // a value that must be an integer is not one
  kFileOpen,           // a file that must exist cannot be opened
  kFolderMissing,      // a root folder that must exist does not
  kFileWrite,          // a file could not be written
  kBadConfiguration,   // the program configuration cannot be used
};

struct PlatformError {
  ErrorKind kind;
  std::u16string message;
};

// Success, or the error that ended the operation.
class [[nodiscard]] Outcome {
 public:
  Outcome() = default;
  Outcome(PlatformError error) : error_(std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const { return !error_.has_value(); }
  const PlatformError& error() const { return *error_; }

 private:
  std::optional<PlatformError> error_;
};

// The class library's message for a failed integer conversion:
// "'<text>' is not a valid integer value".
PlatformError IntegerConversionError(const std::u16string& text);
// The same, with a second line saying where the value was read, so that
// the author of the file can find it:
// "'<text>' is not a valid integer value\n(key <key> of section [<section>] in <file>)".
PlatformError IntegerConversionError(const std::u16string& text, const std::u16string& file,
                                     const std::u16string& section, const std::u16string& key);

}  // namespace aurivo
