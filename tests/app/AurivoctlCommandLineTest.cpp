// aurivoctl's command line, the same on both systems: the request line it
// sends, the bad word it names, and the lines watch prints.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include "app/ControlRequests.h"

namespace aurivo::ctl {
namespace {

// Checks how aurivoctl's arguments become one request line or one error, and how watch prints a
// status. The client's folder is passed in as text, so both path styles can be tried on either
// system. WatchLine takes the earlier status by pointer, with null for the first line.
TEST(AurivoctlCommandLine, MakesTheRequestLine) {
  const struct {
    std::vector<std::string> arguments;
    std::string line;
    bool json;
  } cases[] = {
      {{"status"}, "status", false},
      {{"--json", "watch"}, "watch", true},
      {{"band", "300", "0x9A0"}, "band 300 0x9A0", false},
      // A relative FILE is taken from the client's folder, blanks and all.
      {{"save", "night mode.ini"}, "save /home/u/night mode.ini", false},
      {{"load", "/etc/x.ini"}, "load /etc/x.ini", false},
      {{"load", "C:\\x.ini"}, "load C:\\x.ini", false},
  };
  for (const auto& c : cases) {
    const CommandLine command = ParseCommandLine(c.arguments, "/home/u");
    EXPECT_EQ(command.error, "") << c.line;
    EXPECT_EQ(command.line, c.line);
    EXPECT_EQ(command.json, c.json) << c.line;
    // The word is the request and not the option before it: for --json watch it is watch.
    EXPECT_EQ(command.word, c.arguments.back() == "watch" ? "watch" : c.arguments[0]) << c.line;
  }
  // The joining separator follows the folder's own style, here a backslash.
  EXPECT_EQ(ParseCommandLine({"save", "x.ini"}, "C:\\Users\\u").line, "save C:\\Users\\u\\x.ini");
  EXPECT_TRUE(ParseCommandLine({"--help"}, "/").help);
}

TEST(AurivoctlCommandLine, NamesTheBadWord) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "no request given"},
      {{"--jsn", "status"}, "unknown option '--jsn'"},
      {{"preset", "9"}, "preset takes 1, 2, 3 or 4, not '9'"},
      {{"volume", "3"}, "unknown request 'volume'"},
      {{"led"}, "led takes on or off, not ''"},
  };
  for (const auto& [arguments, error] : cases) {
    const CommandLine command = ParseCommandLine(arguments, "/home/u");
    EXPECT_EQ(command.error, error);
    // An error leaves the line empty, so there is nothing that could be sent.
    EXPECT_EQ(command.line, "");
  }
}

TEST(AurivoctlCommandLine, WatchPrintsWhatChangedOnOneLine) {
  ControlStatus before;
  before.version = "1";
  before.preset = 1;
  before.effect = "none";
  ControlStatus after = before;
  after.preset = 2;
  after.effect = "theater";
  EXPECT_EQ(WatchLine(&before, after, false), "preset 2; effect theater");
  // The JSON form gives the whole status, not just the changes.
  EXPECT_EQ(WatchLine(&before, after, true), StatusJson(after));
  // With no earlier status to compare, the fields are printed from the version on, still on one
  // line.
  const std::string first = WatchLine(nullptr, before, false);
  EXPECT_EQ(first.find('\n'), std::string::npos);
  EXPECT_EQ(first.rfind("version 1; device absent; ", 0), 0u) << first;
}

}  // namespace
}  // namespace aurivo::ctl
