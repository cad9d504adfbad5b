// One table of profile-function cases. It runs against the store of the
// system the tests were built for: our own INI store natively, and the real
// Windows functions in the Windows build (under Wine). Both must agree on
// every read and on what each write leaves readable.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/WideText.h"
#include "platform/api/Backends.h"
#include "platform/api/ProfileStore.h"
#include "support/TempDir.h"

namespace aurivo {
namespace {

struct Op {
  enum class Kind { kRead, kWrite } kind;
  std::u16string section;
  std::u16string key;
  std::u16string text;  // expected value of a read, value of a write
  std::size_t capacity = 256;
  bool writeSucceeds = true;
};

Op Read(std::u16string section, std::u16string key, std::u16string expected, std::size_t capacity = 256) {
  return {Op::Kind::kRead, std::move(section), std::move(key), std::move(expected), capacity};
}
Op Write(std::u16string section, std::u16string key, std::u16string value) {
  return {Op::Kind::kWrite, std::move(section), std::move(key), std::move(value)};
}

struct TableCase {
  const char* name;
  std::optional<std::string> initial;  // nothing: the file does not exist
  std::vector<Op> ops;
  const char* fileName = "profile.ini";
};

std::string Utf16Le(std::u16string_view text) {
  std::string out = "\xFF\xFE";
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

const char kMixed[] =
    "pre=1\r\n"
    "[ Main ]\r\n"
    "k1 = v1 \r\n"
    "\tk2\t=\t'v2'\r\n"
    "noeq\r\n"
    "k3=a=b\r\n"
    "\r\n"
    "[Main]\r\n"
    "k4=x\r\n"
    "[Other] trailing\r\n"
    "k5=\"q\r\n"
    "[Dup]\r\n"
    "d=1\r\n"
    "D=2\r\n"
    "[dup]\r\n"
    "e=4\r\n"
    "[Q]\r\n"
    "q1=\"\"\r\n"
    "q2='a\"\r\n"
    "q3=\"x\"y\"\r\n"
    "q4=\"\r\n"
    "q5='it'\r\n";

const std::u16string kDefault = u"<default>";

std::vector<TableCase> Cases() {
  return {
      {"reads_follow_the_windows_rules",
       kMixed,
       {Read(u"Main", u"k1", u"v1"), Read(u" Main ", u"k1", u"v1"), Read(u"MAIN", u"K1", u"v1"),
        Read(u"Main", u" k1 ", u"v1"), Read(u"Main", u"k2", u"v2"), Read(u"Main", u"noeq", kDefault),
        Read(u"Main", u"k3", u"a=b"), Read(u"Main", u"k4", kDefault), Read(u"Other", u"k5", u"\"q"),
        Read(u"Dup", u"d", u"1"), Read(u"Dup", u"e", kDefault), Read(u"Q", u"q1", u""), Read(u"Q", u"q2", u"'a\""),
        Read(u"Q", u"q3", u"x\"y"), Read(u"Q", u"q4", u"\""), Read(u"Q", u"q5", u"it"),
        Read(u"Missing", u"k1", kDefault), Read(u"Main", u"missing", kDefault)}},
      {"values_are_cut_to_the_buffer",
       kMixed,
       {Read(u"Main", u"k3", u"a=", 3), Read(u"Main", u"k3", u"a=b", 4), Read(u"Main", u"k3", u"", 1),
        Read(u"Main", u"k1", u"v", 2)}},
      {"missing_file_reads_as_default", std::nullopt, {Read(u"Main", u"k1", kDefault)}},
      {"lf_and_cr_line_ends",
       std::string("[A]\nk=1\n[B]\rk=2\rj=3\r"),
       {Read(u"A", u"k", u"1"), Read(u"B", u"k", u"2"), Read(u"B", u"j", u"3")}},
      {"utf8_with_mark",
       std::string("\xEF\xBB\xBF[Caf\xC3\xA9]\r\nname=na\xC3\xAFve\r\n"),
       // Letter case differs in ASCII only: Wine folds ASCII letters alone.
       {Read(u"CAF\u00E9", u"NAME", u"na\u00EFve")}},
      {"utf16le_with_mark",
       Utf16Le(u"[\u042F\u0437\u044B\u043A]\r\nname=\u0420\u0443\u0441\u0441\u043A\u0438\u0439\r\n"),
       {Read(u"\u042F\u0437\u044B\u043A", u"name", u"\u0420\u0443\u0441\u0441\u043A\u0438\u0439")}},
      {"write_creates_the_file",
       std::nullopt,
       {Write(u"Skin", u"DefaultSkin", u"Graphite"), Write(u"Language", u"DefaultLanguage", u"English"),
        Read(u"Skin", u"DefaultSkin", u"Graphite"), Read(u"Language", u"DefaultLanguage", u"English")}},
      {"write_changes_one_value_and_keeps_the_rest",
       kMixed,
       {Write(u"Main", u"K1", u"new value"), Write(u"Main", u"added", u"7"), Write(u"Fresh", u"f", u"8"),
        Write(u"dup", u"d", u"9"), Read(u"Main", u"k1", u"new value"), Read(u"Main", u"added", u"7"),
        Read(u"Fresh", u"f", u"8"), Read(u"Dup", u"d", u"9"), Read(u"Dup", u"e", kDefault), Read(u"Main", u"k2", u"v2"),
        Read(u"Main", u"k3", u"a=b"), Read(u"Other", u"k5", u"\"q"), Read(u"Q", u"q3", u"x\"y"),
        Read(u"Main", u"k4", kDefault)}},
      {"written_values_read_back_by_the_same_rules",
       std::string("[S]\r\n"),
       {Write(u"S", u"blanks", u"  x  "), Write(u"S", u"quoted", u"\"q\""), Write(u"S", u"empty", u""),
        Write(u"S", u"path", u"C:\\Users\\me\\My Profile.ini"), Read(u"S", u"blanks", u"x"),
        Read(u"S", u"quoted", u"q"), Read(u"S", u"empty", u""), Read(u"S", u"path", u"C:\\Users\\me\\My Profile.ini")}},
      {"write_keeps_utf16",
       Utf16Le(u"[Language]\r\nEnglish=English\r\n"),
       {Write(u"Language", u"Russian", u"\u0420\u0443\u0441\u0441\u043A\u0438\u0439"),
        Read(u"Language", u"Russian", u"\u0420\u0443\u0441\u0441\u043A\u0438\u0439"),
        Read(u"Language", u"English", u"English")}},
  };
}

class ProfileStoreTable : public ::testing::TestWithParam<TableCase> {};

// Every case runs twice: key by key, and with the file held for the whole
// case (one reading of it may serve every read), which must not change a
// single answer. Each read is also made with an empty default.
TEST_P(ProfileStoreTable, AgreesWithTheWindowsRules) {
  const TableCase& c = GetParam();
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "key by key");
    test::TempDir dir;
    const std::u16string file = c.initial ? dir.Write(c.fileName, *c.initial) : dir.File(c.fileName);
    auto store = MakeProfileStore();
    std::optional<HeldProfileFile> hold;
    if (held) hold.emplace(*store, file);
    for (std::size_t i = 0; i < c.ops.size(); ++i) {
      const Op& op = c.ops[i];
      if (op.kind == Op::Kind::kWrite) {
        EXPECT_EQ(store->WriteString(file, op.section, op.key, op.text), op.writeSucceeds) << "op " << i;
        continue;
      }
      EXPECT_EQ(ToUtf8(store->ReadString(file, op.section, op.key, kDefault, op.capacity)), ToUtf8(op.text))
          << "op " << i << " [" << ToUtf8(op.section) << "] " << ToUtf8(op.key);
      const std::u16string withoutDefault = op.text == kDefault ? u"" : op.text;
      EXPECT_EQ(ToUtf8(store->ReadString(file, op.section, op.key, u"", op.capacity)), ToUtf8(withoutDefault))
          << "op " << i << " [" << ToUtf8(op.section) << "] " << ToUtf8(op.key) << " without a default";
    }
  }
}

// A held file is read once: a change made behind the store's back shows
// only after the hold ends. (A load holds the file so that it costs one
// reading, not one per key.)
TEST(ProfileStore, AHeldFileIsReadOnce) {
  for (const std::string& initial : {std::string("[S]\r\nk=old\r\n"), Utf16Le(u"[S]\r\nk=old\r\n")}) {
    test::TempDir dir;
    const std::u16string file = dir.Write("profile.ini", initial);
    auto store = MakeProfileStore();
    {
      HeldProfileFile hold(*store, file);
      EXPECT_EQ(store->ReadString(file, u"S", u"k", u"", 256), u"old");
      dir.Write("profile.ini", "[S]\r\nk=new\r\n");
      EXPECT_EQ(store->ReadString(file, u"S", u"k", u"", 256), u"old");
      // A write through the store is seen at once.
      ASSERT_TRUE(store->WriteString(file, u"S", u"j", u"written"));
      EXPECT_EQ(store->ReadString(file, u"S", u"j", u"", 256), u"written");
      EXPECT_EQ(store->ReadString(file, u"S", u"k", u"", 256), u"new");
    }
    dir.Write("profile.ini", "[S]\r\nk=after\r\n");
    EXPECT_EQ(store->ReadString(file, u"S", u"k", u"", 256), u"after");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileStoreTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TableCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(ProfileStore, WriteIntoAMissingFolderFails) {
  test::TempDir dir;
  auto store = MakeProfileStore();
  const std::u16string file = dir.File("no-such-folder") + u"\\profile.ini";
  EXPECT_FALSE(store->WriteString(file, u"S", u"k", u"v"));
  EXPECT_EQ(store->ReadString(file, u"S", u"k", kDefault, 256), kDefault);
}

// Several values as one change: each reads back by the same rules, every
// other entry stays, the file is created when missing, and no copy is left
// beside it.
TEST(ProfileStore, WriteStringsWritesEveryEntryAsOneChange) {
  for (const bool exists : {true, false}) {
    SCOPED_TRACE(exists);
    test::TempDir dir;
    const std::u16string file = exists ? dir.Write("profile.ini", kMixed) : dir.File("profile.ini");
    auto store = MakeProfileStore();
    const ProfileEntry entries[] = {{u"Main", u"K1", u"new value"},
                                    {u"Fresh", u"f", u"8"},
                                    {u"Main", u"added", u"7"},
                                    {u"dup", u"d", u"9"},
                                    {u"Fresh", u"f", u"last wins"}};
    ASSERT_TRUE(store->WriteStrings(file, entries));
    EXPECT_EQ(store->ReadString(file, u"Main", u"k1", kDefault, 256), u"new value");
    EXPECT_EQ(store->ReadString(file, u"Fresh", u"f", kDefault, 256), u"last wins");
    EXPECT_EQ(store->ReadString(file, u"Main", u"added", kDefault, 256), u"7");
    EXPECT_EQ(store->ReadString(file, u"Dup", u"d", kDefault, 256), u"9");
    EXPECT_EQ(store->ReadString(file, u"Main", u"k3", kDefault, 256), exists ? u"a=b" : kDefault);
    EXPECT_EQ(store->ReadString(file, u"Q", u"q3", kDefault, 256), exists ? u"x\"y" : kDefault);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

// A read-only file is refused whole and left byte for byte.
TEST(ProfileStore, AReadOnlyFileIsLeftAsItWas) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const std::u16string file = dir.Write("profile.ini", kMixed);
  fs::permissions(dir.path() / "profile.ini", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  auto store = MakeProfileStore();
  const ProfileEntry entries[] = {{u"Main", u"k1", u"changed"}, {u"New", u"n", u"1"}};
  EXPECT_FALSE(store->WriteStrings(file, entries));
  EXPECT_FALSE(store->WriteString(file, u"Main", u"k1", u"changed"));
  EXPECT_EQ(test::ReadBytes(file), kMixed);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
  fs::permissions(dir.path() / "profile.ini", fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
}  // namespace aurivo
