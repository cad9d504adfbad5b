// A skin: a folder of pictures described by "SkinSetting.ini", which names
// a picture, a place, a size and a page for every picture control of the
// main window and gives the geometry of the sliders and of the virtual 7.1
// circle. This reads a skin's description and lists the installed skins.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/api/Folders.h"
#include "platform/api/ProfileStore.h"
#include "platform/api/WindowHost.h"
#include "base/Outcome.h"

namespace aurivo {

// One picture key after parsing.
struct SkinPictureEntry {
  std::u16string fileName;  // at most 63 characters; empty when not given
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t page = 0;  // 0 every page, 1 EQ, 2 Effect, 3 Mic, 4 Virtual 7.1, 5 3D
  std::uint8_t hasLeft = 0;
  std::uint8_t hasTop = 0;
  std::uint8_t hasWidth = 0;
  std::uint8_t hasHeight = 0;
};

inline constexpr std::size_t kSkinFileNameChars = 63;

// Every picture key of "SkinSetting.ini" in the order it is read. The
// enumerator is named like the key; "LogoImage" of section "About" is
// AboutLogoImage.
enum class SkinKey : std::size_t {
  MainFormImage,
  CloseImageUp,
  CloseImageDown,
  MinimizeImageUp,
  MinimizeImageDown,
  DeviceActiveImage,
  Menu1ImageUp,
  Menu1ImageDown,
  Menu2ImageUp,
  Menu2ImageDown,
  Menu3ImageUp,
  Menu3ImageDown,
  LogoImage,
  LedImageUp,
  LedImageDown,
  Back_EQImage,
  EQEQENImageUp,
  EQEQENImageDown,
  EQ3DENImageUp,
  EQ3DENImageDown,
  EQResetImageUp,
  EQResetImageDown,
  EQS1ImageUp,
  EQS1ImageDown,
  EQS2ImageUp,
  EQS2ImageDown,
  EQS3ImageUp,
  EQS3ImageDown,
  EQS4ImageUp,
  EQS4ImageDown,
  EQButtonLineImage1,
  EQButtonLineImage2,
  EQButtonLineImage3,
  EQButtonLineImage4,
  EQButtonLineImage5,
  EQGraduationImage,
  EQ60HzBarImage,
  EQ300HzBarImage,
  EQ1200HzBarImage,
  EQ3600HzBarImage,
  EQ12000HzBarImage,
  EQ60HzSliderImage,
  EQ300HzSliderImage,
  EQ1200HzSliderImage,
  EQ3600HzSliderImage,
  EQ12000HzSliderImage,
  Back_3DImage,
  D33DENImageUp,
  D33DENImageDown,
  D3FBMImageUp,
  D3FBMImageDown,
  D3ResetImageUp,
  D3ResetImageDown,
  D3LChannelImage,
  D3RChannelImage,
  D3ConnectionImage,
  D3AlphaIndepImage,
  D3AlphaDepImage,
  D3AlphaInvImage,
  D3BetaIndepImage,
  D3BetaDepImage,
  D3BetaInvImage,
  D3ButtonLineImage1,
  D3ButtonLineImage2,
  D3LAlphaGraduationImage,
  D3LBetaGraduationImage,
  D3RAlphaGraduationImage,
  D3RBetaGraduationImage,
  D3LAlphaBarImage,
  D3LBetaBarImage,
  D3RAlphaBarImage,
  D3RBetaBarImage,
  D3LAlphaSliderImage,
  D3LBetaSliderImage,
  D3RAlphaSliderImage,
  D3RBetaSliderImage,
  Back_EffectImage,
  EffectButtonNonImageUp,
  EffectButtonNonImageDown,
  EffectButtonTheaterImageUp,
  EffectButtonTheaterImageDown,
  EffectButtonBathroomImageUp,
  EffectButtonBathroomImageDown,
  EffectButtonLivingroomImageUp,
  EffectButtonLivingroomImageDown,
  EffectButtonStoneGalleryImageUp,
  EffectButtonStoneGalleryImageDown,
  EffectButtonLineImage1,
  EffectButtonLineImage2,
  EffectButtonLineImage3,
  EffectButtonLineImage4,
  EffectPicNonImage,
  EffectPicTheaterImage,
  EffectPicBathroomImage,
  EffectPicLivingroomImage,
  EffectPicStoneGalleryImage,
  Back_MicImage,
  MicBoostImageUp,
  MicBoostImageDown,
  MicMuteImageUp,
  MicMuteImageDown,
  MicButtonLineImage,
  MicPicImage,
  MicProgressImage,
  MicGainImage,
  MicGraduationImage,
  MicBarImage,
  MicSliderImage,
  MicValueImage,
  Back_Virtual7p1Image,
  VirtualEnableImageUp,
  VirtualEnableImageDown,
  VirtualClockwiseUpImage,
  VirtualClockwiseDownImage,
  VirtualCounterclockwiseUpImage,
  VirtualCounterclockwiseDownImage,
  VirtualResetUpImage,
  VirtualResetDownImage,
  VirtualPicImage,
  VirtualCImage,
  VirtualLImage,
  VirtualLSImage,
  VirtualLBImage,
  VirtualRBImage,
  VirtualRSImage,
  VirtualRImage,
  VirtualSUBImage,
  AboutLogoImage,
  kCount
};

inline constexpr std::size_t kSkinKeyCount = static_cast<std::size_t>(SkinKey::kCount);

// The sliders' tracks and the virtual 7.1 circle, in client pixels.
struct SkinGeometry {
  std::int32_t EqTrackTop = 0;
  std::int32_t EqTrackLength = 0;
  std::int32_t EqTrackLength3D = 0;  // the copy the 3D value labels use
  std::int32_t MicTrackTop = 0;
  std::int32_t MicTrackLength = 0;
  std::int32_t MicProgressLength = 0;
  std::int32_t VirtualCenterX = 0;
  std::int32_t VirtualCenterY = 0;
  std::int32_t VirtualRadius = 0;
  std::int32_t PreviousVirtualRadius = 1;
};

struct SkinDescription {
  std::array<SkinPictureEntry, kSkinKeyCount> entries;
  SkinGeometry geometry;

