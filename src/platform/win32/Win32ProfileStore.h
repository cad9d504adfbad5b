// The Windows profile functions themselves.
#pragma once

#include <optional>
#include <string>

#include "base/IniText.h"
#include "platform/api/ProfileStore.h"

namespace aurivo {

class Win32ProfileStore final : public ProfileStore {
 public:
  std::u16string ReadString(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                            const std::u16string& defaultText, std::size_t capacity) override;
  bool WriteString(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                   const std::u16string& value) override;
  // The entries go through the profile functions into a copy beside the
  // file, which MoveFileExW then puts in its place (replacing, written
  // through to the disk).
  bool WriteStrings(const std::u16string& file, std::span<const ProfileEntry> entries) override;
  // A held file is read once and its keys found in the decoded lines, by
  // the rules the profile functions follow, when its text is plain ASCII or
  // UTF-16 with a byte-order mark (the encodings those rules are known
  // for). Any other file, and a missing key with a default, still go
  // through the profile functions.
  void HoldFile(const std::u16string& file) override;
  void ReleaseFile() override;

 private:
  struct HeldFile {
    std::u16string path;
    bool read = false;
    bool usable = false;  // the reads may come from document
    ini_text::Document document;
  };
  void ReadHeldFile(HeldFile& held);

  std::optional<HeldFile> held_;
};

}  // namespace aurivo
