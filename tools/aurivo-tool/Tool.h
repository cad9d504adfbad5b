// aurivo-tool: one command-line tool with subcommands for the people who
// make and check configuration files. Kept apart from main() so the tests
// run it in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/api/DesCipher.h"
#include "platform/api/Folders.h"
#include "platform/api/Pictures.h"
#include "platform/api/ProfileStore.h"

namespace aurivo::tool {

struct Services {
  ProfileStore& profiles;
  Folders& folders;
  DesCipher& cipher;
  Pictures& pictures;
};

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitUsage = 2;

// Runs one command; arguments exclude the program name. Output is UTF-8.
int RunTool(const std::vector<std::u16string>& arguments, std::ostream& out, std::ostream& err, Services& services);

// Text between double quotes in the tool's output: "\" as "\\", a quote as
// "\"", a control character as "\xHH", everything else as UTF-8.
std::string Quote(const std::u16string& text);

}  // namespace aurivo::tool
