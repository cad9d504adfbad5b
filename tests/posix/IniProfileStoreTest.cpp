// What our own profile store promises beyond the shared table: a write
// touches one line and keeps every other byte, the encoding and the line
// ends; it never half-writes or clobbers a file it cannot read.
#include "platform/posix/IniProfileStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/IniText.h"
#include "support/TempDir.h"

namespace aurivo {
namespace {

using test::ReadBytes;
using test::TempDir;

// The file's text is held as raw bytes, so encoding marks and line ends are part of what is
// compared; section, key and value are UTF-16, as the store takes them.
struct WriteCase {
  const char* name;
  std::string before;
  std::u16string section, key, value;
  std::string after;
};

class IniStoreWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniStoreWrite, ChangesExactlyOneLine) {
  const WriteCase& c = GetParam();
  TempDir dir;
  const std::u16string file = dir.Write("p.ini", c.before);
  IniProfileStore store;
  ASSERT_TRUE(store.WriteString(file, c.section, c.key, c.value));
  EXPECT_EQ(ReadBytes(file), c.after);
}

// Names match without regard to case, so "a" and "K" find [A] and k. A replaced value keeps the
// blanks before it but loses those after it. A new key goes after the section's last entry, ahead
// of the blank line, and a last line without an end gets one first. New lines use the file's own
// ending, or CRLF when it is empty. The UTF-16 strings need explicit lengths because they contain
// zero bytes: 2 for the mark plus 5 characters of 2 bytes is 12, and "k=v" with its line end adds
// 10 more.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniStoreWrite,
    ::testing::Values(
        WriteCase{"replace_keeps_layout", "; note\r\n[A]\r\n  k = old  \r\nz=1\r\n\r\n[B]\r\nk=2\r\n", u"a", u"K",
                  u"new", "; note\r\n[A]\r\n  k = new\r\nz=1\r\n\r\n[B]\r\nk=2\r\n"},
        WriteCase{"add_key_after_last_entry", "[A]\nx=1\n\n[B]\ny=2\n", u"A", u"k", u"v",
                  "[A]\nx=1\nk=v\n\n[B]\ny=2\n"},
        WriteCase{"add_section_at_end", "[A]\r\nx=1", u"B", u"k", u"v", "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
        WriteCase{"add_key_to_last_section_without_line_end", "[A]\nx=1", u"A", u"k", u"v", "[A]\nx=1\nk=v\n"},
        WriteCase{"empty_file", "", u"A", u"k", u"v", "[A]\r\nk=v\r\n"},
        WriteCase{"utf8_mark_kept", "\xEF\xBB\xBF[A]\nx=1\n", u"A", u"x", u"\u00E9", "\xEF\xBB\xBF[A]\nx=\xC3\xA9\n"},
        WriteCase{"undecodable_bytes_kept", "[A]\nold=\xE9t\xE9\nx=1\n", u"A", u"x", u"2", "[A]\nold=\xE9t\xE9\nx=2\n"},
        WriteCase{"utf16_kept", std::string("\xFF\xFE[\0A\0]\0\r\0\n\0", 12), u"A", u"k", u"v",
                  std::string("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0", 22)}),
    [](const ::testing::TestParamInfo<WriteCase>& param) { return std::string(param.param.name); });

// Written as it stands, the first value would end its line early and start a section of its own. A
// lone CR counts as a break too, and section and key are checked like the value.
TEST(IniProfileStore, RefusesLineBreaksThatWouldAddEntries) {
  TempDir dir;
  const std::u16string file = dir.Write("p.ini", "[A]\nx=1\n");
  IniProfileStore store;
  EXPECT_FALSE(store.WriteString(file, u"A", u"x", u"2\n[B]\nevil=1"));
  EXPECT_FALSE(store.WriteString(file, u"A\r", u"x", u"2"));
  EXPECT_FALSE(store.WriteString(file, u"A", u"x\n", u"2"));
  EXPECT_EQ(ReadBytes(file), "[A]\nx=1\n");
}

TEST(IniProfileStore, LeavesNoTemporaryFileAndKeepsPermissions) {
  TempDir dir;
  const std::u16string file = dir.Write("p.ini", "[A]\nx=1\n");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  // A mode unlike the usual one for new files, so that a write which put a fresh file in place
  // without copying the mode would show.
  ASSERT_EQ(::chmod((dir.path() / "p.ini").c_str(), 0640), 0);
  IniProfileStore store;
  ASSERT_TRUE(store.WriteString(file, u"A", u"x", u"2"));
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename(), "p.ini");
    ++count;
  }
  EXPECT_EQ(count, 1u);
  struct stat info {};
  ASSERT_EQ(::stat((dir.path() / "p.ini").c_str(), &info), 0);
  // The mask drops the file type bits that stat reports along with the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Putting a new file at the link's own path would turn the link into a plain file and leave
// real.ini with the old value, so both are checked.
TEST(IniProfileStore, WritesThroughASymbolicLink) {
  TempDir dir;
  const std::u16string target = dir.Write("real.ini", "[A]\nx=1\n");
  std::filesystem::create_symlink(dir.path() / "real.ini", dir.path() / "link.ini");
  IniProfileStore store;
  ASSERT_TRUE(store.WriteString(dir.File("link.ini"), u"A", u"x", u"2"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.ini"));
  EXPECT_EQ(ReadBytes(target), "[A]\nx=2\n");
}

// A folder at the path exists but cannot be read as a file. The store must report failure rather
// than take it for a missing or empty file and create one there.
TEST(IniProfileStore, NeverReplacesAFileItCannotRead) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder.ini");
  IniProfileStore store;
  EXPECT_FALSE(store.WriteString(dir.File("folder.ini"), u"A", u"x", u"2"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder.ini"));
}

TEST(IniText, DecodeThenEncodeGivesBackTheSameBytes) {
  // Covers mixed and absent line ends, each encoding mark, UTF-8 that is invalid or breaks off,
  // and a UTF-16 text of 11 bytes whose last byte is half a character. A write re-encodes the
  // whole file, so any loss here would damage lines it never meant to touch.
  const std::string samples[] = {
      "",
      "[A]\r\nk=v",
      "mixed\rends\n\r\n\n",
      "\xEF\xBB\xBF[\xC3\xA9]\n\xF0\x9F\x98\x80=1\n",
      "\xC0\xAF\xED\xA0\x80\xFF bad utf-8 \xE2\x82",
      std::string("\xFF\xFE[\0A\0]\0\n\0x", 11),
      std::string("\xFE\xFF\0[\0A\0]\0\n", 10),
  };
  for (const std::string& bytes : samples) {
    EXPECT_EQ(ini_text::Encode(ini_text::Decode(bytes)), bytes);
  }
}

}  // namespace
}  // namespace aurivo
