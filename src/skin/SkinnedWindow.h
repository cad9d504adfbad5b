// The main window's look as the skin, picture-button and caption
// operations see it: the controls, the loaded skin and language, the
// folders they come from, and the services they use. The main window owns
// one and hands it, with the settings to show, to those operations.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lang/Language.h"
#include "platform/api/Folders.h"
#include "platform/api/Pictures.h"
#include "platform/api/ProfileStore.h"
#include "platform/api/WindowHost.h"
#include "skin/SkinDescription.h"
#include "ui/MainFormLayout.h"
#include "base/Outcome.h"

namespace aurivo {

// The settings and the device state the pictures and captions show,
// copied from the sound settings by the caller.
struct ShownSettings {
  int EqEnabled = 0;
  int D3Enabled = 0;
  int FbmOn = 0;
  int CurrentPreset = 1;  // 1..4
  int CurrentEffect = 1;  // 1 Nothing, 2 Theater, 3 Bathroom, 4 Living room, 5 StoneGallery
  int MicBoostOn = 0;
  int MicMuteOn = 0;
  int MicVolumePercent = 0;
  int VirtualEnabled = 0;
  int RotateClockwise = 0;
  int RotateCounterclockwise = 0;
  int LedOn = 1;
  int DeviceActive = 0;
};

// The pictures of the skin in use: each file is decoded once and shared by
// every control that shows it. Their pixels together stay within budget,
// which is generous for any real skin (a few large backgrounds) and keeps
// a hostile one from making the program hold gigabytes.
inline constexpr std::int64_t kSkinPixelBudget = std::int64_t{1} << 26;  // 256 MiB of RGBA

// A picture file's picture, and the one of its "name@2x.ext" sibling made
// for twice the density (none when the skin has no such sibling, or one
// that cannot be used: not a picture, not exactly twice the size, or
// beyond the budget).
struct SkinPicture {
  std::shared_ptr<const Picture> picture;
  std::shared_ptr<const Picture> picture2x;
};

struct SkinPictures {
  std::u16string folder;  // the skin folder the pictures belong to
  std::map<std::u16string, SkinPicture> byPath;
  std::int64_t pixels = 0;
  std::int64_t budget = kSkinPixelBudget;
};

struct SkinnedWindow {
  SkinnedWindow(ProfileStore& profileStore, Folders& folderService, Pictures& pictureService, WindowHost& windowHost)
      : store(profileStore), folders(folderService), pictures(pictureService), host(windowHost) {}

  ProfileStore& store;
  Folders& folders;
  Pictures& pictures;
  WindowHost& host;

  // Where skins and languages are, and which are in use.
  std::u16string programFolder;  // with a trailing backslash
  std::u16string SkinFolderName;
  std::u16string LanguageFolderName;
  std::u16string currentSkin;      // at most 127 characters
  std::u16string currentLanguage;  // at most 127 characters
  int OldVersion = 0;              // old-layout flag of the program configuration
  bool vistaOrLater = true;        // Windows Vista or later (font scaling)

  Form form = BuildMainForm();
  Form aboutForm = BuildAboutForm();
  SkinDescription skin;
  SkinPictures skinPictures;
  CLanguage MultiLanguage;
  std::vector<MenuItem> skinMenu;
  int SkinCount = 0;
  std::vector<MenuItem> languageMenu;
  int languageCount = 0;

  int currentPage = 1;  // 1 EQ, 2 Effect, 3 Mic, 4 Virtual 7.1, 5 3D
  int AlphaMode = -1;   // 3D coupling modes: 0 Indep, 1 Dep, 2 Inv, -1 not stepped yet
  int BetaMode = -1;

  // programFolder + SkinFolderName + "\" + currentSkin + "\".
  std::u16string CurrentSkinFolder() const;
  // The program configuration file next to the program.
  std::u16string ProgramConfig() const;
  Control& operator[](MainControl id) { return At(form, id); }
};

// Loads the picture at path into image (see SetPicture), decoding the file
// only when the current skin has not decoded it yet; a picture that cannot
// be loaded, or that would take the skin's pictures past their budget, is
// the picture error, and image is unchanged. The file's "name@2x.ext"
// sibling, when it is a picture of exactly twice the size that fits the
// budget too, becomes image's picture2x (when the host draws above 100 %);
// any other sibling is passed over, so a skin with a missing or broken one
// still shows its 1x pictures.
Outcome LoadPictureInto(SkinnedWindow& window, const std::u16string& path, Control& image);

}  // namespace aurivo
