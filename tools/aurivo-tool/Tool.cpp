/*
 * Turns one command line into text on out, problems on err and an exit status. RunTool picks a
 * handler by the first argument and hands it the rest; the handlers here check their argument
 * count first and leave through Usage when it is wrong. They share no state beyond the references
 * in Services. The ini-dump, devlist and udev-rules commands print what was loaded before they
 * report a failed load, so partial results stay visible.
 */
#include "Tool.h"

#include "Scenario.h"
#include "UdevRules.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>

#include "base/FilePath.h"
#include "base/WideText.h"
#include "device/DeviceIdMgr.h"
#include "settings/AppConfig.h"
#include "settings/ApplicationFolders.h"
#include "settings/IniMgr.h"
#include "settings/ProfileValues.h"

namespace aurivo::tool {

namespace {

// Goes to err after a usage problem and to out for the help command. A new command needs a line
// here as well as a branch in RunTool.
constexpr std::string_view kUsage =
    "usage: aurivo-tool COMMAND ...\n"
    "  ini-dump FILE                       what the INI reader makes of FILE\n"
    "  devlist FILE [SECTION]              the accepted supported-device entries\n"
    "  devlist-sign PATTERN                a signed entry for the supported-device list\n"
    "  udev-rules FILE [SECTION]           udev rules opening the listed devices to the seat's user\n"
    "  profile-get FILE SECTION KEY        one value, as the program reads it\n"
    "  profile-set FILE SECTION KEY VALUE  write one value\n"
    "  config [PROGRAM_FOLDER]             the configuration the program finds\n"
    "  scenario SCRIPT [--program-folder DIR] [--appdata DIR] [--userprofile DIR]\n"
    "                                      run the program headless on the simulated codec\n";

std::string Utf8(const std::u16string& text) { return ToUtf8(text); }

// A path as the system writes it (the program composes paths with
// backslashes, which POSIX systems show as slashes).
std::string DisplayPath(const std::u16string& path) { return ToUtf8(FromFsPath(ToFsPath(path))); }

// A path given on the command line, made absolute (the profile functions
// would otherwise look for a bare name in the Windows folder).
std::u16string AbsolutePath(const std::u16string& path) {
  // The error_code overload reports failure without throwing; the path is then passed on as it was
  // typed.
  std::error_code error;
  const auto absolute = std::filesystem::absolute(ToFsPath(path), error);
  return error ? path : FromFsPath(absolute);
}

// Returns the status so that a handler can print the problem and leave in one return statement.
int Usage(std::ostream& err, std::string_view problem) {
  err << "aurivo-tool: " << problem << "\n" << kUsage;
  return kExitUsage;
}

// Loads the file straight from the argument, without AbsolutePath, since CIniMgr opens it and no
// profile function is involved. The sections are printed whatever the result was, so those
// gathered before a failure still appear; the failure itself goes to err afterwards with exit
// status 1.
int IniDump(const std::vector<std::u16string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) return Usage(err, "ini-dump takes one FILE");
  CIniMgr ini;
  const std::uint32_t result = ini.LoadFile(args[0]);
  out << "result " << result << "\n";
  // The encoding is printed only after a full load.
  if (result == kIniLoaded) out << "encoding " << static_cast<int>(ini.encoding()) << "\n";
  for (const auto& define : ini.defines()) {
    out << "section " << Quote(define->name) << "\n";
    for (const VALUE_NAME_DEFINE& entry : define->section.values) {
      out << "  " << Quote(entry.name) << " = " << Quote(entry.value) << "\n";
    }
  }
  if (result != kIniLoaded) {
    // Indexed by the loader's result code, so the order must follow those codes: 5 gives "the text
    // cannot be decoded". The bound of 8 below is the array's length and must change with it.
    static const char* const kMeaning[] = {"",
                                           "the file cannot be opened",
                                           "the file's length cannot be told",
                                           "no memory for the file",
                                           "the file cannot be read",
                                           "the text cannot be decoded",
                                           "a section cannot be allocated",
                                           "not a regular file (a folder, a FIFO or a device)"};
    err << "aurivo-tool: " << Utf8(args[0]) << ": " << (result < 8 ? kMeaning[result] : "load failed") << "\n";
    return kExitError;
  }
  return kExitOk;
}

// devlist, or with udevRules the udev-rules command: the same list, printed
// as rules.
int DevList(const std::vector<std::u16string>& args, std::ostream& out, std::ostream& err, Services& services,
            bool udevRules) {
  if (args.empty() || args.size() > 2) {
    return Usage(err, std::string(udevRules ? "udev-rules" : "devlist") + " takes FILE and an optional SECTION");
  }
  const std::u16string section = args.size() == 2 ? args[1] : std::u16string(kDeviceListSection);
  CDeviceIdMgr list(services.cipher, BuildDeviceListKey());
  const std::uint32_t result = list.LoadDeviceList(args[0], section);
  // The rules are printed without the result line, which is not udev syntax, so out can be saved
  // directly as a rules file. A failed load still prints the rules for the entries accepted so
  // far, and only err and the exit status tell of it.
  if (udevRules) {
    out << UdevRules(list.entries());
  } else {
    out << "result " << result << "\n";
    for (const auto& [pattern, cipherText] : list.entries()) out << "entry " << Quote(pattern) << "\n";
  }
  if (result != kDeviceListLoaded) {
    // Indexed by the LoadDeviceList result, as in IniDump; the bound of 5 below is this array's
    // length.
    static const char* const kMeaning[] = {"", "the file cannot be loaded", "the section is missing",
                                           "the section has no keys",
                                           "an entry with an empty pattern or signature stopped the list"};
    err << "aurivo-tool: " << Utf8(args[0]) << ": " << (result < 5 ? kMeaning[result] : "load failed") << "\n";
    return kExitError;
  }
  return kExitOk;
}

// Builds one "pattern,signature" line. The pattern is checked, signed with the device-list key,
// then parsed back through CDeviceIdMgr with the same key, and the line is printed only if that
// parser accepts it.
int DevListSign(const std::vector<std::u16string>& args, std::ostream& out, std::ostream& err, Services& services) {
  if (args.size() != 1) return Usage(err, "devlist-sign takes one PATTERN");
  const std::u16string& pattern = args[0];
  std::string ascii;
  for (char16_t c : pattern) {
    // The range 0x21 to 0x7E leaves out the blank (0x20) and DEL (0x7F). A comma is refused
    // because it separates the pattern from the signature in the entry. These limits also make the
    // narrowing cast below lossless.
    if (c < 0x21 || c > 0x7E || c == u',') {
      err << "aurivo-tool: a pattern is printable ASCII without blanks or commas\n";
      return kExitError;
    }
    ascii.push_back(static_cast<char>(c));
  }
  // An empty pattern passes the loop untouched, so it is caught here, as a usage error with status
  // 2, before anything is signed.
  if (ascii.empty()) return Usage(err, "the pattern is empty");
  const std::string signature = SignDevicePattern(services.cipher, ascii, BuildDeviceListKey());
  // Check the entry the way the program will read it.
  CDeviceIdMgr check(services.cipher, BuildDeviceListKey());
  CDeviceIdMgr::EntryMap accepted;
  check.ParseDeviceEntries({pattern + u"," + WidenAscii(signature)}, accepted);
  // Exactly one accepted entry proves the round trip; an empty signature counts as failure
  // whatever the parser made of it.
  if (signature.empty() || accepted.size() != 1) {
    err << "aurivo-tool: the pattern cannot be signed (too long, or the cipher is unavailable)\n";
    return kExitError;
  }
  out << ascii << "," << signature << "\n";
  return kExitOk;
}

// Prints the value unquoted, exactly as ReadProfileValue returns it. The status is 0 whenever
// there are three arguments, so it does not tell a caller whether the key exists.
int ProfileGet(const std::vector<std::u16string>& args, std::ostream& out, std::ostream& err, Services& services) {
  if (args.size() != 3) return Usage(err, "profile-get takes FILE SECTION KEY");
  out << Utf8(ReadProfileValue(services.profiles, AbsolutePath(args[0]), args[1], args[2])) << "\n";
  return kExitOk;
}

// Why a section or key could never be read back from an INI file ("" when
// it can): a section ends at its first ']', a key at its first '=', a line
// holds one entry, and a line that begins with ';' or '[' is no key.
std::string UnreadableName(const std::u16string& section, const std::u16string& key) {
  auto breaksLine = [](const std::u16string& text) { return text.find_first_of(u"\r\n") != std::u16string::npos; };
  if (section.find(u']') != std::u16string::npos) return "a section name cannot hold ']'";
  if (breaksLine(section) || breaksLine(key)) return "a section or key name cannot hold a line break";
  if (key.find(u'=') != std::u16string::npos) return "a key name cannot hold '='";
  // Leading blanks and tabs are skipped before the first character is judged, so "  ;name" is
  // refused just like ";name", and a key of blanks alone counts as empty.
  const std::size_t first = key.find_first_not_of(u" \t");
  if (first == std::u16string::npos) return "the key name is empty";
  if (key[first] == u';' || key[first] == u'[') return "a key name cannot begin with ';' or '['";
  return {};
}

// Names are checked before the write, so a refused name leaves the file untouched. Such a refusal
// is an error with status 1, not a usage problem with status 2. Success prints nothing, which is
// why there is no out parameter.
int ProfileSet(const std::vector<std::u16string>& args, std::ostream& err, Services& services) {
  if (args.size() != 4) return Usage(err, "profile-set takes FILE SECTION KEY VALUE");
  if (const std::string problem = UnreadableName(args[1], args[2]); !problem.empty()) {
    err << "aurivo-tool: " << problem << ": the value could never be read back\n";
    return kExitError;
  }
  if (!WriteProfileValue(services.profiles, AbsolutePath(args[0]), args[1], args[2], args[3])) {
    err << "aurivo-tool: " << Utf8(args[0]) << ": the value could not be written\n";
    return kExitError;
  }
  return kExitOk;
}

// Follows the program's own lookup: executable path, folder record, program configuration, user
// configuration, then languages, skins and devices. Each stage uses paths from the ones before, so
// the order matters. A missing file or failed device list is shown in the report and does not stop
// it; once the arguments are valid the status is 0.
int Config(const std::vector<std::u16string>& args, std::ostream& out, std::ostream& err, Services& services) {
  if (args.size() > 1) return Usage(err, "config takes an optional PROGRAM_FOLDER");
  std::u16string exePath = services.folders.ExecutablePath();
  if (args.size() == 1) {
    // As if the program ran from that folder.
    const std::size_t separator = FindLastSeparator(exePath);
    const std::u16string exeName = separator == std::u16string::npos ? exePath : exePath.substr(separator + 1);
    std::u16string folder = AbsolutePath(args[0]);
    // The executable name is appended directly, so the folder must end in a separator: "/srv/app"
    // becomes "/srv/app/" and then "/srv/app/" plus the name.
    if (folder.empty() || !IsPathSeparator(folder.back())) {
      folder += static_cast<char16_t>(std::filesystem::path::preferred_separator);
    }
    exePath = folder + exeName;
  }
  APPLICATION_FOLDER_PATH record;
  // Fills the record that the rest of this function reads its folder names from.
  FillApplicationFolders(services.profiles, services.folders, kConfigFileName, exePath, record);
  const std::u16string programConfig = ProgramConfigPath(record.ExeFolder);
  const bool found = services.folders.FileExists(programConfig);
  out << "program configuration: " << DisplayPath(programConfig) << (found ? "" : " (missing)") << "\n";

  out << "\nfolder descriptor\n";
  // The fields are pointers into record, and kApplicationFolderFieldNames is read with the same
  // index, so both must keep the same order and length.
  const auto fields = record.Fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string name = kApplicationFolderFieldNames[i];
    out << "  " << i << " " << (name.empty() ? "(unnamed)" : name) << " = " << Quote(*fields[i]) << "\n";
  }

