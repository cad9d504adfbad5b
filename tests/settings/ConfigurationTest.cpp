/*
 * Checks how settings are read from and written to INI-style configuration files, and how the
 * record of program, install and system folders is filled. Each test writes its files into a
 * temporary directory, sets the folder answers it needs in a fake, then calls the settings
 * functions with a real profile store. Two files take part: the program's AudioConfig.cfg beside
 * the executable and the user's file of the same name under APPDATA. Fake folder answers must be
 * set before the call under test, because the functions query them while running.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/FilePath.h"
#include "settings/AppConfig.h"
#include "settings/ApplicationFolders.h"
#include "support/FakeFolders.h"
#include "support/TempDir.h"

namespace aurivo {
namespace {

using test::FakeFolders;
using test::TempDir;

// Shared configuration text for the tests that need a full file. The tray hint is deliberately
// longer than its key allows, and the English and German entries serve the caption lookup;
// changing a value here means changing the expectations that quote it.
const char kProgramConfig[] =
    "[Language]\r\nLanguageFolderName=Languages\r\n"
    "[Skin]\r\nSkinFolderName=Skins\r\nRegionCut=1\r\n"
    "[Install]\r\nInstallAppTitle=Aurivo\r\nInstallIconFileName=Aurivo.ico\r\nInstallFolderName=Aurivo\r\n"
    "ShortcutFolderName=Aurivo Audio\r\nAppShortcutName=Aurivo\r\nAPPFileName=Aurivo.exe\r\n"
    "[Uninstall]\r\nUninstallAppTitle=Remove Aurivo\r\nUninstallIconFileName=Uninstall.ico\r\n"
    "UninstallShortcutName=Uninstall Aurivo\r\nPublisher=Aurivo\r\nUninstallDisplayName=Aurivo Audio Panel\r\n"
    "UninstallFileName=Uninstall.exe\r\n"
    "[TrayIconHint]\r\nHintName=An exceptionally long tray hint that goes on\r\n"
    "[Version]\r\nOldVersion=1\r\n"
    "[MultiLanguageFolderMap]\r\nEnglish=English\r\nGerman=Deutsch\r\n";

// GoogleTest builds a fresh fixture for each test, so files, fake folders and environment values
// set in one test never reach another.
class Configuration : public ::testing::Test {
 protected:
  // Ends in a backslash so that a file name can be appended directly, and so that it equals the
  // ExeFolder expected from a full executable path.
  std::u16string Folder() const { return FromFsPath(dir_.path()) + u"\\"; }

  TempDir dir_;
  FakeFolders folders_;
  std::unique_ptr<ProfileStore> store_ = MakeProfileStore();
};

TEST_F(Configuration, FillsTheDescriptorInFieldOrder) {
  dir_.Write("AudioConfig.cfg", kProgramConfig);
  // These folders are given without a trailing backslash; the expectations below show that the
  // filled record has one added.
  folders_.special[SpecialFolder::kProgramFiles] = u"C:\\Program Files";
  folders_.special[SpecialFolder::kSystem] = u"C:\\windows\\system32";
  folders_.special[SpecialFolder::kSystemX86] = u"C:\\windows\\syswow64";
  folders_.systemDirectory = u"C:\\windows\\system32";
  APPLICATION_FOLDER_PATH record;
  FillApplicationFolders(*store_, folders_, kConfigFileName, Folder() + u"Aurivo.exe", record);

  EXPECT_EQ(record.ExeFileName, u"Aurivo.exe");
  EXPECT_EQ(record.ExeFolder, Folder());
  EXPECT_EQ(record.LanguageFolderName, u"Languages");
  EXPECT_EQ(record.SkinFolderName, u"Skins");
  EXPECT_EQ(record.InstallAppTitle, u"Aurivo");
  EXPECT_EQ(record.InstallIconFileName, u"Aurivo.ico");
  EXPECT_EQ(record.InstallFolderName, u"Aurivo");
  EXPECT_EQ(record.ShortcutFolderName, u"Aurivo Audio");
  EXPECT_EQ(record.UninstallDisplayName, u"Aurivo Audio Panel");
  EXPECT_EQ(record.APPFileName, u"Aurivo.exe");
  EXPECT_EQ(record.UninstallFileName, u"Uninstall.exe");
  EXPECT_EQ(record.ProgramFilesFolder, u"C:\\Program Files\\");
  EXPECT_EQ(record.InstallPath, u"C:\\Program Files\\Aurivo\\");
  EXPECT_EQ(record.SystemFolder, u"C:\\windows\\system32\\");
  EXPECT_EQ(record.SystemDirectory, u"C:\\windows\\system32\\");
  EXPECT_TRUE(record.Unnamed1.empty() && record.Unnamed2.empty() && record.Unnamed18.empty());
  // Fields() exposes the members as pointers into the record by position. Comparing addresses
  // rather than text pins the order, so moving a member breaks these checks even if its value is
  // right.
  const auto fields = record.Fields();
  EXPECT_EQ(fields[3], &record.LanguageFolderName);
  EXPECT_EQ(fields[16], &record.ExeFolder);
  EXPECT_EQ(fields[22], &record.UninstallFileName);

  // The same record is filled again with only the WOW64 answer changed: the system folder now
  // comes from kSystemX86 instead of kSystem.
  folders_.wow64 = true;
  FillApplicationFolders(*store_, folders_, kConfigFileName, Folder() + u"Aurivo.exe", record);
  EXPECT_EQ(record.SystemFolder, u"C:\\windows\\syswow64\\");
}

TEST_F(Configuration, WithoutAConfigurationFileOnlyTheProgramsOwnFieldsAreSet) {
  folders_.special[SpecialFolder::kProgramFiles] = u"C:\\Program Files\\";
  APPLICATION_FOLDER_PATH record;
  FillApplicationFolders(*store_, folders_, kConfigFileName, Folder() + u"Aurivo.exe", record);
  EXPECT_EQ(record.ExeFileName, u"Aurivo.exe");
  EXPECT_EQ(record.ProgramFilesFolder, u"C:\\Program Files\\");
  // The doubled backslash is expected: the Program Files folder already ends in one, the install
  // folder name is empty without a configuration file, and a closing backslash is still appended.
  EXPECT_EQ(record.InstallPath, u"C:\\Program Files\\\\");
  EXPECT_TRUE(record.LanguageFolderName.empty());
  EXPECT_TRUE(record.InstallFolderName.empty());
  // Failing system queries leave lone backslashes.
  EXPECT_EQ(record.SystemFolder, u"\\");
  EXPECT_EQ(record.SystemDirectory, u"\\");
}

TEST_F(Configuration, AnExecutablePathWithoutSeparatorHasNoFolder) {
  APPLICATION_FOLDER_PATH record;
  FillApplicationFolders(*store_, folders_, kConfigFileName, u"Aurivo.exe", record);
  EXPECT_EQ(record.ExeFileName, u"Aurivo.exe");
  EXPECT_TRUE(record.ExeFolder.empty());
  // With an empty folder the configuration path is just the bare file name, with no leading
  // backslash.
  EXPECT_EQ(ProgramConfigPath(record.ExeFolder), u"AudioConfig.cfg");
}

TEST_F(Configuration, AnEmptyValueLeavesItsFieldAlone) {
  dir_.Write("AudioConfig.cfg", "[Install]\r\nInstallAppTitle=\r\n");
  APPLICATION_FOLDER_PATH record;
  // The field is preset because an untouched default would also be empty and could not show
  // whether the fill overwrote it.
  record.InstallAppTitle = u"kept";
  FillApplicationFolders(*store_, folders_, kConfigFileName, Folder() + u"Aurivo.exe", record);
  EXPECT_EQ(record.InstallAppTitle, u"kept");
}

TEST_F(Configuration, KeysAreCutToTheirWidthAndConvertedAsDescribed) {
  const std::u16string config = dir_.Write("AudioConfig.cfg", kProgramConfig);
  EXPECT_EQ(ReadConfigText(*store_, config, kTrayIconHintKey), u"An exceptionally long tray hint");
  // The kept text, "An exceptionally long tray hint", is exactly 31 characters, so the cut falls
  // just before " that goes on".
  EXPECT_EQ(ReadConfigText(*store_, config, kTrayIconHintKey).size(), 31u);
  EXPECT_EQ(ReadConfigInt(*store_, config, kOldVersionKey), 1);
  // The file spells the key "German", so finding it as "german" shows that this lookup ignores
  // case. A language that is not listed gives an empty caption.
  EXPECT_EQ(ReadLanguageCaption(*store_, config, u"german"), u"Deutsch");
  EXPECT_EQ(ReadLanguageCaption(*store_, config, u"French"), u"");

  struct Case {
    const char* value;
    bool strictOk;
    int strict;
    int lenient;
  };
  // The same text is stored under both keys, so the two readers are compared on equal input. For
  // "2x" the strict reader refuses the whole value while the lenient one keeps the leading 2; for
  // "yes" or an empty value the lenient one gives 0.
  for (const Case& c : {Case{"0", true, 0, 0}, Case{"1", true, 1, 1}, Case{"7", true, 7, 7}, Case{"", false, 0, 0},
                        Case{"yes", false, 0, 0}, Case{"2x", false, 0, 2}}) {
    const std::u16string file = dir_.Write("region.cfg", std::string("[Skin]\r\nRegionCut=") + c.value +
                                                             "\r\n[Version]\r\nOldVersion=" + c.value + "\r\n");
    int value = -1;
    EXPECT_EQ(ReadConfigIntStrict(*store_, file, kRegionCutKey, value), c.strictOk) << c.value;
    // The output value is checked only after success; what it holds after a refusal is left
    // unspecified here.
    if (c.strictOk) {
      EXPECT_EQ(value, c.strict);
    }
    EXPECT_EQ(ReadConfigInt(*store_, file, kOldVersionKey), c.lenient) << c.value;
  }
  int value = -1;
  EXPECT_FALSE(ReadConfigIntStrict(*store_, dir_.File("missing.cfg"), kRegionCutKey, value));
}

// The last saved path is the user's: written to the user's file (its
// folder created), the program's file never touched; the program's file
// answers only while the user's has no path.
TEST_F(Configuration, LastProfilePathLivesInTheUsersFile) {
  const std::string program = std::string(kProgramConfig) + "[LastINI]\r\nPath=D:\\Old\\Party.ini\r\n";
  const std::u16string programConfig = dir_.Write("AudioConfig.cfg", program);
  // APPDATA points into the temporary directory, so the user's file becomes Aurivo/AudioConfig.cfg
  // there, separate from the program's AudioConfig.cfg one level up.
  folders_.environment[u"APPDATA"] = FromFsPath(dir_.path());
  const std::u16string userConfig = UserConfigPath(folders_, u"Aurivo");
  EXPECT_EQ(ReadLastProfilePath(*store_, userConfig, programConfig), u"D:\\Old\\Party.ini");

  WriteLastProfilePath(*store_, folders_, userConfig, u"C:\\Users\\me\\Aurivo\\Mine.ini");
  EXPECT_EQ(ReadLastProfilePath(*store_, userConfig, programConfig), u"C:\\Users\\me\\Aurivo\\Mine.ini");
  // Comparing raw bytes also pins the CRLF line ends and shows that nothing from the program's
  // file was copied across.
  EXPECT_EQ(test::ReadBytes(dir_.File("Aurivo/AudioConfig.cfg")),
            "[LastINI]\r\nPath=C:\\Users\\me\\Aurivo\\Mine.ini\r\n");
  EXPECT_EQ(test::ReadBytes(dir_.File("AudioConfig.cfg")), program);
}

TEST_F(Configuration, UserChoicesAreReadWhenPresentAndAlwaysSaved) {
  folders_.environment[u"APPDATA"] = FromFsPath(dir_.path());
  const std::u16string userConfig = UserConfigPath(folders_, u"Aurivo");
  EXPECT_EQ(userConfig, FromFsPath(dir_.path()) + u"\\Aurivo\\AudioConfig.cfg");

  // No file: nothing is read, and a save creates the folder and the file.
  UserChoices choices{u"English", u"Graphite"};
  ReadUserChoices(*store_, folders_, userConfig, choices);
  // The preset language survives a read without a file, so callers can fill in defaults first.
  EXPECT_EQ(choices.language, u"English");
  SaveUserChoices(*store_, folders_, userConfig, choices);
  ASSERT_TRUE(folders_.FileExists(userConfig));
  UserChoices saved;
  ReadUserChoices(*store_, folders_, userConfig, saved);
  EXPECT_EQ(saved.language, u"English");
  EXPECT_EQ(saved.skin, u"Graphite");
  // Removes the folder made by the first save so that the second half starts from a hand-written
  // file holding only a language.
  std::filesystem::remove_all(dir_.path() / "Aurivo");

  // With the file: both keys are written together and read back.
  std::filesystem::create_directory(dir_.path() / "Aurivo");
  dir_.Write("Aurivo/AudioConfig.cfg", "[Language]\r\nDefaultLanguage=German\r\n");
  UserChoices read;
  ReadUserChoices(*store_, folders_, userConfig, read);
  EXPECT_EQ(read.language, u"German");
  EXPECT_EQ(read.skin, u"");
  read.skin = u"Aurora";
  SaveUserChoices(*store_, folders_, userConfig, read);
  UserChoices again;
  ReadUserChoices(*store_, folders_, userConfig, again);
  EXPECT_EQ(again.language, u"German");
  EXPECT_EQ(again.skin, u"Aurora");
}

TEST_F(Configuration, AppDataIsCutTo255Characters) {
  // The 300 characters are cut to 255 before the rest is appended, so the full path may be longer
  // than 255.
  folders_.environment[u"APPDATA"] = std::u16string(300, u'a');
  EXPECT_EQ(UserConfigPath(folders_, u"Aurivo"), std::u16string(255, u'a') + u"\\Aurivo\\AudioConfig.cfg");
}

}  // namespace
}  // namespace aurivo
