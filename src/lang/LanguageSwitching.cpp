// Switching the language from the tray menu while the program runs: only
// texts and label styles change, never the sound state, skin or page.
#include "app/AudioMainForm.h"
#include "lang/Captions.h"
#include "lang/Language.h"
#include "settings/AppConfig.h"

namespace aurivo {

void TAudioMainForm::LanguageMenuClick(int index) {
  std::vector<MenuItem>& items = window_.languageMenu;
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return;
  for (int i = 0; i < window_.languageCount && static_cast<std::size_t>(i) < items.size(); ++i) {
    items[static_cast<std::size_t>(i)].checked = false;
  }
  items[static_cast<std::size_t>(index)].checked = true;
  services_.host.SetTrayMenu(TraySubmenu::kLanguage, items);

  // Two languages with one caption: the first of them is loaded.
  const std::u16string& caption = items[static_cast<std::size_t>(index)].caption;
  const std::vector<std::u16string>& folders = window_[MainControl::ListBoxLanguageMap].Items;
  for (std::size_t i = 0; i < items.size() && i < folders.size(); ++i) {
    if (items[i].caption == caption) {
      window_.currentLanguage = folders[i];
      break;
    }
  }
  LoadLanguageFile(services_.store, LanguageRootFolder(window_.programFolder, window_.LanguageFolderName),
                   window_.currentLanguage, window_.OldVersion, window_.MultiLanguage);
  ApplyCaptions(window_, Shown());
  ShowPage(window_, Shown(), window_.currentPage);
  SaveUserChoices(services_.store, services_.folders, UserConfigPath(services_.folders, perUserFolder_),
                  UserChoices{window_.currentLanguage, window_.currentSkin});
}

}  // namespace aurivo
