// The user's autostart entry (XDG autostart): a desktop entry in
// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart) that the
// desktop runs at sign-in. Only the user's own choice makes one; the
// package installs none.
#pragma once

#include <filesystem>
#include <string>

namespace aurivo {

inline constexpr char kDesktopId[] = "io.aurivo.Aurivo";

// The autostart folder of the environment: $XDG_CONFIG_HOME/autostart
// when XDG_CONFIG_HOME is an absolute path, else $HOME/.config/autostart;
// empty when neither is known.
std::filesystem::path AutostartFolder();

// The command the entry starts for the program at executable: "aurivo"
// when the first "aurivo" on searchPath (a PATH value) is that program, as
// for the installed package, so the entry names nothing that a removed
// package leaves dangling; else the program's own path (a copy outside
// the package).
std::string AutostartCommand(const std::filesystem::path& executable, const std::string& searchPath);

// The entry's text for command: it runs command, and TryExec makes the
// desktop skip the entry once command is gone.
std::string AutostartEntry(const std::string& command);

// Writes (on) or removes (off) folder/io.aurivo.Aurivo.desktop; false
// with error set when it cannot. Removing an entry that is not there
// succeeds.
bool SetAutostart(const std::filesystem::path& folder, bool on, const std::string& command, std::string& error);

}  // namespace aurivo
