/*
 * Puts a whole skin on the main window and, where the configuration asks for it, cuts the window
 * to the skin's outline. One table pairs each picture control with its skin keys and with the
 * setting that chooses between them; ChoosePictureEntries resolves it into entries, and ApplySkin
 * draws these one by one through ApplyPictureEntry. The same table answers which pictures follow
 * page switching. The outline comes last, because the client size is taken from the background
 * picture loaded just before. An error stops the work where it is, and nothing already drawn is
 * undone.
 */
#include "skin/SkinApplication.h"

#include <cstdint>

#include "base/FilePath.h"
#include "base/RegularFile.h"
#include "settings/AppConfig.h"
#include "settings/ProfileValues.h"
#include "skin/PictureButtons.h"

namespace aurivo {

namespace {

// How a control's entry is chosen.
enum class Choice {
  kSingle,            // its one entry (up)
  kUp,                // momentary button: the Up entry
  kLed,               // LedOn
  kEqEnabled,         // EqEnabled
  kD3Enabled,         // D3Enabled
  kFbm,               // FbmOn
  kPreset,            // CurrentPreset == index
  kEffect,            // CurrentEffect == index
  // The row's own key is not read for this choice; the entry comes from kEffectPictures.
  kEffectPicture,     // the entry of CurrentEffect
  kMicBoost,          // MicBoostOn
  kMicMute,           // MicMuteOn
  kVirtual,           // VirtualEnabled
  kClockwise,         // RotateClockwise
  kCounterclockwise,  // RotateCounterclockwise
  // The picture itself may then be replaced by ShowCouplingMode, according to the window's mode.
  kAlphaMode,         // the Indep entry places it
  kBetaMode,
};

// One row of the table: a control, the rule that picks its entry, and the keys the rule picks
// from. A new picture control needs a row here to be drawn by ApplySkin.
struct SkinnedControl {
  MainControl control;
  Choice choice;
  SkinKey up;
  SkinKey down;  // kCount when the control has one entry
  int index;     // preset or effect number
  // True for the 3D page's pictures, which FollowsPageSwitching reports as not following the page.
  bool threeDPage;
};

using C = MainControl;
using S = SkinKey;
// Stands in the down column and must never index the skin. That holds as long as rows using it
// have a choice that does not go through pair in Chosen.
constexpr S kNoKey = SkinKey::kCount;

// The picture controls in the order of their first key in the skin file.
const SkinnedControl kSkinnedControls[] = {
    {C::MainFormImage, Choice::kSingle, S::MainFormImage, kNoKey, 0, false},
    {C::CloseImage, Choice::kUp, S::CloseImageUp, S::CloseImageDown, 0, false},
    {C::MinimizeImage, Choice::kUp, S::MinimizeImageUp, S::MinimizeImageDown, 0, false},
    {C::DeviceActiveImage, Choice::kSingle, S::DeviceActiveImage, kNoKey, 0, false},
    {C::Menu1Image, Choice::kUp, S::Menu1ImageUp, S::Menu1ImageDown, 0, false},
    {C::Menu2Image, Choice::kUp, S::Menu2ImageUp, S::Menu2ImageDown, 0, false},
    {C::Menu3Image, Choice::kUp, S::Menu3ImageUp, S::Menu3ImageDown, 0, false},
    {C::LogoImage, Choice::kSingle, S::LogoImage, kNoKey, 0, false},
    {C::LEDImage, Choice::kLed, S::LedImageUp, S::LedImageDown, 0, false},
    {C::Back_EQImage, Choice::kSingle, S::Back_EQImage, kNoKey, 0, false},
    {C::EQEQENImage, Choice::kEqEnabled, S::EQEQENImageUp, S::EQEQENImageDown, 0, false},
    {C::EQ3DENImage, Choice::kD3Enabled, S::EQ3DENImageUp, S::EQ3DENImageDown, 0, false},
    {C::EQResetImage, Choice::kUp, S::EQResetImageUp, S::EQResetImageDown, 0, false},
    {C::EQS1Image, Choice::kPreset, S::EQS1ImageUp, S::EQS1ImageDown, 1, false},
    {C::EQS2Image, Choice::kPreset, S::EQS2ImageUp, S::EQS2ImageDown, 2, false},
    {C::EQS3Image, Choice::kPreset, S::EQS3ImageUp, S::EQS3ImageDown, 3, false},
    {C::EQS4Image, Choice::kPreset, S::EQS4ImageUp, S::EQS4ImageDown, 4, false},
    {C::EQButtonLineImage1, Choice::kSingle, S::EQButtonLineImage1, kNoKey, 0, false},
    {C::EQButtonLineImage2, Choice::kSingle, S::EQButtonLineImage2, kNoKey, 0, false},
    {C::EQButtonLineImage3, Choice::kSingle, S::EQButtonLineImage3, kNoKey, 0, false},
    {C::EQButtonLineImage4, Choice::kSingle, S::EQButtonLineImage4, kNoKey, 0, false},
    {C::EQButtonLineImage5, Choice::kSingle, S::EQButtonLineImage5, kNoKey, 0, false},
    {C::EQGraduationImage, Choice::kSingle, S::EQGraduationImage, kNoKey, 0, false},
    {C::EQ60HzBarImage, Choice::kSingle, S::EQ60HzBarImage, kNoKey, 0, false},
    {C::EQ300HzBarImage, Choice::kSingle, S::EQ300HzBarImage, kNoKey, 0, false},
    {C::EQ1200HzBarImage, Choice::kSingle, S::EQ1200HzBarImage, kNoKey, 0, false},
    {C::EQ3600HzBarImage, Choice::kSingle, S::EQ3600HzBarImage, kNoKey, 0, false},
    {C::EQ12000HzBarImage, Choice::kSingle, S::EQ12000HzBarImage, kNoKey, 0, false},
    {C::EQ60HzSliderImage, Choice::kSingle, S::EQ60HzSliderImage, kNoKey, 0, false},
    {C::EQ300HzSliderImage, Choice::kSingle, S::EQ300HzSliderImage, kNoKey, 0, false},
    {C::EQ1200HzSliderImage, Choice::kSingle, S::EQ1200HzSliderImage, kNoKey, 0, false},
    {C::EQ3600HzSliderImage, Choice::kSingle, S::EQ3600HzSliderImage, kNoKey, 0, false},
    {C::EQ12000HzSliderImage, Choice::kSingle, S::EQ12000HzSliderImage, kNoKey, 0, false},
    {C::Back_3DImage, Choice::kSingle, S::Back_3DImage, kNoKey, 0, true},
    {C::D33DENImage, Choice::kD3Enabled, S::D33DENImageUp, S::D33DENImageDown, 0, true},
    {C::D3FBMImage, Choice::kFbm, S::D3FBMImageUp, S::D3FBMImageDown, 0, true},
    {C::D3ResetImage, Choice::kUp, S::D3ResetImageUp, S::D3ResetImageDown, 0, true},
    {C::D3LChannelImage, Choice::kSingle, S::D3LChannelImage, kNoKey, 0, true},
    {C::D3RChannelImage, Choice::kSingle, S::D3RChannelImage, kNoKey, 0, true},
    {C::D3ConnectionImage, Choice::kSingle, S::D3ConnectionImage, kNoKey, 0, true},
    {C::D3AlphaImage, Choice::kAlphaMode, S::D3AlphaIndepImage, kNoKey, 0, true},
    {C::D3BetaImage, Choice::kBetaMode, S::D3BetaIndepImage, kNoKey, 0, true},
    {C::D3ButtonLineImage1, Choice::kSingle, S::D3ButtonLineImage1, kNoKey, 0, true},
    {C::D3ButtonLineImage2, Choice::kSingle, S::D3ButtonLineImage2, kNoKey, 0, true},
    {C::D3LAlphaGraduationImage, Choice::kSingle, S::D3LAlphaGraduationImage, kNoKey, 0, true},
    {C::D3LBetaGraduationImage, Choice::kSingle, S::D3LBetaGraduationImage, kNoKey, 0, true},
    {C::D3RAlphaGraduationImage, Choice::kSingle, S::D3RAlphaGraduationImage, kNoKey, 0, true},
    {C::D3RBetaGraduationImage, Choice::kSingle, S::D3RBetaGraduationImage, kNoKey, 0, true},
    {C::D3LAlphaBarImage, Choice::kSingle, S::D3LAlphaBarImage, kNoKey, 0, true},
    {C::D3LBetaBarImage, Choice::kSingle, S::D3LBetaBarImage, kNoKey, 0, true},
    {C::D3RAlphaBarImage, Choice::kSingle, S::D3RAlphaBarImage, kNoKey, 0, true},
    {C::D3RBetaBarImage, Choice::kSingle, S::D3RBetaBarImage, kNoKey, 0, true},
    {C::D3LAlphaSliderImage, Choice::kSingle, S::D3LAlphaSliderImage, kNoKey, 0, true},
    {C::D3LBetaSliderImage, Choice::kSingle, S::D3LBetaSliderImage, kNoKey, 0, true},
    {C::D3RAlphaSliderImage, Choice::kSingle, S::D3RAlphaSliderImage, kNoKey, 0, true},
    {C::D3RBetaSliderImage, Choice::kSingle, S::D3RBetaSliderImage, kNoKey, 0, true},
    {C::Back_EffectImage, Choice::kSingle, S::Back_EffectImage, kNoKey, 0, false},
    // The effect buttons go by Tag (15 + effect): the pictures named after
    // StoneGallery and Bathroom carry the Bathroom and StoneGallery Tags.
    {C::EffectButtonNonImage, Choice::kEffect, S::EffectButtonNonImageUp, S::EffectButtonNonImageDown, 1, false},
    {C::EffectButtonTheaterImage, Choice::kEffect, S::EffectButtonTheaterImageUp, S::EffectButtonTheaterImageDown, 2,
     false},
    {C::EffectButtonStoneGalleryImage, Choice::kEffect, S::EffectButtonBathroomImageUp,
     S::EffectButtonBathroomImageDown, 3, false},
    {C::EffectButtonLivingroomImage, Choice::kEffect, S::EffectButtonLivingroomImageUp,
     S::EffectButtonLivingroomImageDown, 4, false},
    {C::EffectButtonBathroomImage, Choice::kEffect, S::EffectButtonStoneGalleryImageUp,
     S::EffectButtonStoneGalleryImageDown, 5, false},
    {C::EffectButtonLineImage1, Choice::kSingle, S::EffectButtonLineImage1, kNoKey, 0, false},
    {C::EffectButtonLineImage2, Choice::kSingle, S::EffectButtonLineImage2, kNoKey, 0, false},
    {C::EffectButtonLineImage3, Choice::kSingle, S::EffectButtonLineImage3, kNoKey, 0, false},
    {C::EffectButtonLineImage4, Choice::kSingle, S::EffectButtonLineImage4, kNoKey, 0, false},
    {C::EffectPicImage, Choice::kEffectPicture, S::EffectPicNonImage, kNoKey, 0, false},
    {C::Back_MicImage, Choice::kSingle, S::Back_MicImage, kNoKey, 0, false},
    {C::MicBoostImage, Choice::kMicBoost, S::MicBoostImageUp, S::MicBoostImageDown, 0, false},
    {C::MicMuteImage, Choice::kMicMute, S::MicMuteImageUp, S::MicMuteImageDown, 0, false},
    {C::MicButtonLineImage, Choice::kSingle, S::MicButtonLineImage, kNoKey, 0, false},
    {C::MicPicImage, Choice::kSingle, S::MicPicImage, kNoKey, 0, false},
    {C::MicProgressImage, Choice::kSingle, S::MicProgressImage, kNoKey, 0, false},
    {C::MicGainImage, Choice::kSingle, S::MicGainImage, kNoKey, 0, false},
    {C::MicGraduationImage, Choice::kSingle, S::MicGraduationImage, kNoKey, 0, false},
    {C::MicBarImage, Choice::kSingle, S::MicBarImage, kNoKey, 0, false},
    {C::MicSliderImage, Choice::kSingle, S::MicSliderImage, kNoKey, 0, false},
    {C::MicValueImage, Choice::kSingle, S::MicValueImage, kNoKey, 0, false},
    {C::Back_Virtual7p1Image, Choice::kSingle, S::Back_Virtual7p1Image, kNoKey, 0, false},
    {C::VirtualEnableImage, Choice::kVirtual, S::VirtualEnableImageUp, S::VirtualEnableImageDown, 0, false},
    {C::VirtualClockwiseImage, Choice::kClockwise, S::VirtualClockwiseUpImage, S::VirtualClockwiseDownImage, 0, false},
    {C::VirtualCounterclockwiseImage, Choice::kCounterclockwise, S::VirtualCounterclockwiseUpImage,
     S::VirtualCounterclockwiseDownImage, 0, false},
    {C::VirtualResetImage, Choice::kUp, S::VirtualResetUpImage, S::VirtualResetDownImage, 0, false},
    {C::VirtualPicImage, Choice::kSingle, S::VirtualPicImage, kNoKey, 0, false},
    {C::VirtualCImage, Choice::kSingle, S::VirtualCImage, kNoKey, 0, false},
    {C::VirtualLImage, Choice::kSingle, S::VirtualLImage, kNoKey, 0, false},
    {C::VirtualLSImage, Choice::kSingle, S::VirtualLSImage, kNoKey, 0, false},
    {C::VirtualLBImage, Choice::kSingle, S::VirtualLBImage, kNoKey, 0, false},
    {C::VirtualRBImage, Choice::kSingle, S::VirtualRBImage, kNoKey, 0, false},
    {C::VirtualRSImage, Choice::kSingle, S::VirtualRSImage, kNoKey, 0, false},
    {C::VirtualRImage, Choice::kSingle, S::VirtualRImage, kNoKey, 0, false},
    {C::VirtualSUBImage, Choice::kSingle, S::VirtualSUBImage, kNoKey, 0, false},
};

// In the order of the effect numbers, so CurrentEffect - 1 is the index; effect 3 takes the
// Bathroom picture.
constexpr std::array<SkinKey, 5> kEffectPictures = {SkinKey::EffectPicNonImage, SkinKey::EffectPicTheaterImage,
                                                    SkinKey::EffectPicBathroomImage, SkinKey::EffectPicLivingroomImage,
                                                    SkinKey::EffectPicStoneGalleryImage};

// Turns a row and the current settings into a pointer to an entry inside skin, or null when no
// entry applies. No control is touched, so the choice depends on the arguments alone.
const SkinPictureEntry* Chosen(const SkinnedControl& row, const SkinDescription& skin, const ShownSettings& s) {
  // Exactly 1 selects the Down entry and any other value the Up entry. The preset and effect rows
  // turn their comparison into 1 or 0 to use the same rule: with CurrentPreset 2, only the row
  // with index 2 gets its Down entry.
  auto pair = [&](int setting) { return &skin[setting == 1 ? row.down : row.up]; };
  switch (row.choice) {
    case Choice::kSingle:
    case Choice::kUp:
    case Choice::kAlphaMode:
    case Choice::kBetaMode: return &skin[row.up];
    case Choice::kLed: return pair(s.LedOn);
    case Choice::kEqEnabled: return pair(s.EqEnabled);
    case Choice::kD3Enabled: return pair(s.D3Enabled);
    case Choice::kFbm: return pair(s.FbmOn);
    case Choice::kPreset: return pair(s.CurrentPreset == row.index ? 1 : 0);
    case Choice::kEffect: return pair(s.CurrentEffect == row.index ? 1 : 0);
    case Choice::kEffectPicture:
      // Without this check an effect of 0 would index the array far out of range. Null makes
      // ApplySkin skip the control, so it keeps its present picture.
      if (s.CurrentEffect < 1 || s.CurrentEffect > 5) return nullptr;
      return &skin[kEffectPictures[static_cast<std::size_t>(s.CurrentEffect - 1)]];
    case Choice::kMicBoost: return pair(s.MicBoostOn);
    case Choice::kMicMute: return pair(s.MicMuteOn);
    case Choice::kVirtual: return pair(s.VirtualEnabled);
    case Choice::kClockwise: return pair(s.RotateClockwise);
    case Choice::kCounterclockwise: return pair(s.RotateCounterclockwise);
  }
  return nullptr;
}

// The coupling-mode picture of mode 1 (Dep) or 2 (Inv), which live in the
// skin's "3D" sub-folder; Indep (0) and not yet stepped (-1) show the
// entry itself.
Outcome ShowCouplingMode(SkinnedWindow& window, Control& image, int mode, SkinKey dep, SkinKey inv) {
  if (mode != 1 && mode != 2) return {};
  const SkinPictureEntry& entry = window.skin[mode == 1 ? dep : inv];
  // A skin without a picture for this mode keeps the Indep picture that was loaded before.
  if (entry.fileName.empty()) return {};
  // Only the picture is exchanged. Position, size settings and visibility stay as the Indep entry
  // set them, and those of the Dep or Inv entry are not used.
  return LoadPictureInto(window, window.CurrentSkinFolder() + u"3D\\" + entry.fileName, image);
}

// Region files are a few kilobytes; anything past this is not an outline.
constexpr std::uintmax_t kMaxRegionFileBytes = 16u << 20;

// Reads four bytes, lowest first, whatever the machine's own byte order: 20 00 00 00 in hex gives
// 32. The caller must make sure that offset + 4 does not pass the end.
std::int32_t ReadInt32(std::string_view bytes, std::size_t offset) {
  std::uint32_t value = 0;
  // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the
  // higher bytes, and the unsigned shift keeps the top byte from overflowing a signed type.
  for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{static_cast<unsigned char>(bytes[offset + i])} << (8 * i);
  return static_cast<std::int32_t>(value);
}

}  // namespace

// Gives one element per table row, in table order, including rows whose entry is null. The
// elements point into skin, so they are valid only while that description lives and its entries
// stay in place.
std::vector<ChosenPicture> ChoosePictureEntries(const SkinDescription& skin, const ShownSettings& settings) {
  std::vector<ChosenPicture> chosen;
  chosen.reserve(std::size(kSkinnedControls));
  for (const SkinnedControl& row : kSkinnedControls) {
    chosen.push_back({row.control, Chosen(row, skin, settings), row.threeDPage});
  }
  return chosen;
}

// Finds the control by its address, so image must be the form's own control and not a copy.
// ApplyPictureEntry uses the answer to decide whether a picture of another page has to be hidden.
bool FollowsPageSwitching(const SkinnedWindow& window, const Control& image) {
  for (const SkinnedControl& row : kSkinnedControls) {
    if (&At(window.form, row.control) == &image) return !row.threeDPage;
  }
  // A picture outside the table is not tied to page switching, so ApplyPictureEntry shows it
  // whenever its entry names a file.
  return false;
}

Outcome ApplySkin(SkinnedWindow& window, const ShownSettings& settings) {
  // The level bar starts empty, whatever width the skin gives it.
  SkinPictureEntry& progress = window.skin[SkinKey::MicProgressImage];
  // This changes the loaded skin itself, not a copy, so later redraws from this entry also start
  // at width 0. It has to come before the entries are applied.
  progress.width = 0;
  // Without the flag the width of 0 would be ignored, and an entry with no height either would
  // take the picture's natural size.
  progress.hasWidth = 1;

  for (const ChosenPicture& chosen : ChoosePictureEntries(window.skin, settings)) {
    if (chosen.entry == nullptr) continue;
    Control& image = window[chosen.control];
    if (Outcome applied = ApplyPictureEntry(window, *chosen.entry, image); !applied.ok()) return applied;
    // The coupling picture has to follow ApplyPictureEntry, which loads the Indep picture and
    // would otherwise overwrite it.
    if (chosen.control == MainControl::D3AlphaImage) {
      if (Outcome shown =
              ShowCouplingMode(window, image, window.AlphaMode, SkinKey::D3AlphaDepImage, SkinKey::D3AlphaInvImage);
          !shown.ok()) {
        return shown;
      }
    } else if (chosen.control == MainControl::D3BetaImage) {
      if (Outcome shown =
              ShowCouplingMode(window, image, window.BetaMode, SkinKey::D3BetaDepImage, SkinKey::D3BetaInvImage);
          !shown.ok()) {
        return shown;
      }
    }
  }

  // With a value of 0 neither the region nor the client size is touched here, so both stay as they
  // were before the skin was applied.
  const int regionCut = CLibraryDecimal(ReadConfigText(window.store, window.ProgramConfig(), kRegionCutKey));
  if (regionCut != 0) return ApplyWindowRegion(window, RegionFilePath(window));
  return {};
}

// Reads an outline laid out like the Windows RGNDATA structure: a 32-byte header, then rectangles
// of 16 bytes each. Returns nothing when the header does not fit, the data is too short or no
// usable rectangle remains, so a returned list is never empty.
std::optional<std::vector<RegionRect>> ParseRegionData(std::string_view bytes) {
  constexpr std::size_t kHeaderBytes = 32;
  constexpr std::size_t kRectBytes = 16;
  // This also keeps the subtraction in the count check below from wrapping around.
  if (bytes.size() < kHeaderBytes) return std::nullopt;
  if (ReadInt32(bytes, 0) != static_cast<std::int32_t>(kHeaderBytes) || ReadInt32(bytes, 4) != 1) return std::nullopt;
  const auto count = static_cast<std::uint32_t>(ReadInt32(bytes, 8));
  // Dividing the space left, instead of multiplying the count, cannot overflow, and it bounds the
  // reserve below. A file of 100 bytes has room for (100 - 32) / 16 = 4 rectangles, so a count of
  // 5 is refused. A count stored as -1 reads as 4294967295 and is refused too.
  if (count > (bytes.size() - kHeaderBytes) / kRectBytes) return std::nullopt;
  std::vector<RegionRect> rects;
  rects.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderBytes + i * kRectBytes;
    const RegionRect rect{ReadInt32(bytes, at), ReadInt32(bytes, at + 4), ReadInt32(bytes, at + 8),
                          ReadInt32(bytes, at + 12)};
    // Rectangles without area, or with their edges swapped, are dropped singly and the rest still
    // count.
    if (rect.left < rect.right && rect.top < rect.bottom) rects.push_back(rect);
  }
  if (rects.empty()) return std::nullopt;
  return rects;
}

