// Switching the skin from the tray menu while the program runs.
#include "app/AudioMainForm.h"
#include "lang/Captions.h"
#include "settings/AppConfig.h"
#include "skin/SkinApplication.h"
#include "skin/SkinSwitching.h"
#include "sound/VirtualSpeakers.h"

namespace aurivo {

std::u16string StripHotKeyMarks(std::u16string_view caption) {
  std::u16string name;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      // The index moves onto the character after the mark, which is then appended unexamined:
      // "a&&b" gives "a&b". A mark that ends the caption has nothing after it, so the loop stops
      // before reading past the end.
      if (++i == caption.size()) break;
    }
    name += caption[i];
  }
  return name;
}

void TAudioMainForm::SkinMenuClick(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= window_.skinMenu.size()) return;
  // The folder name comes from the caption itself, cut to length after the marks are gone so that
  // they do not count towards the limit.
  const std::u16string name = StripHotKeyMarks(window_.skinMenu[static_cast<std::size_t>(index)].caption)
                                  .substr(0, kNameFieldChars);
  // A skin folder removed since the menu was built cannot be shown; the
  // skin in force stays, and so does the menu.
  if (!services_.folders.FolderExists(SkinRootFolder(window_.programFolder, window_.SkinFolderName) + name)) return;

  for (int i = 0; i < window_.SkinCount && static_cast<std::size_t>(i) < window_.skinMenu.size(); ++i) {
    window_.skinMenu[static_cast<std::size_t>(i)].checked = false;
  }
  window_.skinMenu[static_cast<std::size_t>(index)].checked = true;
  services_.host.SetTrayMenu(TraySubmenu::kSkin, window_.skinMenu);
  // Must precede the load, since CurrentSkinFolder builds its path from this name.
  window_.currentSkin = name;

  Outcome switched = LoadSkinDescription(services_.store, window_.CurrentSkinFolder() + u"SkinSetting.ini",
                                         window_.OldVersion, window_.skin);
  if (switched.ok()) switched = ApplySkin(window_, Shown());
  if (switched.ok()) {
    ApplyCaptions(window_, Shown());
    ShowPage(window_, Shown(), window_.currentPage);
    SoundContext sound = Sound();
    switched = ShowPreset(sound, settings_.CurrentPreset - 1);
  }
  // The choice is saved only once the whole skin is shown; a failed step returns before the save.
  if (!switched.ok()) {
    ShowError(switched);
    return;
  }
  const SkinGeometry& geometry = window_.skin.geometry;
  // Ratio of the new radius to the previous one, so 120 after 100 gives 1.2; a previous radius of
  // zero cannot be divided by and counts as no scaling.
  const double scale = geometry.PreviousVirtualRadius == 0
                           ? 1.0
                           : static_cast<double>(geometry.VirtualRadius) / geometry.PreviousVirtualRadius;
  PlaceSpeakers(window_, settings_.SpeakerPolar, scale);
  SaveUserChoices(services_.store, services_.folders, UserConfigPath(services_.folders, perUserFolder_),
                  UserChoices{window_.currentLanguage, window_.currentSkin});
}

}  // namespace aurivo
