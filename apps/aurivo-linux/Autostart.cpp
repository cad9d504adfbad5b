/*
 * Builds and places the desktop entry that starts the program at sign-in. AutostartFolder and
 * AutostartCommand work out where the entry goes and what it runs. SetAutostart takes both results
 * and either deletes the entry or writes the text AutostartEntry makes. Nothing is kept between
 * calls, and file system failures come back as an error text.
 */
#include "Autostart.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace aurivo {

namespace {

// A desktop entry's Exec value quotes a path that holds characters the
// field gives a meaning to.
std::string ExecQuoted(const std::string& path) {
  if (path.find_first_of(" \t\"'\\$`<>|&;()*?#~=%") == std::string::npos) return path;
  std::string quoted = "\"";
  for (const char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// A desktop entry's string value: a backslash is written doubled.
std::string StringValue(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

std::filesystem::path AutostartFolder() {
  // A relative or empty value counts as unset, so the search falls through to HOME; SetAutostart
  // refuses the empty path returned when both fail.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    return std::filesystem::path(config) / "autostart";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".config" / "autostart";
  }
  return {};
}

std::string AutostartCommand(const std::filesystem::path& executable, const std::string& searchPath) {
  constexpr char kName[] = "aurivo";
  std::size_t start = 0;
  // With "/usr/bin:/bin" (size 13) the elements start at 0 and 9, and the next start, 14, ends the
  // loop.
  while (start <= searchPath.size()) {
    std::size_t end = searchPath.find(':', start);
    if (end == std::string::npos) end = searchPath.size();
    // An empty element is the current folder, which an entry run at
    // sign-in does not share: only absolute folders count.
    const std::string folder = searchPath.substr(start, end - start);
    if (!folder.empty() && folder[0] == '/') {
      const std::filesystem::path candidate = std::filesystem::path(folder) / kName;
      std::error_code code;
      // access also succeeds on a folder that can be entered, so the regular file test is needed
      // too.
      if (::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate, code)) {
        // The first match decides either way, since a later "aurivo" would never be the one
        // started by name. If the comparison fails, the full path is used.
        return std::filesystem::equivalent(candidate, executable, code) ? kName : executable.string();
      }
    }
    start = end + 1;
  }
  return executable.string();
}

std::string AutostartEntry(const std::string& command) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Aurivo\n"
         "Comment=Starts the Aurivo audio panel in the tray\n"
         "Exec=" +
         ExecQuoted(command) +
         "\n"
         "TryExec=" +
         StringValue(command) +
         "\n"
         "Icon=io.aurivo.Aurivo\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool SetAutostart(const std::filesystem::path& folder, bool on, const std::string& command, std::string& error) {
  if (folder.empty()) {
    error = "neither XDG_CONFIG_HOME nor HOME names a folder";
    return false;
  }
  const std::filesystem::path entry = folder / (std::string(kDesktopId) + ".desktop");
  std::error_code code;
  if (!on) {
    // The result of remove is false for a missing entry, so only code tells a real failure.
    std::filesystem::remove(entry, code);
    if (code) error = "cannot remove " + entry.string() + ": " + code.message();
    return !code;
  }
  std::filesystem::create_directories(folder, code);
  if (code) {
    error = "cannot create " + folder.string() + ": " + code.message();
    return false;
  }
  std::ofstream out(entry, std::ios::binary | std::ios::trunc);
  out << AutostartEntry(command);
  // Closing flushes the buffer, so a write that fails only then, as on a full disk, is still
  // caught by the test below.
  out.close();
  if (!out) {
    error = "cannot write " + entry.string();
    return false;
  }
  return true;
}

}  // namespace aurivo
