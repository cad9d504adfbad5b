/*
 * Serves keyed reads and writes of INI files by decoding the whole file into lines and, for a
 * write, encoding it back whole. Reads go through ReadDocument, which keeps the last file's bytes
 * and decoded lines in cache_ and, between HoldFile and ReleaseFile, can answer without touching
 * the disk. Writes bypass that cache: they read the file afresh, set the entries and swap in a new
 * file. They also clear the hold's read flag, so the next read goes back to disk.
 */
#include "platform/posix/IniProfileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/FilePath.h"
#include "base/IniText.h"

namespace aurivo {

namespace {

enum class ReadOutcome { kRead, kMissing, kFailed };

// Tells a missing file from one that exists but cannot be used, such as a folder: WriteStrings
// creates the first and refuses the second.
ReadOutcome ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  // Tested before error, because status can set an error code for a missing file too.
  if (status.type() == std::filesystem::file_type::not_found) return ReadOutcome::kMissing;
  if (error || !std::filesystem::is_regular_file(status)) return ReadOutcome::kFailed;
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) return ReadOutcome::kFailed;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return file.bad() ? ReadOutcome::kFailed : ReadOutcome::kRead;
}

bool HasLineBreak(const std::u16string& text) { return text.find_first_of(u"\r\n") != std::u16string::npos; }

// Owns a file descriptor.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool Close() {
    // The descriptor is given up before closing, so the destructor cannot close the same number
    // again.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    // write may take fewer bytes than asked: if 6 of 10 go out, the next call starts at offset 6
    // with 4 left.
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes bytes to a temporary file beside target, flushes it to disk and
// renames it over target, so readers see either the old or the new file.
bool ReplaceFileAtomically(const std::filesystem::path& target, const std::string& bytes, mode_t mode) {
  // The same folder means the same file system, which rename needs. mkstemp fills in the six X
  // characters in place.
  std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  FileDescriptor fd(::mkstemp(temporary.data()));
  if (fd.get() < 0) return false;
  // mkstemp creates the file for its owner alone, hence fchmod. The chain stops at the first
  // failure, so target is replaced only after the data is flushed and closed.
  const bool ok = ::fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0 && fd.Close() &&
                  ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace

// The result points into cache_ and holds only until a later read replaces it. Null stands for a
// missing and for an unreadable file alike.
const ini_text::Document* IniProfileStore::ReadDocument(const std::filesystem::path& path) {
  HeldFile* held = held_ && held_->path == path ? &*held_ : nullptr;
  // Reading another file during the hold replaces cache_, so a held file that is present is then
  // read again.
  if (held != nullptr && held->read && (!held->present || (cache_ && cache_->path == path))) {
    return held->present ? &cache_->document : nullptr;
  }
  std::string bytes;
  const bool present = ReadWholeFile(path, bytes) == ReadOutcome::kRead;
  if (held != nullptr) {
    held->read = true;
    held->present = present;
  }
  if (!present) return nullptr;
  // The same bytes as last time: the decoded lines still hold.
  if (!cache_ || cache_->path != path || cache_->bytes != bytes) {
    ini_text::Document document = ini_text::Decode(bytes);
    cache_ = CachedFile{path, std::move(bytes), std::move(document)};
  }
  return &cache_->document;
}

void IniProfileStore::HoldFile(const std::u16string& file) { held_ = HeldFile{ToFsPath(file)}; }

void IniProfileStore::ReleaseFile() { held_.reset(); }

std::u16string IniProfileStore::ReadString(const std::u16string& file, const std::u16string& section,
                                           const std::u16string& key, const std::u16string& defaultText,
                                           std::size_t capacity) {
  if (capacity == 0) return {};
  std::u16string value = defaultText;
  if (const ini_text::Document* document = ReadDocument(ToFsPath(file))) {
    if (auto found = ini_text::Find(*document, section, key)) value = std::move(*found);
  }
  // One unit of capacity is kept back, as for a terminating null: capacity 5 cuts "abcdef" to
  // "abcd".
  if (value.size() > capacity - 1) value.resize(capacity - 1);
  return value;
}

bool IniProfileStore::WriteString(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                                  const std::u16string& value) {
  const ProfileEntry entry{section, key, value};
  return WriteStrings(file, std::span<const ProfileEntry>(&entry, 1));
}

bool IniProfileStore::WriteStrings(const std::u16string& file, std::span<const ProfileEntry> entries) {
  // The reads after a write see it.
  if (held_) held_->read = false;
  // Checked before the file is touched, so one bad entry refuses the whole batch and changes
  // nothing.
  for (const ProfileEntry& entry : entries) {
    if (HasLineBreak(entry.section) || HasLineBreak(entry.key) || HasLineBreak(entry.value)) return false;
  }

  std::filesystem::path path = ToFsPath(file);
  // Write through a symbolic link to the file it names.
  std::error_code error;
  if (std::filesystem::is_symlink(path, error)) {
    const auto resolved = std::filesystem::weakly_canonical(path, error);
    if (error) return false;
    path = resolved;
  }

  std::string bytes;
  mode_t mode = 0644;
  switch (ReadWholeFile(path, bytes)) {
    case ReadOutcome::kFailed:
      // Never replace a file that exists but cannot be read.
      return false;
    case ReadOutcome::kRead: {
      struct stat info {};
      if (::stat(path.c_str(), &info) != 0) return false;
      // The rename puts a new file in place of the old one, so the old permission bits are carried
      // over.
      mode = info.st_mode & 07777;
      if ((mode & 0222) == 0) return false;  // read-only
      break;
    }
    case ReadOutcome::kMissing: {
      // umask can only be read by setting it, so the old mask is put back at once. A mask of 022
      // gives 0644 below.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
      break;
    }
  }
  // For a missing file bytes is still empty, and the entries start a new document.
  ini_text::Document document = ini_text::Decode(bytes);
  for (const ProfileEntry& entry : entries) ini_text::Set(document, entry.section, entry.key, entry.value);
  return ReplaceFileAtomically(path, ini_text::Encode(document), mode);
}

}  // namespace aurivo
