#include "Autostart.h"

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

}  // namespace

std::filesystem::path AutostartFolder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    return std::filesystem::path(config) / "autostart";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".config" / "autostart";
  }
  return {};
}

std::string AutostartEntry(const std::filesystem::path& executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Aurivo\n"
         "Comment=Starts the Aurivo audio panel in the tray\n"
         "Exec=" +
         ExecQuoted(executable.string()) +
         "\n"
         "Icon=io.aurivo.Aurivo\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool SetAutostart(const std::filesystem::path& folder, bool on, const std::filesystem::path& executable,
                  std::string& error) {
  if (folder.empty()) {
    error = "neither XDG_CONFIG_HOME nor HOME names a folder";
    return false;
  }
  const std::filesystem::path entry = folder / (std::string(kDesktopId) + ".desktop");
  std::error_code code;
  if (!on) {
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
  out << AutostartEntry(executable);
  out.close();
  if (!out) {
    error = "cannot write " + entry.string();
    return false;
  }
  return true;
}

}  // namespace aurivo