// A file that cannot be read is an error and leaves region and size unchanged. A file that is read
// but holds no valid outline is not: the window becomes rectangular and is still resized.
Outcome ApplyWindowRegion(SkinnedWindow& window, const std::u16string& path) {
  std::string bytes;
  const FileRead read = ReadRegularFile(path, kMaxRegionFileBytes, bytes);
  if (read == FileRead::kNotRegular) {
    return PlatformError{ErrorKind::kFileOpen, u"Cannot open file \"" + path + u"\": it is not a regular file"};
  }
  if (read == FileRead::kMissing || read == FileRead::kFailed) {
    return PlatformError{ErrorKind::kFileOpen, u"Cannot open file \"" + path + u"\""};
  }
  // A file too large to be an outline leaves the window rectangular.
  std::optional<std::vector<RegionRect>> rects;
  // Only a complete read is parsed; for the remaining result rects stays empty, just as after data
  // that does not parse.
  if (read == FileRead::kRead) rects = ParseRegionData(bytes);
  window.host.SetWindowRegion(rects ? *rects : std::vector<RegionRect>());

  // The size comes from the background's picture, not from the outline's rectangles, so that
  // picture must be loaded before this call.
  const Control& background = window[MainControl::MainFormImage];
  window.form.ClientWidth = PictureWidth(background);
  window.form.ClientHeight = PictureHeight(background);
  // The form's fields and the host's window are set to the same numbers and have to be changed
  // together.
  window.host.SetClientSize(window.form.ClientWidth, window.form.ClientHeight);
  return {};
}

// The name is appended directly, so the skin folder has to end with its separator.
std::u16string RegionFilePath(const SkinnedWindow& window) {
  return window.CurrentSkinFolder() + u"MainForm_Frame.rgn";
}

}  // namespace aurivo
