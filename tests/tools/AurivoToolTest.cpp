/*
 * Runs the command line tool inside the test process: each test hands RunTool its arguments as
 * wide strings and checks the exit status, the standard output and the error text, which string
 * streams capture. Input files are written to a temporary folder that goes away with the fixture.
 * Several tests chain commands, feeding what one run printed or wrote into the next, so the order
 * of the runs matters there.
 */
#include "Tool.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <sstream>

#include "base/WideText.h"
#include "device/DeviceIdMgr.h"
#include "platform/api/Backends.h"
#include "support/TempDir.h"

namespace aurivo::tool {
namespace {

using test::TempDir;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class AurivoTool : public ::testing::Test {
 protected:
  // The streams are new for every run, while the backends live as long as the fixture, so
  // profile-get asks the same store that profile-set wrote through.
  Outcome Run(std::vector<std::u16string> arguments) {
    std::ostringstream out;
    std::ostringstream err;
    Services services{*profiles_, *folders_, *cipher_, *pictures_};
    const int status = RunTool(arguments, out, err, services);
    return {status, out.str(), err.str()};
  }

  TempDir dir_;
  std::unique_ptr<ProfileStore> profiles_ = MakeProfileStore();
  std::unique_ptr<Folders> folders_ = MakeFolders();
  std::unique_ptr<DesCipher> cipher_ = MakeDesCipher();
  std::unique_ptr<Pictures> pictures_ = MakePictures();
};

TEST_F(AurivoTool, IniDumpPrintsSectionsAndEscapedEntries) {
  // Blanks around '=' belong to the key and the value here, so "Key = ..." dumps as "Key " and a
  // value with a leading blank. The pre=1 line stands before any section and is not printed. A tab
  // dumps as \x09, and a lone \r does not end a line but stays in the value as \x0D.
  const std::u16string file = dir_.Write("f.ini",
                                         "\xEF\xBB\xBF"
                                         "pre=1\r\n[Main]\r\nKey = \"quoted\" \\ back\r\n\tTab=caf\xC3\xA9\r\n"
                                         "[Empty]\r\n[Odd \"name\"]\r\nk=a\rb\r\n");
  const Outcome outcome = Run({u"ini-dump", file});
  EXPECT_EQ(outcome.status, kExitOk);
  EXPECT_EQ(outcome.out,
            "result 0\n"
            "encoding 1\n"
            "section \"Main\"\n"
            "  \"Key \" = \" \\\"quoted\\\" \\\\ back\"\n"
            "  \"\\x09Tab\" = \"caf\xC3\xA9\"\n"
            "section \"Empty\"\n"
            "section \"Odd \\\"name\\\"\"\n"
            "  \"k\" = \"a\\x0Db\"\n");
}

TEST_F(AurivoTool, IniDumpOfAFileThatDoesNotLoad) {
  Outcome outcome = Run({u"ini-dump", dir_.File("missing.ini")});
  EXPECT_EQ(outcome.status, kExitError);
  EXPECT_EQ(outcome.out, "result 1\n");
  EXPECT_NE(outcome.err.find("cannot be opened"), std::string::npos);

  // The value is one character of four UTF-8 bytes, beyond what a single UTF-16 unit holds. The
  // load fails with its own result number, and the result line is still printed.
  outcome = Run({u"ini-dump", dir_.Write("bad.ini", "\xEF\xBB\xBF[A]\nk=\xF0\x9F\x98\x80\n")});
  EXPECT_EQ(outcome.status, kExitError);
  EXPECT_EQ(outcome.out, "result 5\n");
}

TEST_F(AurivoTool, SignedPatternsLoadBack) {
  const Outcome signedEntry = Run({u"devlist-sign", u"USB\\VID_0A1B&PID_00CX&REV_XXXX&MI_00"});
  ASSERT_EQ(signedEntry.status, kExitOk) << signedEntry.err;
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // output begins with the pattern and its comma.
  ASSERT_EQ(signedEntry.out.rfind("USB\\VID_0A1B&PID_00CX&REV_XXXX&MI_00,", 0), 0u);
  ASSERT_EQ(signedEntry.out.back(), '\n');

  // The signed output already ends in a newline, so it completes the Family line and Broken starts
  // on its own. Broken carries text that was not made by devlist-sign: it is left out of the list,
  // yet the result stays 0.
  const std::u16string file =
      dir_.Write("AudioConfig.cfg", "[USB_VID_PID]\nFamily=" + signedEntry.out + "Broken=USB\\VID_FFFF,QUJD\n");
  Outcome outcome = Run({u"devlist", file});
  EXPECT_EQ(outcome.status, kExitOk);
  EXPECT_EQ(outcome.out, "result 0\nentry \"USB\\\\VID_0A1B&PID_00CX&REV_XXXX&MI_00\"\n");

  outcome = Run({u"devlist", file, u"Other"});
  EXPECT_EQ(outcome.status, kExitError);
  EXPECT_EQ(outcome.out, "result 2\n");
}

TEST_F(AurivoTool, DevlistSignRefusesPatternsThatCouldNeverLoad) {
  // A comma separates pattern and signature in an entry, so a pattern holding one could not be
  // split again. The other cases are a leading blank, a letter outside ASCII and a length of 2000.
  for (const std::u16string& pattern : {std::u16string(u"has,comma"), std::u16string(u" blank"),
                                        std::u16string(u"caf\u00E9"), std::u16string(2000, u'X')}) {
    EXPECT_EQ(Run({u"devlist-sign", pattern}).status, kExitError) << ToUtf8(pattern).substr(0, 20);
  }
}

TEST_F(AurivoTool, ProfileGetAndSet) {
  // Section and key are later asked for in lower case, and the blanks around the value are
  // dropped: "= 1 " reads as "1".
  const std::u16string file = dir_.Write("p.ini", "[Skin]\r\nRegionCut = 1 \r\n");
  EXPECT_EQ(Run({u"profile-get", file, u"skin", u"regioncut"}).out, "1\n");
  EXPECT_EQ(Run({u"profile-set", file, u"Skin", u"DefaultSkin", u"Caf\u00E9"}).status, kExitOk);
  EXPECT_EQ(Run({u"profile-get", file, u"Skin", u"DefaultSkin"}).out, "Caf\xC3\xA9\n");
  EXPECT_EQ(Run({u"profile-get", file, u"Skin", u"Missing"}).out, "\n");

  // All 300 characters are accepted, but reading returns only the first 255.
  const std::u16string longValue(300, u'v');
  EXPECT_EQ(Run({u"profile-set", file, u"Skin", u"Long", longValue}).status, kExitOk);
  EXPECT_EQ(Run({u"profile-get", file, u"Skin", u"Long"}).out, std::string(255, 'v') + "\n");
}

// A section or key the INI rules could never read back is refused before
// anything is written.
TEST_F(AurivoTool, ProfileSetRefusesNamesThatCouldNeverBeReadBack) {
  const std::u16string file = dir_.Write("p.ini", "[S]\r\nk=1\r\n");
  struct Case {
    std::u16string section;
    std::u16string key;
    const char* problem;
  };
  // The key " [k" shows that a leading blank does not hide the bracket, and the key of two blanks
  // counts as empty.
  const Case cases[] = {
      {u"S", u"a=b", "a key name cannot hold '='"},
      {u"S]x", u"k", "a section name cannot hold ']'"},
      {u"S", u";k", "a key name cannot begin with ';' or '['"},
      {u"S", u" [k", "a key name cannot begin with ';' or '['"},
      {u"S", u"  ", "the key name is empty"},
      {u"S", u"k\nj", "a section or key name cannot hold a line break"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    const Outcome outcome = Run({u"profile-set", file, c.section, c.key, u"v"});
    EXPECT_EQ(outcome.status, kExitError);
    EXPECT_EQ(outcome.err, std::string("aurivo-tool: ") + c.problem + ": the value could never be read back\n");
    // The bytes are compared after every refusal, so a case that wrote anything would show up here
    // under its own trace.
    EXPECT_EQ(test::ReadBytes(file), "[S]\r\nk=1\r\n");
  }
  // Blanks around the names are the reader's to drop: fine.
  EXPECT_EQ(Run({u"profile-set", file, u" S ", u" k2 ", u"v"}).status, kExitOk);
  EXPECT_EQ(Run({u"profile-get", file, u"S", u"k2"}).out, "v\n");
}

#ifndef _WIN32
TEST_F(AurivoTool, IniDumpRefusesAFifoWithoutWaitingForIt) {
  // Opening a FIFO for reading normally blocks until a writer opens it. No writer ever comes here,
  // so a plain open would hang the test.
  ASSERT_EQ(::mkfifo((dir_.path() / "fifo.ini").c_str(), 0600), 0);
  const Outcome outcome = Run({u"ini-dump", dir_.File("fifo.ini")});
  EXPECT_EQ(outcome.status, kExitError);
  EXPECT_EQ(outcome.out, "result 7\n");
  EXPECT_NE(outcome.err.find(": not a regular file (a folder, a FIFO or a device)\n"), std::string::npos)
      << outcome.err;
}
#endif

TEST_F(AurivoTool, BadUsageIsStatusTwo) {
  // No command, an unknown command, and known commands with too few or too many arguments. The
  // files named do not matter: the count alone makes these usage errors.
  const std::vector<std::vector<std::u16string>> misuses = {
      {},
      {u"frobnicate"},
      {u"ini-dump"},
      {u"ini-dump", u"a", u"b"},
      {u"devlist"},
      {u"devlist-sign"},
      {u"profile-get", u"f", u"s"},
      {u"profile-set", u"f", u"s", u"k"},
  };
  for (const auto& arguments : misuses) {
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.status, kExitUsage);
    EXPECT_NE(outcome.err.find("usage: aurivo-tool"), std::string::npos);
    EXPECT_TRUE(outcome.out.empty());
  }
}

}  // namespace
}  // namespace aurivo::tool
