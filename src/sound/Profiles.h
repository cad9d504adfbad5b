// Sound profiles: INI files holding the four equaliser presets, the 3D
// parameters, the room effect, the speaker layout and the LED. The profile
// written at exit ("LastProfile.ini") is read back at the next start; the
// Save and Load buttons write and read any profile the user picks.
// Loading applies the settings at once through the feature commands.
#pragma once

#include <string>

#include "platform/api/Folders.h"
#include "platform/api/ProfileStore.h"
#include "platform/api/WindowHost.h"
#include "sound/CodecCommands.h"
#include "base/Outcome.h"

namespace aurivo {

inline constexpr char16_t kLastProfileName[] = u"LastProfile.ini";
inline constexpr char16_t kProfileFilter[] = u"INI (*.ini)|*.ini";
inline constexpr char16_t kProposedProfileName[] = u"AudioSetting.ini";

// The files profiles are read from and written to, and the dialogs that
// pick them: what the profile operations use besides the device and the
// window's knobs and buttons.
struct ProfileFiles {
  ProfileStore& store;
  Folders& folders;
  WindowHost& host;              // the open and save dialogs
  std::u16string userConfig;     // remembers the last path a dialog chose
  std::u16string programConfig;  // where an older install remembered it
  std::u16string perUserFolder;  // under %APPDATA% (the last profile)
  std::u16string dialogFolder;   // under %USERPROFILE% (the dialogs' default)
};

// Where profiles live: %APPDATA% (last profile) and %USERPROFILE% (the
// dialogs' default folder), each followed by the per-user folder name.
std::u16string LastProfileFolder(Folders& folders, const std::u16string& perUserFolder);
std::u16string DialogFolder(Folders& folders, const std::u16string& perUserFolder);

// Writes every key, in file order, through the profile functions as one
// change (ProfileStore::WriteStrings): a crash at any moment leaves the
// old profile or the new one, and every other section and key of the file
// stays. False when the file could not be written; it is then unchanged.
bool SaveProfile(SoundContext& context, ProfileStore& store, const std::u16string& path);

// What a value that is not an integer does to a load.
enum class BadValues {
  kStop,     // the load stops there with the conversion error (Load button)
  kSkipKey,  // that key is skipped and the rest applied (the last profile)
};

// Reads and applies the presets, EqEnabled, the 3D settings, the effect,
// the speaker layout, VirtualEnabled and the LED. A key with fewer items
// than expected changes only what its items give; a missing or empty 3D
// key, or one out of its range, keeps the current value. What was applied
// before a stop stays applied.
Outcome LoadProfile(SoundContext& context, ProfileStore& store, const std::u16string& path,
                    BadValues policy = BadValues::kStop);

// Puts every current setting on the device in the order a profile load
// applies them: processing, the 3D parameters and switch, the current
// preset's bands and the equaliser switch, processing again, the room
// effect, the speaker layout with the virtual 7.1 switch, and the LED.
// Only while the device is in use and synchronised; the first codec
// command that fails ends it quietly (driver requests do not). A picture
// that cannot be drawn ends it and is returned.
Outcome PutSettingsOnDevice(SoundContext& context);

// The Save and Load buttons: nothing without the device; otherwise the
// dialog, then the save (remembering the path in the user configuration,
// never in the program folder) or the load. The load dialog opens at the
// remembered path's folder, the user's or else an older install's.
// A save that cannot be written is an error naming the file, and the path
// is not remembered.
Outcome SaveProfileWithDialog(SoundContext& context, const ProfileFiles& files);
Outcome LoadProfileWithDialog(SoundContext& context, const ProfileFiles& files);
// What the Save button does once its dialog has given path: ".ini" added
// when the name lacks it, the profile written and the path remembered.
Outcome SaveProfileAs(SoundContext& context, const ProfileFiles& files, std::u16string path);
// The Save and Load buttons with path in place of the dialog's answer.
Outcome SaveProfileTo(SoundContext& context, const ProfileFiles& files, const std::u16string& path);
Outcome LoadProfileFrom(SoundContext& context, const ProfileFiles& files, const std::u16string& path);

// The profile of the last run, in the per-user folder under %APPDATA%; a
// damaged one is applied as far as its keys convert.
// SaveLastProfile reports whether the file was written; the shut-down goes
// on either way, without a message.
bool SaveLastProfile(SoundContext& context, const ProfileFiles& files);
Outcome LoadLastProfile(SoundContext& context, const ProfileFiles& files);

}  // namespace aurivo
