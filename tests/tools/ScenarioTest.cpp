// The scenario runner: every script under tests/scenarios must print
// exactly its .expected file, and bad scripts stop with the line named.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Scenario.h"
#include "base/FilePath.h"
#include "base/WideText.h"
#include "platform/api/Backends.h"
#include "support/TempDir.h"

namespace aurivo::tool {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

// Builds new backends for every call, so two runs share nothing but the files on disk.
RunResult RunScript(const std::vector<std::u16string>& arguments) {
  auto profiles = MakeProfileStore();
  auto folders = MakeFolders();
  auto cipher = MakeDesCipher();
  auto pictures = MakePictures();
  Services services{*profiles, *folders, *cipher, *pictures};
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunScenario(arguments, out, err, services);
  return {status, out.str(), err.str()};
}

// Reads in binary so that line ends are compared byte for byte. A file that cannot be opened gives
// an empty string, so a script that prints something fails when its .expected file is absent.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::vector<std::string> ScenarioNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(AURIVO_SCENARIO_DIR)) {
    if (entry.path().extension() == ".scenario") names.push_back(entry.path().stem().string());
  }
  // Directory iteration has no defined order; sorting keeps the test order the same from run to
  // run.
  std::sort(names.begin(), names.end());
  return names;
}

class ShippedScenario : public ::testing::TestWithParam<std::string> {};

