// The Windows profile functions themselves.
#pragma once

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
};

}  // namespace aurivo