  out << "\nsettings\n";
  auto text = [&](const ConfigKey& key) {
    out << "  " << Utf8(key.section) << "/" << Utf8(key.key) << " = "
        << Quote(ReadConfigText(services.profiles, programConfig, key)) << "\n";
  };
  text(kTrayIconHintKey);
  text(kLastProfilePathKey);  // where an older install remembered it
  out << "  Version/OldVersion = " << ReadConfigInt(services.profiles, programConfig, kOldVersionKey) << "\n";
  int regionCut = 0;
  // Read strictly, unlike OldVersion above, so that a malformed value shows up as such instead of
  // as a number.
  if (ReadConfigIntStrict(services.profiles, programConfig, kRegionCutKey, regionCut)) {
    out << "  Skin/RegionCut = " << regionCut << "\n";
  } else {
    out << "  Skin/RegionCut = not an integer (the program would not start)\n";
  }

  const std::u16string userConfig =
      UserConfigPath(services.folders, KeepWidth(record.InstallFolderName, kNameFieldChars));
  UserChoices choices;
  ReadUserChoices(services.profiles, services.folders, userConfig, choices);
  out << "\nuser configuration: " << DisplayPath(userConfig)
      << (services.folders.FileExists(userConfig) ? "" : " (missing)") << "\n";
  out << "  language " << Quote(choices.language) << "\n  skin " << Quote(choices.skin) << "\n";
  out << "  last saved profile " << Quote(ReadLastProfilePath(services.profiles, userConfig, programConfig)) << "\n";

