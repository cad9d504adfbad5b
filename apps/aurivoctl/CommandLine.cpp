/*
 * Turns the words of a command line into one checked request line, and picks out what changed
 * between two statuses for watch. ParseCommandLine prints nothing; AnswerWithoutSending does the
 * printing and tells the caller whether to stop. The request already passes through ParseRequest
 * here, so a malformed one ends as a usage error before any connection is opened.
 */
#include "CommandLine.h"

#include <cstdio>
#include <sstream>

#include "app/ControlRequests.h"

namespace aurivo::ctl {

namespace {

bool IsAbsolute(const std::string& path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

// The separator follows the folder's own style: C:\Users gets a backslash, /home/a a slash, and a
// folder already ending in one, such as C:\, gets none. An empty folder leaves the path as it was.
std::string Joined(const std::string& folder, const std::string& path) {
  if (folder.empty() || IsAbsolute(path)) return path;
  const char last = folder.back();
  return folder + (last == '/' || last == '\\' ? "" : (folder.find('\\') != std::string::npos ? "\\" : "/")) + path;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments, const std::string& workingFolder) {
  CommandLine result;
  std::vector<std::string> words;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Options count only until the first word; after it, even --json is part of the request.
    if (words.empty() && (argument == "--help" || argument == "-h")) {
      result.help = true;
      return result;
    }
    if (words.empty() && argument == "--json") {
      result.json = true;
    } else if (words.empty() && argument.size() > 1 && argument[0] == '-') {
      result.error = "unknown option '" + argument + "'";
      return result;
    } else {
      words.push_back(argument);
    }
  }
  if (words.empty()) {
    result.error = "no request given";
    return result;
  }
  result.word = words[0];
  std::string line = words[0];
  const bool file = (words[0] == "load" || words[0] == "save") && words.size() >= 2;
  // Only the first word after load or save gets the folder: load my mix.ini in /home/a becomes
  // load /home/a/my mix.ini.
  for (std::size_t i = 1; i < words.size(); ++i) {
    // A FILE is everything after the request's word, blanks and all.
    line += " " + ((file && i == 1) ? Joined(workingFolder, words[i]) : words[i]);
  }
  const ParsedRequest parsed = ParseRequest(line);
  if (!parsed.request) {
    result.error = parsed.error;
    return result;
  }
  result.line = line;
  return result;
}

std::optional<int> AnswerWithoutSending(const CommandLine& command) {
  if (command.help) {
    std::fputs(kUsage, stdout);
    return kExitDone;
  }
  if (!command.error.empty()) {
    std::fprintf(stderr, "aurivoctl: %s\n%s", command.error.c_str(), kUsage);
    return kExitUsage;
  }
  return std::nullopt;
}

std::string WatchLine(const ControlStatus* before, const ControlStatus& now, bool json) {
  if (json) return StatusJson(now);
  std::istringstream nowLines(StatusText(now));
  std::istringstream beforeLines(before != nullptr ? StatusText(*before) : std::string());
  std::string out;
  std::string line;
  std::string old;
  // Lines are paired by position. Without an earlier status, or past its end, old is empty, so
  // every non-empty line is reported.
  while (std::getline(nowLines, line)) {
    if (!std::getline(beforeLines, old)) old.clear();
    if (line == old) continue;
    out += (out.empty() ? "" : "; ") + line;
  }
  return out;
}

}  // namespace aurivo::ctl
