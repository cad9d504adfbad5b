/*
 * Exercises the INI parser from raw bytes to lookups: detecting the encoding, splitting and
 * trimming lines, building sections, and reporting failures. Small helpers encode text as UTF-16
 * or UTF-32 bytes, and a table of cases feeds them through a file on disk into the manager, whose
 * sections are then rendered to one string for comparison. Separate tests cover lookups, the
 * stored lines, what a failed load leaves behind, and the trimming and UTF-8 decoding functions on
 * their own. A manager can be loaded repeatedly, so the order of loads matters in the failure
 * test.
 */
#include "settings/IniMgr.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <string>
#include <vector>

#include "base/FilePath.h"
#include "base/WideText.h"
#include "support/TempDir.h"

namespace aurivo {
namespace {

using test::TempDir;

// The manager's sections as one line: [name]{key=value|key=value}...
std::string Render(const CIniMgr& ini) {
  std::string out;
  for (const auto& define : ini.defines()) {
    out += "[" + ToUtf8(define->name) + "]{";
    for (std::size_t i = 0; i < define->section.values.size(); ++i) {
      if (i > 0) out += "|";
      out += ToUtf8(define->section.values[i].name) + "=" + ToUtf8(define->section.values[i].value);
    }
    out += "}";
  }
  return out;
}

// Writes the low byte of each unit first, after the mark FF FE. Units are copied one by one, so
// the text may contain NUL characters.
std::string Utf16Le(std::u16string_view text, bool mark = true) {
  std::string out = mark ? "\xFF\xFE" : "";
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

std::string Utf16Be(std::u16string_view text) {
  std::string out = "\xFE\xFF";
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  return out;
}

// Widens each UTF-16 unit to four bytes with the upper two zero, so surrogate pairs would not be
// combined and the text must stay within the BMP. The marks are built with an explicit length of 4
// because they contain zero bytes, which would otherwise end the string early.
std::string Utf32(std::u16string_view text, bool bigEndian) {
  std::string out = bigEndian ? std::string("\x00\x00\xFE\xFF", 4) : std::string("\xFF\xFE\x00\x00", 4);
  for (char16_t c : text) {
    const char bytes[4] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8), 0, 0};
    if (bigEndian) {
      out.append({bytes[3], bytes[2], bytes[1], bytes[0]});
    } else {
      out.append(bytes, 4);
    }
  }
  return out;
}

// One row of the table: the file's bytes, the load result, the detected encoding and the sections
// in Render's form. The name becomes part of the test name, so it must be unique and use only
// characters GoogleTest accepts.
struct LoadCase {
  const char* name;
  std::string bytes;
  std::uint32_t result;
  IniEncoding encoding;
  std::string sections;
};

class IniLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(IniLoad, ParsesAsDescribed) {
  const LoadCase& c = GetParam();
  TempDir dir;
  CIniMgr ini;
  EXPECT_EQ(ini.LoadFile(dir.Write("f.ini", c.bytes)), c.result);
  // The encoding is compared only for successful loads; in the failing rows that column is not
  // checked.
  if (c.result == kIniLoaded) {
    EXPECT_EQ(ini.encoding(), c.encoding);
  }
  // Runs for failed loads too, where the empty expectation shows that no partly parsed sections
  // remain.
  EXPECT_EQ(Render(ini), c.sections);
}

const std::u16string kEAcute = u"\u00E9";

// A UTF-16LE file whose first character is NUL begins FF FE 00 00, the same bytes as the UTF-32LE
// mark, so it is read as UTF-32. Its next four bytes, 5B 00 41 00, then form 0x0041005B, which is
// above FFFF, and the load fails. Without a mark, bytes are taken singly: C3 A9 becomes two
// characters, which Render writes as C3 83 C2 A9.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniLoad,
    ::testing::Values(
        LoadCase{"one_byte", "[", kIniLoaded, kIniSingleByte, ""},
        LoadCase{"empty", "", kIniLoaded, kIniSingleByte, ""},
        LoadCase{"crlf_and_lf_agree", "[A]\r\nk=v\r\n[B]\nk=w\n", kIniLoaded, kIniSingleByte, "[A]{k=v}[B]{k=w}"},
        LoadCase{"cr_alone_is_one_line", "[A]\rk=v\r", kIniLoaded, kIniSingleByte, ""},
        LoadCase{"header_with_comment_is_not_a_header", "[A]\n[Main] ; note\nk=v\n", kIniLoaded, kIniSingleByte,
                 "[A]{k=v}"},
        LoadCase{"blanks_inside_brackets_kept", "[ Main ]\nk=v\n", kIniLoaded, kIniSingleByte, "[ Main ]{k=v}"},
        LoadCase{"blanks_around_equals_kept", "[A]\nKey = Value\n", kIniLoaded, kIniSingleByte, "[A]{Key = Value}"},
        LoadCase{"equals_rules", "[A]\n=x\nKey=\nKey2=a=b\nnoequals\n", kIniLoaded, kIniSingleByte,
                 "[A]{Key=|Key2=a=b}"},
        LoadCase{"comments_and_preamble", "pre=1\n;c=2\n[A]\n  ;x=3\n#h=4\n", kIniLoaded, kIniSingleByte, "[A]{#h=4}"},
        LoadCase{"tabs_are_not_trimmed", "[A]\n\tk=v\t\n", kIniLoaded, kIniSingleByte, "[A]{\tk=v\t}"},
        LoadCase{"empty_name_header", "[]\nk=v\n", kIniLoaded, kIniSingleByte, "[]{k=v}"},
        LoadCase{"duplicates_all_kept", "[A]\nk=1\nk=2\n[A]\nk=3\n", kIniLoaded, kIniSingleByte,
                 "[A]{k=1|k=2}[A]{k=3}"},
        LoadCase{"utf8_two_byte", "\xEF\xBB\xBF[A]\nk=caf\xC3\xA9\n", kIniLoaded, kIniUtf8, "[A]{k=caf\xC3\xA9}"},
        LoadCase{"utf8_four_byte_fails", "\xEF\xBB\xBF[A]\nk=\xF0\x9F\x98\x80\n", kIniCannotDecode, kIniUtf8, ""},
        LoadCase{"utf8_bad_continuation_fails", "\xEF\xBB\xBF[A]\nk=\xC3\x41\n", kIniCannotDecode, kIniUtf8, ""},
        LoadCase{"utf8_cut_short_fails", "\xEF\xBB\xBF[A]\nk=\xE2\x82", kIniCannotDecode, kIniUtf8, ""},
        LoadCase{"utf8_without_mark_is_single_byte", "[A]\nk=\xC3\xA9\n", kIniLoaded, kIniSingleByte,
                 "[A]{k=\xC3\x83\xC2\xA9}"},
        LoadCase{"utf16le", Utf16Le(u"[A]\r\nk=\u00E9\r\n"), kIniLoaded, kIniUtf16Le, "[A]{k=\xC3\xA9}"},
        LoadCase{"utf16le_odd_byte_ignored", Utf16Le(u"[A]\nk=v") + "x", kIniLoaded, kIniUtf16Le, "[A]{k=v}"},
        LoadCase{"utf16be", Utf16Be(u"[A]\nk=\u00E9\n"), kIniLoaded, kIniUtf16Be, "[A]{k=\xC3\xA9}"},
        LoadCase{"utf16le_with_nul_first_reads_as_utf32", Utf16Le(std::u16string(u"\0[A]\nk=v\n", 9)), kIniCannotDecode,
                 kIniUtf32Le, ""},
        LoadCase{"utf32le", Utf32(u"[A]\nk=\u00E9\n", false), kIniLoaded, kIniUtf32Le, "[A]{k=\xC3\xA9}"},
        LoadCase{"utf32be", Utf32(u"[A]\nk=v\n", true), kIniLoaded, kIniUtf32Be, "[A]{k=v}"},
        LoadCase{"utf32_not_multiple_of_4_fails", Utf32(u"[A]\n", false) + "x", kIniCannotDecode, kIniUtf32Le, ""},
        LoadCase{"utf32_unit_above_ffff_fails", std::string("\xFF\xFE\x00\x00\x41\x00\x01\x00", 8), kIniCannotDecode,
                 kIniUtf32Le, ""}),
    [](const ::testing::TestParamInfo<LoadCase>& param) { return std::string(param.param.name); });

