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

// The entry's text for the program at executable.
std::string AutostartEntry(const std::filesystem::path& executable);

// Writes (on) or removes (off) folder/io.aurivo.Aurivo.desktop; false
// with error set when it cannot. Removing an entry that is not there
// succeeds.
bool SetAutostart(const std::filesystem::path& folder, bool on, const std::filesystem::path& executable,
                  std::string& error);

}  // namespace aurivo