  // The folder name is joined to ExeFolder with no separator added in between.
  const std::u16string languageRoot = record.ExeFolder + KeepWidth(record.LanguageFolderName, 30);
  out << "\nlanguages in " << DisplayPath(languageRoot) << "\n";
  for (const std::u16string& folder : services.folders.SubFolders(languageRoot)) {
    out << "  " << Quote(folder) << " caption " << Quote(ReadLanguageCaption(services.profiles, programConfig, folder))
        << "\n";
  }
  const std::u16string skinRoot = record.ExeFolder + KeepWidth(record.SkinFolderName, 30);
  out << "\nskins in " << DisplayPath(skinRoot) << "\n";
  for (const std::u16string& folder : services.folders.SubFolders(skinRoot)) out << "  " << Quote(folder) << "\n";

  CDeviceIdMgr list(services.cipher, BuildDeviceListKey());
  // Here the result code is only printed; the devlist command gives its meaning in words.
  const std::uint32_t result = list.LoadDeviceList(programConfig, kDeviceListSection);
  out << "\nsupported devices (result " << result << ")\n";
  for (const auto& [pattern, cipherText] : list.entries()) out << "  " << Quote(pattern) << "\n";
  return kExitOk;
}

}  // namespace

std::string Quote(const std::u16string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // The backslash is doubled so that a literal "\x0A" in the text cannot be mistaken for an
    // escaped line feed.
    if (c == u'\\') {
      out += "\\\\";
    } else if (c == u'"') {
      out += "\\\"";
    } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) {
      // Eight bytes are enough: the largest value reaching this branch is 0x9F, so the output is
      // always four characters and a terminator, such as "\x9F".
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(c));
      out += hex;
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Both halves of a surrogate pair are converted together, because neither is a character
      // alone: D83D DE00 becomes one four-byte UTF-8 sequence. The extra increment keeps the
      // second half from being handled again.
      out += ToUtf8(std::u16string_view(text).substr(i, 2));
      ++i;
    } else {
      out += ToUtf8(std::u16string_view(&text[i], 1));
    }
  }
  out += "\"";
  return out;
}

int RunTool(const std::vector<std::u16string>& arguments, std::ostream& out, std::ostream& err, Services& services) {
  // Must come before the lines below, which read arguments[0] and step past the first element.
  if (arguments.empty()) return Usage(err, "no command");
  const std::u16string& command = arguments[0];
  const std::vector<std::u16string> rest(arguments.begin() + 1, arguments.end());
  if (command == u"ini-dump") return IniDump(rest, out, err);
  if (command == u"devlist") return DevList(rest, out, err, services, false);
  if (command == u"udev-rules") return DevList(rest, out, err, services, true);
  if (command == u"devlist-sign") return DevListSign(rest, out, err, services);
  if (command == u"profile-get") return ProfileGet(rest, out, err, services);
  if (command == u"profile-set") return ProfileSet(rest, err, services);
  if (command == u"config") return Config(rest, out, err, services);
  if (command == u"scenario") return RunScenario(rest, out, err, services);
  // Help that was asked for is a success and goes to out, while an unknown command prints the same
  // text to err with status 2.
  if (command == u"--help" || command == u"-h" || command == u"help") {
    out << kUsage;
    return kExitOk;
  }
  return Usage(err, "unknown command " + Utf8(command));
}

}  // namespace aurivo::tool