TEST(IniMgr, LookupsAreExactAndTakeTheFirstMatch) {
  TempDir dir;
  CIniMgr ini;
  ASSERT_EQ(ini.LoadFile(dir.Write("f.ini", "[Main]\nKey = Value\nk=1\nk=2\n[Main]\nother=3\n[main]\nz=9\n")),
            kIniLoaded);
  EXPECT_TRUE(ini.HasSection(u"Main"));
  EXPECT_FALSE(ini.HasSection(u"MAIN"));
  EXPECT_EQ(ini.GetKeyValue(u"Main", u"Key"), u"");
  // The line is split at the equals sign without trimming, so the blank before it belongs to the
  // name and the blank after it to the value.
  EXPECT_EQ(ini.GetKeyValue(u"Main", u"Key "), u" Value");
  EXPECT_EQ(ini.GetKeyValue(u"Main", u"k"), u"1");
  EXPECT_EQ(ini.GetKeyValue(u"Main", u"K"), u"");
  // The key sits in the second [Main]; the search stops at the first section of that name and does
  // not go on to later ones.
  EXPECT_EQ(ini.GetKeyValue(u"Main", u"other"), u"");
  EXPECT_EQ(ini.GetKeyValue(u"Main", u""), u"");
  EXPECT_EQ(ini.GetKeyValue(u"main", u"z"), u"9");

  // The stale entry shows that the list is replaced rather than appended to. Duplicate keys are
  // still listed once per line.
  std::vector<std::u16string> names{u"stale"};
  ini.GetKeyNames(u"Main", names);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Key ", u"k", u"k"}));
  ini.GetKeyNames(u"Missing", names);
  EXPECT_TRUE(names.empty());
}

