// The profile functions implemented over INI text, for systems without
// them. Reads follow the Windows rules (see ProfileStore). A write changes
// or adds exactly one line and keeps every other byte of the file, keeps
// the file's encoding (UTF-16 with a mark, UTF-8 with or without one) and
// replaces the file atomically, so a crash never leaves half a file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/api/ProfileStore.h"
#include "base/IniText.h"

namespace aurivo {

class IniProfileStore final : public ProfileStore {
 public:
  std::u16string ReadString(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                            const std::u16string& defaultText, std::size_t capacity) override;
  // Also refuses (false) a section, key or value holding a line break,
  // which would otherwise add lines of its own to the file.
  bool WriteString(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                   const std::u16string& value) override;
  // One read, one replace. A file without any write permission bit counts
  // as read-only, as the Windows attribute does, whoever runs the program.
  bool WriteStrings(const std::u16string& file, std::span<const ProfileEntry> entries) override;
  // While a file is held its bytes are read once, not once per key.
  void HoldFile(const std::u16string& file) override;
  void ReleaseFile() override;

 private:
  // The last file read and its decoded lines: a skin or language loads by
  // reading one file a hundred times or more, one key at a time, and only
  // bytes that differ from the last read are decoded again.
  struct CachedFile {
    std::filesystem::path path;
    std::string bytes;
    ini_text::Document document;
  };
  const ini_text::Document* ReadDocument(const std::filesystem::path& path);

  // The held file, and whether it was read during the hold (then cache_
  // holds it, or it could not be read: present is false).
  struct HeldFile {
    std::filesystem::path path;
    bool read = false;
    bool present = false;
  };

  std::optional<CachedFile> cache_;
  std::optional<HeldFile> held_;
};

}  // namespace aurivo
