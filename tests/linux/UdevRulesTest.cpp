/*
 * Runs the command-line tool in-process and compares the udev rules it prints for a device list
 * with the expected text. List entries are signed first by the tool's own devlist-sign command,
 * written to a temporary file, then read back through udev-rules. Exit statuses are checked along
 * with the output. The last test ties the rules file in the data directory to the list beside it,
 * so a change to one needs the other regenerated.
 */
#include "Tool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/WideText.h"
#include "platform/api/Backends.h"
#include "support/TempDir.h"

namespace aurivo::tool {
namespace {

struct Outcome {
  int status;
  std::string out;
};

class UdevRules : public ::testing::Test {
 protected:
  // Gives the tool string streams in place of the console. Its error text is dropped, so a failing
  // test shows only status and output.
  Outcome Run(std::vector<std::u16string> arguments) {
    std::ostringstream out;
    std::ostringstream err;
    Services services{*profiles_, *folders_, *cipher_, *pictures_};
    const int status = RunTool(arguments, out, err, services);
    return {status, out.str()};
  }

  // key=pattern,signature as devlist-sign prints it.
  std::string Entry(const std::string& key, const std::u16string& pattern) {
    // The printed line brings its own line end, which is why entries can be joined without a
    // separator.
    const Outcome signedEntry = Run({u"devlist-sign", pattern});
    EXPECT_EQ(signedEntry.status, kExitOk);
    return key + "=" + signedEntry.out;
  }

  test::TempDir dir_;
  std::unique_ptr<ProfileStore> profiles_ = MakeProfileStore();
  std::unique_ptr<Folders> folders_ = MakeFolders();
  std::unique_ptr<DesCipher> cipher_ = MakeDesCipher();
  std::unique_ptr<Pictures> pictures_ = MakePictures();
};

// Heads the output even when no rule follows, as the exit status test expects.
constexpr char kComment[] =
    "# Aurivo: the user at the seat may open the HID control interface of every supported audio device.\n";

// Takes IDs in lower case, as sysfs shows them, with ? for each X of a list pattern: PID_00CX
// becomes 00c?.
std::string Rule(const char* vendor, const char* product) {
  return std::string("ACTION!=\"remove\", SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"") + vendor +
         "\", ATTRS{idProduct}==\"" + product + "\", TAG+=\"uaccess\"\n";
}

TEST_F(UdevRules, OneRulePerDistinctDeviceInListOrderWithGlobs) {
  const std::string list =
      "[USB_VID_PID]\n" + Entry("A", u"USB\\VID_FEDC&PID_0001&REV_0100&MI_00") +
      Entry("B", u"USB\\VID_0A1B&PID_00CX&REV_XXXX&MI_00") +
      // Same device as A with another interface: no second rule.
      Entry("C", u"USB\\VID_FEDC&PID_0001&REV_0200&MI_02") +
      // Lower-case markers and digits, as the case-blind match accepts.
      Entry("D", u"usb\\vid_0a1b&pid_abxx&rev_0100&mi_00") +
      // Names no USB device.
      Entry("E", u"HDAUDIO\\FUNC_01&VEN_10EC&DEV_0887") + Entry("F", u"USB\\VID_0A1B&PID_00G1&REV_0100&MI_00") +
      // Signed with another key's text: dropped by the list itself.
      "G=USB\\VID_1234&PID_5678&REV_0100&MI_00,ELL4XYdY05oLbvN6PwCFS8MWwv7d2ES7RPcT/nX7FLZ0ADD6BlkbEg==\n";
  const Outcome outcome = Run({u"udev-rules", dir_.Write("AudioConfig.cfg", list)});
  EXPECT_EQ(outcome.status, kExitOk);
  // The list's order is that of its patterns: HDAUDIO\..., USB\VID_0A1B&PID_00CX..., USB\VID_0A1B&PID_00G1...,
  // USB\VID_FEDC..., usb\....
  EXPECT_EQ(outcome.out, kComment + Rule("0a1b", "00c?") + Rule("fedc", "0001") + Rule("0a1b", "ab??"));
}

TEST_F(UdevRules, ExitStatusAndSectionAsDevlist) {
  const std::u16string file =
      dir_.Write("AudioConfig.cfg", "[Other]\n" + Entry("A", u"USB\\VID_0A1B&PID_00C2&REV_0100&MI_00"));
  // Without a section argument the entries under [Other] are not used, so the result is an error
  // status and the heading alone.
  EXPECT_EQ(Run({u"udev-rules", file}).status, kExitError);
  EXPECT_EQ(Run({u"udev-rules", file}).out, kComment);
  const Outcome other = Run({u"udev-rules", file, u"Other"});
  EXPECT_EQ(other.status, kExitOk);
  EXPECT_EQ(other.out, kComment + Rule("0a1b", "00c2"));
  EXPECT_EQ(Run({u"udev-rules", dir_.File("missing.cfg")}).status, kExitError);
  EXPECT_EQ(Run({u"udev-rules"}).status, kExitUsage);
  EXPECT_EQ(Run({u"udev-rules", file, u"Other", u"more"}).status, kExitUsage);
}

TEST_F(UdevRules, TheShippedRulesFileIsTheToolsOutputForTheShippedList) {
  // Binary mode keeps line ends as stored, making the comparison below byte for byte.
  std::ifstream shipped(AURIVO_DATA_DIR "/linux/70-aurivo.rules", std::ios::binary);
  ASSERT_TRUE(shipped);
  std::ostringstream bytes;
  bytes << shipped.rdbuf();
  const Outcome outcome = Run({u"udev-rules", FromUtf8(AURIVO_DATA_DIR "/AudioConfig.cfg")});
  EXPECT_EQ(outcome.status, kExitOk);
  EXPECT_EQ(bytes.str(), outcome.out);
  // 00c? also matches 00c2, yet both rules stay: duplicates are judged by the ID pattern's text,
  // not by what it covers.
  EXPECT_EQ(outcome.out, kComment + Rule("0a1b", "00c2") + Rule("0a1b", "00c?"));
}

}  // namespace
}  // namespace aurivo::tool