TEST(IniMgr, KeepsRawLinesAndTrimmedLines) {
  TempDir dir;
  CIniMgr ini;
  // Blanks are trimmed before carriage returns, so "[B] \r\n" keeps its
  // blank and is not a header.
  ASSERT_EQ(ini.LoadFile(dir.Write("f.ini", "  \r\n\n\n[A]\r\n;c\r\n   \r\nk=v\r\n[B] \r\nj=w\r\n[C]")), kIniLoaded);
  // Wholly empty lines are dropped, but a line of blanks and a carriage return leaves an empty
  // entry, because it was not empty before trimming. The last line counts even without a line end.
  EXPECT_EQ(ini.lines(), (std::vector<std::u16string>{u"", u"[A]", u";c", u"", u"k=v", u"[B] ", u"j=w", u"[C]"}));
  ASSERT_EQ(ini.defines().size(), 2u);
  // A section's raw lines leave out comments and empty lines but include "[B] ", which has no
  // equals sign and so yields no key. The following j=w therefore still belongs to [A].
  EXPECT_EQ(ini.defines()[0]->rawLines, (std::vector<std::u16string>{u"[A]", u"k=v", u"[B] ", u"j=w"}));
  EXPECT_EQ(Render(ini), "[A]{k=v|j=w}[C]{}");
}

