#include "skin/PictureButtons.h"

#include <array>
#include <cstdint>
#include <string>

#include "base/WideText.h"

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
    {7, SkinKey::EQEQENImageUp, SkinKey::EQEQENImageDown, LabelKey::LabelEQEnable},
    {8, SkinKey::EQ3DENImageUp, SkinKey::EQ3DENImageDown, LabelKey::LableEQ3DEnable},
    // The FBM button takes the EQ-EN label's colours.
    {13, SkinKey::D3FBMImageUp, SkinKey::D3FBMImageDown, LabelKey::LabelEQEnable},
    {21, SkinKey::MicBoostImageUp, SkinKey::MicBoostImageDown, LabelKey::LabelMicBoost},
    {22, SkinKey::MicMuteImageUp, SkinKey::MicMuteImageDown, LabelKey::LabelMicMute},
    {47, SkinKey::VirtualEnableImageUp, SkinKey::VirtualEnableImageDown, LabelKey::Label7ch1Enable},
    {49, SkinKey::VirtualClockwiseUpImage, SkinKey::VirtualClockwiseDownImage, LabelKey::LabelVirtualClockwise},
    {50, SkinKey::VirtualCounterclockwiseUpImage, SkinKey::VirtualCounterclockwiseDownImage,
     LabelKey::LabelVirtualCounterclockwise},
    {51, SkinKey::LedImageUp, SkinKey::LedImageDown, LabelKey::kCount},
}};

constexpr std::array<SkinKey, 4> kPresetUp = {SkinKey::EQS1ImageUp, SkinKey::EQS2ImageUp, SkinKey::EQS3ImageUp,
                                              SkinKey::EQS4ImageUp};
constexpr std::array<SkinKey, 4> kPresetDown = {SkinKey::EQS1ImageDown, SkinKey::EQS2ImageDown,
                                                SkinKey::EQS3ImageDown, SkinKey::EQS4ImageDown};
constexpr std::array<SkinKey, 5> kEffectUp = {SkinKey::EffectButtonNonImageUp, SkinKey::EffectButtonTheaterImageUp,
                                              SkinKey::EffectButtonBathroomImageUp,
                                              SkinKey::EffectButtonLivingroomImageUp,
                                              SkinKey::EffectButtonStoneGalleryImageUp};
constexpr std::array<SkinKey, 5> kEffectDown = {
    SkinKey::EffectButtonNonImageDown, SkinKey::EffectButtonTheaterImageDown, SkinKey::EffectButtonBathroomImageDown,
    SkinKey::EffectButtonLivingroomImageDown, SkinKey::EffectButtonStoneGalleryImageDown};
constexpr std::array<SkinKey, 5> kEffectPictures = {SkinKey::EffectPicNonImage, SkinKey::EffectPicTheaterImage,
                                                    SkinKey::EffectPicBathroomImage,
                                                    SkinKey::EffectPicLivingroomImage,
                                                    SkinKey::EffectPicStoneGalleryImage};

// The value a 3D slider's place stands for: 15 at the top of its track
// (Top 105), falling by 15 over the skin's track length. A skin without a
// track length gives the top value rather than a division by zero.
int ThreeDValueAt(int top, int trackLength) {
  if (trackLength == 0) return 15;
  return static_cast<int>(15 - (static_cast<std::int64_t>(top) - 105) * 15 / trackLength);
}

}  // namespace

Outcome ApplyPictureEntry(SkinnedWindow& window, const SkinPictureEntry& entry, Control& image) {
  if (!IsGivenName(entry.fileName)) {
    image.Visible = false;
  } else {
    image.Visible = true;
    if (Outcome loaded = LoadPictureInto(window, window.CurrentSkinFolder() + entry.fileName, image); !loaded.ok()) {
      return loaded;
    }
  }
  if (entry.hasLeft) image.Left = entry.left;
  if (entry.hasTop) image.Top = entry.top;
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

  const bool toUp = setting != 0;
  const SkinPictureEntry& entry = window.skin[toUp ? button->up : button->down];
  if (!entry.fileName.empty()) {
    if (Control* image = FindImageByTag(window.form, tag)) {
      if (Outcome applied = ApplyPictureEntry(window, entry, *image); !applied.ok()) return applied;
    }
  }
  setting = toUp ? 0 : 1;
  if (button->colors != LabelKey::kCount) {
    const LABEL_TEXT_DEFINE& record = window.MultiLanguage[button->colors];
    if (Control* label = FindLabelByTag(window.form, tag)) label->Font.color = toUp ? record.colorUp : record.colorDown;
  }
  return {};
}

Outcome ShowPresetButtons(SkinnedWindow& window, int preset) {
  const LABEL_TEXT_DEFINE& colors = window.MultiLanguage[LabelKey::LabelEQS1];
  for (int i = 1; i <= 4; ++i) {
    const bool selected = i == preset;
    const auto index = static_cast<std::size_t>(i - 1);
    if (Control* image = FindImageByTag(window.form, 8 + i)) {
      const SkinPictureEntry& entry = window.skin[selected ? kPresetDown[index] : kPresetUp[index]];
      if (Outcome applied = ApplyPictureEntry(window, entry, *image); !applied.ok()) return applied;
    }
    if (Control* label = FindLabelByTag(window.form, 8 + i)) {
      label->Font.color = selected ? colors.colorDown : colors.colorUp;
    }
  }
  if (preset >= 1 && preset <= 4) {
    if (const Control* presetLabel = FindLabelByTag(window.form, 8 + preset)) {
      SetLabelCaption(window[MainControl::SXLabel], presetLabel->Caption, window.host);
    }
  }
  return {};
}

Outcome ShowEffectButtons(SkinnedWindow& window, int effect) {
  const LABEL_TEXT_DEFINE& colors = window.MultiLanguage[LabelKey::LabelEffectNothing];
  for (int i = 1; i <= 5; ++i) {
    const bool selected = i == effect;
    const auto index = static_cast<std::size_t>(i - 1);
    if (Control* image = FindImageByTag(window.form, 15 + i)) {
      const SkinPictureEntry& entry = window.skin[selected ? kEffectDown[index] : kEffectUp[index]];
      if (Outcome applied = ApplyPictureEntry(window, entry, *image); !applied.ok()) return applied;
    }
    if (Control* label = FindLabelByTag(window.form, 15 + i)) {
      label->Font.color = selected ? colors.colorDown : colors.colorUp;
    }
  }
  if (effect >= 1 && effect <= 5) {
    const SkinPictureEntry& entry = window.skin[kEffectPictures[static_cast<std::size_t>(effect - 1)]];
    return ApplyPictureEntry(window, entry, window[MainControl::EffectPicImage]);
  }
  return {};
}

void Show3DValueLabels(SkinnedWindow& window) {
  // Tags 34..37: left beta, left alpha, right beta, right alpha; each
  // slider and its value label share the Tag.
  for (int tag = 34; tag <= 37; ++tag) {
    Control* slider = FindImageByTag(window.form, tag);
    Control* label = FindLabelByTag(window.form, tag);
    if (slider == nullptr || label == nullptr) continue;
    const int value = ThreeDValueAt(slider->Top, window.skin.geometry.EqTrackLength3D);
    SetLabelCaption(*label, WidenAscii(std::to_string(value)), window.host);
  }
}

}  // namespace aurivo
