// The Windows profile functions for INI files: read one value, write one.
//
// Rules every backend follows (they are the system's): section and key
// names match without regard to case and with blanks and tabs around them
// ignored; the first of duplicate sections and keys wins; blanks and tabs
// around a value are dropped and one pair of matching quotes ('...' or
// "...") is stripped; a missing file, section or key reads as the default.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace aurivo {

// One value to write: key in section.
struct ProfileEntry {
  std::u16string section;
  std::u16string key;
  std::u16string value;
};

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

  // Writes every entry, in order, as one change: the entries go into a copy
  // of file, which then replaces it at once, so a crash at any moment
  // leaves the old file or the new one, never a mix. Every other entry of
  // the file stays as before. False when the file could not be written (a
  // read-only file, full storage): it is then left exactly as it was.
  virtual bool WriteStrings(const std::u16string& file, std::span<const ProfileEntry> entries) = 0;

  // A load that reads many keys of one file: between HoldFile and
  // ReleaseFile the store may answer reads of file from one reading of it
  // instead of one per key. Every read gives exactly what it would give
  // without the hold; a write through the store is seen by the reads after
  // it. A change made to the file by another program during the hold may
  // not be. One file is held at a time; a second HoldFile replaces the first.
  virtual void HoldFile(const std::u16string& file) { static_cast<void>(file); }
  virtual void ReleaseFile() {}
};

// Holds file for the duration of a scope (see ProfileStore::HoldFile).
class HeldProfileFile {
 public:
  HeldProfileFile(ProfileStore& store, const std::u16string& file) : store_(store) { store_.HoldFile(file); }
  ~HeldProfileFile() { store_.ReleaseFile(); }
  HeldProfileFile(const HeldProfileFile&) = delete;
  HeldProfileFile& operator=(const HeldProfileFile&) = delete;

 private:
  ProfileStore& store_;
};

}  // namespace aurivo