TEST(IniMgr, FailedLoadsKeepOrDropContentAsDocumented) {
  TempDir dir;
  CIniMgr ini;
  ASSERT_EQ(ini.LoadFile(dir.Write("a.ini", "[A]\nk=v\n")), kIniLoaded);

  // A file that cannot be opened leaves the first file's sections.
  EXPECT_EQ(ini.LoadFile(dir.File("missing.ini")), kIniCannotOpen);
  // The path is updated even though the open failed, so filePath() can name a file other than the
  // one the sections came from.
  EXPECT_EQ(ini.filePath(), dir.File("missing.ini"));
  EXPECT_EQ(ini.GetKeyValue(u"A", u"k"), u"v");

  // A file that cannot be decoded empties the manager.
  EXPECT_EQ(ini.LoadFile(dir.Write("bad.ini", "\xEF\xBB\xBF\xFF")), kIniCannotDecode);
  EXPECT_FALSE(ini.HasSection(u"A"));
  EXPECT_TRUE(ini.lines().empty());

  // A successful load replaces everything.
  ASSERT_EQ(ini.LoadFile(dir.Write("a.ini", "[A]\nk=v\n")), kIniLoaded);
  ASSERT_EQ(ini.LoadFile(dir.Write("b.ini", "[B]\nk=w\n")), kIniLoaded);
  EXPECT_FALSE(ini.HasSection(u"A"));
  EXPECT_EQ(ini.GetKeyValue(u"B", u"k"), u"w");
}

TEST(IniMgr, OnlyARegularFileIsLoaded) {
  // A folder, a FIFO (whose open would wait for a writer for ever) or a
  // device is never opened as a file, whatever the system allows.
  TempDir dir;
  std::vector<std::u16string> specials = {FromFsPath(dir.path())};
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((dir.path() / "fifo.ini").c_str(), 0600), 0);
  specials.push_back(dir.File("fifo.ini"));
  // This device supplies zero bytes without end, so reading it to the end would never finish.
  specials.push_back(u"/dev/zero");
#endif
  for (const std::u16string& path : specials) {
    // A new manager for each path, since content left by an earlier load could otherwise hide what
    // this one did.
    CIniMgr ini;
    EXPECT_EQ(ini.LoadFile(path), kIniNotRegularFile) << ToUtf8(path);
    EXPECT_TRUE(ini.defines().empty());
  }
}

TEST(TrimChar, StripsOneCharacterFromBothEnds) {
  struct Case {
    std::u16string in;
    char16_t c;
    std::u16string out;
  };
  for (const Case& c :
       {Case{u"  a b  ", u' ', u"a b"}, Case{u"    ", u' ', u""}, Case{u"", u' ', u""},
        Case{u"\r a \r", u' ', u"\r a \r"}, Case{u"\r\ra\r", u'\r', u"a"}, Case{u"\ta\t", u' ', u"\ta\t"}}) {
    std::u16string text = c.in;
    // TrimChar both changes its argument and returns the result, so the two are checked
    // separately. The "\r a \r" case shows that an outer character of another kind protects the
    // blanks inside it.
    EXPECT_EQ(TrimChar(text, c.c), c.out);
    EXPECT_EQ(text, c.out);
  }
}

TEST(DecodeUtf8Bmp, AcceptsOldLongFormsWithinTheBmp) {
  // Five- and six-byte forms are not rejected as such; only values past U+FFFF are.
  const std::uint8_t fiveByteZeroA[] = {0xF8, 0x80, 0x80, 0x81, 0x81};
  std::u16string out;
  // The lead byte F8 and the first two continuation bytes add nothing; the last two carry 1 and 1,
  // giving 1 * 64 + 1 = 65, the letter A.
  ASSERT_TRUE(DecodeUtf8Bmp(fiveByteZeroA, sizeof fiveByteZeroA, out));
  EXPECT_EQ(out, u"A");
  // Here the payload bits are all ones, giving 0x7FFFFFFF, far above U+FFFF.
  const std::uint8_t sixByteLarge[] = {0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF};
  EXPECT_FALSE(DecodeUtf8Bmp(sixByteLarge, sizeof sixByteLarge, out));
  // A continuation byte with no lead byte fails the whole input, even after a valid character.
  const std::uint8_t stray[] = {0x41, 0x80};
  EXPECT_FALSE(DecodeUtf8Bmp(stray, sizeof stray, out));
}

}  // namespace
}  // namespace aurivo