// The error text is compared as well as the status, so a script that succeeds but writes to the
// error stream fails.
TEST_P(ShippedScenario, PrintsExactlyItsExpectedOutput) {
  const fs::path script = fs::path(AURIVO_SCENARIO_DIR) / (GetParam() + ".scenario");
  const RunResult run = RunScript({FromFsPath(script)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, ReadFile(fs::path(AURIVO_SCENARIO_DIR) / (GetParam() + ".expected")));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ShippedScenario, ::testing::ValuesIn(ScenarioNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "a-b" becomes "a_b". Two scripts that differ only in '-'
                           // and '_' would clash.
                           std::string name = param.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

class ScenarioScript : public ::testing::Test {
 protected:
  // The script path must come first, with the options after it. Each call overwrites the same
  // test.scenario, so only the latest text is on disk.
  RunResult RunText(const std::string& text, std::vector<std::u16string> extra = {}) {
    const std::u16string script = dir_.Write("test.scenario", text);
    extra.insert(extra.begin(), script);
    return RunScript(extra);
  }
  // A copy of the shipped program folder to break.
  fs::path ProgramCopy() {
    // The copy fails if files from an earlier copy are still there, so a test that calls this in a
    // loop has to remove the folder at the end of each round.
    const fs::path program = dir_.path() / "program";
    fs::copy(AURIVO_DATA_DIR, program, fs::copy_options::recursive);
    return program;
  }

  TempDir dir_;
};

TEST_F(ScenarioScript, ErrorsNameTheLineAndStopTheRun) {
  struct Case {
    const char* script;
    const char* errorLine;
  };
  const Case cases[] = {
      {"# comment\n\nstart\nwobble\nprint window\n", ":4: unknown command wobble"},
      {"press EQEQENImage\n", ":1: the program is not running"},
      {"start\npress NoSuchImage\n", ":2: no control named NoSuchImage"},
      {"start\nclose\nprint window\ntick 1\n", ":4: the program has ended"},
      {"start\nmenu skin Nowhere\n", ":2: no skin menu item Nowhere"},
      {"start\ntick many\n", ":2: tick takes a count"},
      {"start\nprint file nothing-here.ini\n", ":2: no file nothing-here.ini"},
  };
  for (const Case& c : cases) {
    const RunResult run = RunText(c.script);
    EXPECT_EQ(run.status, 2) << c.script;
    EXPECT_NE(run.err.find(c.errorLine), std::string::npos) << c.script << " gave " << run.err;
  }
  // Output before the error stays; nothing after it runs.
  const RunResult partial = RunText("start\nprint window\nbogus\nprint window\n");
  EXPECT_EQ(partial.out, "width=800 height=500 region=17 state=tray\n");
}

// A script or a printed file must be a regular file of sensible size;
// anything else is a clear error with status 1, at once.
TEST_F(ScenarioScript, SpecialFilesAreRefusedWithStatusOne) {
  // A folder given as the script itself; the cases below put the bad file inside a script instead.
  const RunResult folder = RunScript({FromFsPath(dir_.path())});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err, "aurivo-tool: the script " + ToUtf8(FromFsPath(dir_.path())) + " is not a regular file\n");

  struct Case {
    std::string script;
    std::string error;
  };
  std::vector<Case> cases = {{"print file " + ToUtf8(FromFsPath(dir_.path())) + "\n", "is not a regular file"}};
  {
    std::ofstream big(dir_.path() / "big.bin", std::ios::binary);
    // Seeking to 16777217 and writing one byte gives a file of 16777218 bytes, just over the limit
    // of 16777216, without writing the rest. The enclosing block closes the stream so the full
    // size is on disk before the script runs.
    big.seekp((16 << 20) + 1);
    big.put('x');
  }
  cases.push_back({"print file " + ToUtf8(dir_.File("big.bin")) + "\n", "is larger than 16777216 bytes"});
#ifndef _WIN32
  // Reading /dev/zero never reaches an end, and opening the FIFO below would wait for a writer, so
  // both must be refused by their kind before any read.
  cases.push_back({"print file /dev/zero\n", ":1: /dev/zero is not a regular file"});
  ASSERT_EQ(::mkfifo((dir_.path() / "fifo").c_str(), 0600), 0);
  const RunResult fifo = RunScript({dir_.File("fifo")});
  EXPECT_EQ(fifo.status, 1);
  EXPECT_NE(fifo.err.find("is not a regular file"), std::string::npos) << fifo.err;
#endif
  for (const Case& c : cases) {
    const RunResult run = RunText(c.script);
    EXPECT_EQ(run.status, 1) << c.script;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << c.script << " gave " << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(ScenarioScript, TheEndedProgramStillAnswersPrintsAndStartsAgain) {
  // The first print window comes after exit-message and the second after a new start. Between
  // their two lines nothing appears, so print messages had no box to report.
  const RunResult run = RunText(
      "device plug\nstart\nexit-message\nprint window\nprint messages\nstart\nprint window\n"
      "print settings\n");
  EXPECT_EQ(run.status, 0) << run.err;
  // Only the beginning is compared, up to the first settings line, so further settings can be
  // added without touching this test.
  EXPECT_EQ(run.out.rfind("width=800 height=500 region=17 state=tray\n"
                          "width=800 height=500 region=17 state=tray\nEqEnabled=0\n",
                          0),
            0u)
      << run.out;
}

TEST_F(ScenarioScript, AMissingRootFolderEndsTheStartWithABoxNamingIt) {
  for (const char* root : {"Skins", "Languages"}) {
    const fs::path program = ProgramCopy();
    fs::remove_all(program / root);
    const RunResult run =
        RunText("start\nprint messages\npress EQEQENImage\n", {u"--program-folder", FromFsPath(program)});
    EXPECT_EQ(run.status, 2) << root;
    EXPECT_NE(run.out.find("message \"The "), std::string::npos) << run.out;
    // Printed messages escape the backslash, so the folder's one closing backslash appears as two,
    // written as four in this literal.
    EXPECT_NE(run.out.find(std::string(root) + "\\\\ does not exist\" caption \"Aurivo\""), std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find(":3: the program has ended"), std::string::npos) << run.err;
    fs::remove_all(program);
  }
}

TEST_F(ScenarioScript, AppDataAndUserProfileAreTheGivenFolders) {
  const fs::path appData = dir_.path() / "roaming";
  const fs::path home = dir_.path() / "home";
  fs::create_directories(appData);
  fs::create_directories(home);
  const RunResult run = RunText("device plug\nstart\nmenu language Deutsch\nclose\n",
                                {u"--appdata", FromFsPath(appData), u"--userprofile", FromFsPath(home)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(appData / "Aurivo" / "LastProfile.ini"));
  // The file stores German although the menu item reads Deutsch, and it also holds the default
  // skin, which the script never chose. The comparison is exact, so section order and \r\n line
  // ends count.
  EXPECT_EQ(ReadFile(appData / "Aurivo" / "AudioConfig.cfg"),
            "[Language]\r\nDefaultLanguage=German\r\n[Skin]\r\nDefaultSkin=Graphite\r\n");
}

}  // namespace
}  // namespace aurivo::tool
