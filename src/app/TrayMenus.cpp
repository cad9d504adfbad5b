// The tray menu's two submenus: switching the language or the skin while
// the program runs.
#include "app/AudioMainForm.h"
#include "lang/Language.h"
#include "settings/AppConfig.h"
#include "skin/Captions.h"
#include "skin/MenuCaptions.h"
#include "skin/SkinApplication.h"
#include "sound/VirtualSpeakers.h"

namespace aurivo {

// Only texts and label styles change, never the sound state, skin or page.
void TAudioMainForm::LanguageMenuClick(int index) {
  // The language is switched in a fixed order: menu marks, language folder, texts, then the
  // visible window. The texts are loaded before the tray captions are taken from them.
  EventScope scope(*this);
  std::vector<MenuItem>& items = window_.languageMenu;
  // The sign is tested first, because a negative index cast to size_t would become a huge number.
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return;
  for (int i = 0; i < window_.languageCount && static_cast<std::size_t>(i) < items.size(); ++i) {
    items[static_cast<std::size_t>(i)].checked = false;
  }
  items[static_cast<std::size_t>(index)].checked = true;
  system_.host.SetTrayMenu(TraySubmenu::kLanguage, items);

  // Two languages with one caption: the first of them is loaded.
  const std::u16string& caption = items[static_cast<std::size_t>(index)].caption;
  // Entry i of this list is the folder for menu item i, so the loop stops at the shorter of the
  // two lists. With captions A, B, B a click on item 2 loads folders[1], while the check mark
  // stays on item 2.
  const std::vector<std::u16string>& folders = window_[MainControl::ListBoxLanguageMap].Items;
  for (std::size_t i = 0; i < items.size() && i < folders.size(); ++i) {
    if (items[i].caption == caption) {
      window_.currentLanguage = folders[i];
      break;
    }
  }
  LoadLanguageFile(system_.store, LanguageRootFolder(window_.programFolder, window_.LanguageFolderName),
                   window_.currentLanguage, window_.OldVersion, window_.MultiLanguage);
  system_.host.SetTrayMenuCaptions(window_.MultiLanguage.trayMenu());
  ApplyCaptions(window_, Shown());
  ShowPage(window_, Shown(), window_.currentPage);
  // Both choices are written together, so the skin is passed along unchanged.
  SaveUserChoices(system_.store, system_.folders, UserConfigPath(system_.folders, perUserFolder_),
                  UserChoices{window_.currentLanguage, window_.currentSkin});
}

// Tests the index and the skin's folder before it changes anything, so a rejected click leaves
// marks and skin alone.
void TAudioMainForm::SkinMenuClick(int index) {
  EventScope scope(*this);
  if (index < 0 || static_cast<std::size_t>(index) >= window_.skinMenu.size()) return;
  const std::u16string name =
      StripHotKeyMarks(window_.skinMenu[static_cast<std::size_t>(index)].caption).substr(0, kNameFieldChars);
  // A skin folder removed since the menu was built cannot be shown; the
  // skin in force stays, and so does the menu.
  if (!system_.folders.FolderExists(SkinRootFolder(window_.programFolder, window_.SkinFolderName) + name)) return;

  for (int i = 0; i < window_.SkinCount && static_cast<std::size_t>(i) < window_.skinMenu.size(); ++i) {
    window_.skinMenu[static_cast<std::size_t>(i)].checked = false;
  }
  window_.skinMenu[static_cast<std::size_t>(index)].checked = true;
  system_.host.SetTrayMenu(TraySubmenu::kSkin, window_.skinMenu);
  window_.currentSkin = name;

  // Each step runs only if the one before it succeeded.
  Outcome switched = LoadSkinDescription(system_.store, window_.CurrentSkinFolder() + u"SkinSetting.ini",
                                         window_.OldVersion, window_.skin);
  if (switched.ok()) switched = ApplySkin(window_, Shown());
  if (switched.ok()) {
    ApplyCaptions(window_, Shown());
    ShowPage(window_, Shown(), window_.currentPage);
    SoundContext sound = Sound();
    // The stored preset number is passed on less one: preset 1 becomes index 0.
    switched = ShowPreset(sound, settings_.CurrentPreset - 1);
  }
  // An error ends the switch here, before the speakers are placed and the choice is saved.
  if (!switched.ok()) {
    ShowError(switched);
    return;
  }
  const SkinGeometry& geometry = window_.skin.geometry;
  // Scales speaker positions to the new skin's radius: 150 after 100 gives 1.5. A previous radius
  // of zero gives 1.0, which avoids dividing by zero.
  const double scale = geometry.PreviousVirtualRadius == 0
                           ? 1.0
                           : static_cast<double>(geometry.VirtualRadius) / geometry.PreviousVirtualRadius;
  PlaceSpeakers(window_, settings_.SpeakerPolar, scale);
  SaveUserChoices(system_.store, system_.folders, UserConfigPath(system_.folders, perUserFolder_),
                  UserChoices{window_.currentLanguage, window_.currentSkin});
}

}  // namespace aurivo