  SkinPictureEntry& operator[](SkinKey key) { return entries[static_cast<std::size_t>(key)]; }
  const SkinPictureEntry& operator[](SkinKey key) const { return entries[static_cast<std::size_t>(key)]; }
};

// The page of each section: Main 0, EQ 1, Effect 2, Mic 3, Virtual7ch1 4,
// 3D 5, About 0.
struct SkinKeyInfo {
  const char16_t* section;
  const char16_t* key;
  int sectionPage;
};
const SkinKeyInfo& InfoOf(SkinKey key);

// Fills entry from the items of one value: file name, left, top, width,
// height, page. Numbers are read the C library's way (leading blanks and a
// sign, then digits up to the first other character; no digit is 0) and
// held to the coordinate and extent ranges (ui/ValueRanges.h); an empty or
// missing item leaves its field unset. With the old-layout flag set, a
// section other than page 0 moves a given left by 392 and a given top by
// 104.
void ParsePictureValue(SkinPictureEntry& entry, std::span<const std::u16string> items, std::size_t count,
                       int sectionPage, int oldVersion);

// Reads file ("...\SkinSetting.ini") into skin: every entry is cleared,
// then every key is read in order. A missing file, section or picture key
// leaves entries empty. A special key that is missing, short of items or
// not decimal ends the load with the integer conversion error; the keys
// before it stay read. Track tops and the circle's centre are held to the
// coordinate range, lengths and the radius to the extent range.
Outcome LoadSkinDescription(ProfileStore& store, const std::u16string& file, int oldVersion, SkinDescription& skin);

// The skin root folder: programFolder + skinFolderName + "\".
std::u16string SkinRootFolder(const std::u16string& programFolder, const std::u16string& skinFolderName);

// Lists the skins (sub-folders of skinRoot, sorted without regard to
// case) into items, ticking the one named currentSkin exactly, else the
// first, and hands them to the host's Skin submenu. A missing root is an
// error; a root without sub-folders gives an empty menu.
Outcome BuildSkinMenu(Folders& folders, WindowHost& host, const std::u16string& skinRoot,
                      const std::u16string& currentSkin, std::vector<MenuItem>& items, int& SkinCount);

// The application and tray icons from iconFile (programFolder +
// InstallIconFileName); an icon that cannot be loaded is an error.
Outcome LoadApplicationIcons(WindowHost& host, const std::u16string& iconFile);

// Reads a number the C library's way: leading white space, an optional
// sign, the digits up to the first other character (none: 0); values
// beyond 32 bits saturate.
int CLibraryDecimal(std::u16string_view text);

}  // namespace aurivo
