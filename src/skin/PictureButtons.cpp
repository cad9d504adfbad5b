/*
 * Draws buttons in the state of a setting, by picture and by label colour. Everything ends in
 * ApplyPictureEntry, which shows, loads, places and sizes one control; the toggle and the radio
 * groups only decide which entry it gets. Tags link a button's picture to its label, and the
 * tables here link a Tag to its skin keys and colour record. The first picture that fails to load
 * ends the call, with the controls already drawn left as they are.
 */
#include "skin/PictureButtons.h"

#include <array>
#include <span>
#include <string>

#include "skin/SkinApplication.h"

namespace aurivo {

namespace {

bool IsGivenName(const std::u16string& name) { return !name.empty() && name != u"(null)"; }

struct TwoStateButton {
  int tag;
  SkinKey up;
  SkinKey down;
  LabelKey colors;  // LabelKey::kCount: no label colour
};

const std::array<TwoStateButton, 9> kTwoStateButtons = {{
    {kEqEnableTag, SkinKey::EQEQENImageUp, SkinKey::EQEQENImageDown, LabelKey::LabelEQEnable},
    {kEq3DEnableTag, SkinKey::EQ3DENImageUp, SkinKey::EQ3DENImageDown, LabelKey::LableEQ3DEnable},
    // The FBM button takes the EQ-EN label's colours.
    {kFbmTag, SkinKey::D3FBMImageUp, SkinKey::D3FBMImageDown, LabelKey::LabelEQEnable},
    {kMicBoostTag, SkinKey::MicBoostImageUp, SkinKey::MicBoostImageDown, LabelKey::LabelMicBoost},
    {kMicMuteTag, SkinKey::MicMuteImageUp, SkinKey::MicMuteImageDown, LabelKey::LabelMicMute},
    {kVirtualEnableTag, SkinKey::VirtualEnableImageUp, SkinKey::VirtualEnableImageDown, LabelKey::Label7ch1Enable},
    {kClockwiseTag, SkinKey::VirtualClockwiseUpImage, SkinKey::VirtualClockwiseDownImage,
     LabelKey::LabelVirtualClockwise},
    {kCounterclockwiseTag, SkinKey::VirtualCounterclockwiseUpImage, SkinKey::VirtualCounterclockwiseDownImage,
     LabelKey::LabelVirtualCounterclockwise},
    {kLedTag, SkinKey::LedImageUp, SkinKey::LedImageDown, LabelKey::kCount},
}};

constexpr std::array<SkinKey, 4> kPresetUp = {SkinKey::EQS1ImageUp, SkinKey::EQS2ImageUp, SkinKey::EQS3ImageUp,
                                              SkinKey::EQS4ImageUp};
constexpr std::array<SkinKey, 4> kPresetDown = {SkinKey::EQS1ImageDown, SkinKey::EQS2ImageDown, SkinKey::EQS3ImageDown,
                                                SkinKey::EQS4ImageDown};
constexpr std::array<SkinKey, 5> kEffectUp = {
    SkinKey::EffectButtonNonImageUp, SkinKey::EffectButtonTheaterImageUp, SkinKey::EffectButtonBathroomImageUp,
    SkinKey::EffectButtonLivingroomImageUp, SkinKey::EffectButtonStoneGalleryImageUp};
constexpr std::array<SkinKey, 5> kEffectDown = {
    SkinKey::EffectButtonNonImageDown, SkinKey::EffectButtonTheaterImageDown, SkinKey::EffectButtonBathroomImageDown,
    SkinKey::EffectButtonLivingroomImageDown, SkinKey::EffectButtonStoneGalleryImageDown};
constexpr std::array<SkinKey, 5> kEffectPictures = {SkinKey::EffectPicNonImage, SkinKey::EffectPicTheaterImage,
                                                    SkinKey::EffectPicBathroomImage, SkinKey::EffectPicLivingroomImage,
                                                    SkinKey::EffectPicStoneGalleryImage};

// A row of buttons of which one is selected: their Tags follow each
// other from firstTag; the labels take the colours of one record.
struct RadioGroup {
  int firstTag;
  // up and down must be equally long: the drawing loop counts by up and uses the same index in
  // down. Position 0 belongs to firstTag.
  std::span<const SkinKey> up;
  std::span<const SkinKey> down;
  LabelKey colors;
};
constexpr RadioGroup kPresetGroup{kPresetS1Tag, kPresetUp, kPresetDown, LabelKey::LabelEQS1};
constexpr RadioGroup kEffectGroup{kEffectNothingTag, kEffectUp, kEffectDown, LabelKey::LabelEffectNothing};

// Draws button selected (1 for the first) down and the others up, and
// gives their labels the selected or normal colour.
Outcome ShowRadioGroup(SkinnedWindow& window, const RadioGroup& group, int selected) {
  // One record colours the whole row, so the labels of the other buttons ignore the colours in
  // their own records.
  const LABEL_TEXT_DEFINE& colors = window.MultiLanguage[group.colors];
  for (std::size_t index = 0; index < group.up.size(); ++index) {
    const int tag = group.firstTag + static_cast<int>(index);
    // selected counts from 1, so 0 or a number past the row draws every button up.
    const bool isSelected = static_cast<int>(index) + 1 == selected;
    if (Control* image = FindImageByTag(window.form, tag)) {
      const SkinPictureEntry& entry = window.skin[isSelected ? group.down[index] : group.up[index]];
      if (Outcome applied = ApplyPictureEntry(window, entry, *image); !applied.ok()) return applied;
    }
    if (Control* label = FindLabelByTag(window.form, tag)) {
      label->Font.color = isSelected ? colors.colorDown : colors.colorUp;
    }
  }
  return {};
}

}  // namespace

Outcome ApplyPictureEntry(SkinnedWindow& window, const SkinPictureEntry& entry, Control& image) {
  if (!IsGivenName(entry.fileName)) {
    image.Visible = false;
  } else {
    // A redraw (a skin switch, a profile load, a button's state) never
    // shows a picture of a page that is not shown.
    const bool onShownPage = entry.page == 0 || entry.page == window.currentPage;
    // A picture that does not follow page switching is made visible here whatever page its entry
    // names.
    image.Visible = onShownPage || !FollowsPageSwitching(window, image);
    if (Outcome loaded = LoadPictureInto(window, window.CurrentSkinFolder() + entry.fileName, image); !loaded.ok()) {
      return loaded;
    }
  }
  if (entry.hasLeft) image.Left = entry.left;
  if (entry.hasTop) image.Top = entry.top;
  // Automatic sizing goes off before a size is set and comes back only when the entry gives
  // neither dimension. This follows the load, so the natural size is that of the new picture. With
  // only a width given, the height is not set here.
  SetImageAutoSize(image, false);
  if (entry.hasWidth) image.Width = entry.width;
  if (entry.hasHeight) image.Height = entry.height;
  if (!entry.hasWidth && !entry.hasHeight) SetImageAutoSize(image, true);
  return {};
}

Outcome ToggleImageButton(SkinnedWindow& window, int tag, int& setting) {
  const TwoStateButton* button = nullptr;
  for (const TwoStateButton& candidate : kTwoStateButtons) {
    if (candidate.tag == tag) button = &candidate;
  }
  if (button == nullptr) return {};

  // Any value other than 0 counts as on, so a setting of 2 also goes to 0.
  const bool toUp = setting != 0;
  const SkinPictureEntry& entry = window.skin[toUp ? button->up : button->down];
  // Only an empty name skips the picture; "(null)" goes on to ApplyPictureEntry, which hides the
  // button.
  if (!entry.fileName.empty()) {
    if (Control* image = FindImageByTag(window.form, tag)) {
      if (Outcome applied = ApplyPictureEntry(window, entry, *image); !applied.ok()) return applied;
    }
  }
  // The setting changes after the picture is drawn, so a failed load returns with the setting and
  // the label colour untouched. A button with no control on the form still flips.
  setting = toUp ? 0 : 1;
  if (button->colors != LabelKey::kCount) {
    const LABEL_TEXT_DEFINE& record = window.MultiLanguage[button->colors];
    if (Control* label = FindLabelByTag(window.form, tag)) label->Font.color = toUp ? record.colorUp : record.colorDown;
  }
  return {};
}

Outcome ShowPresetButtons(SkinnedWindow& window, int preset) {
  if (Outcome shown = ShowRadioGroup(window, kPresetGroup, preset); !shown.ok()) return shown;
  // The check keeps the Tag within the four preset labels; for another number the current-setting
  // label keeps its text. The caption is copied from the preset's own label, so that label must
  // already carry its text.
  if (preset >= 1 && preset <= 4) {
    if (const Control* presetLabel = FindLabelByTag(window.form, kPresetS1Tag + preset - 1)) {
      SetLabelCaption(window[MainControl::SXLabel], presetLabel->Caption, window.host);
    }
  }
  return {};
}

Outcome ShowEffectButtons(SkinnedWindow& window, int effect) {
  if (Outcome shown = ShowRadioGroup(window, kEffectGroup, effect); !shown.ok()) return shown;
  // The range check protects the array index: effect 1 uses entry 0 and effect 5 entry 4. Outside
  // it the illustration stays as it was.
  if (effect >= 1 && effect <= 5) {
    const SkinPictureEntry& entry = window.skin[kEffectPictures[static_cast<std::size_t>(effect - 1)]];
    return ApplyPictureEntry(window, entry, window[MainControl::EffectPicImage]);
  }
  return {};
}

}  // namespace aurivo
