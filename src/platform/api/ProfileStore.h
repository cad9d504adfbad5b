// The Windows profile functions for INI files: read one value, write one.
//
// Rules every backend follows (they are the system's): section and key
// names match without regard to case and with blanks and tabs around them
// ignored; the first of duplicate sections and keys wins; blanks and tabs
// around a value are dropped and one pair of matching quotes ('...' or
// "...") is stripped; a missing file, section or key reads as the default.
#pragma once

#include <cstddef>
#include <string>

namespace aurivo {

class ProfileStore {
 public:
  virtual ~ProfileStore() = default;

  // The value of key in section of file, at most capacity - 1 characters;
  // defaultText when the file, section or key is missing. capacity 0 gives "".
  virtual std::u16string ReadString(const std::u16string& file, const std::u16string& section,
                                    const std::u16string& key, const std::u16string& defaultText,
                                    std::size_t capacity) = 0;

  // Sets key in section of file to value, creating the file, the section or
  // the key as needed and leaving every other entry readable as before.
  // False when the file could not be written.
  virtual bool WriteString(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                           const std::u16string& value) = 0;
};

}  // namespace aurivo
