// The window as a screen reader sees it: every control that has a role
// gets a name, its on state and a slider's value, refreshed after every
// event, so a host only reads the form and announces what changed. A
// screen reader's default action runs what Space on the control runs.
#include <algorithm>
#include <cstdint>
#include <string>

#include "app/AudioMainForm.h"
#include "skin/EqSliders.h"
#include "ui/AccessibleNames.h"
#include "ui/FocusModel.h"
#include "ui/MainFormLayout.h"

namespace aurivo {

namespace {

std::u16string Decimal(std::int64_t value) {
  std::u16string text;
  for (char c : std::to_string(value)) text += static_cast<char16_t>(c);
  return text;
}

// A signed step count as it is read out: "+3", "0", "-3".
std::u16string Signed(int value) { return value > 0 ? u"+" + Decimal(value) : Decimal(value); }

// The name of a picture: the caption of the label that names it, else the
// language file's name for it, else the English one.
std::u16string PictureName(const Form& form, const Control& picture, const CLanguage& language) {
  const std::span<const AccessibleNameEntry> table = AccessibleNameTable();
  const AccessibleNameEntry* entry = FindAccessibleName(picture.name);
  if (entry == nullptr) return {};
  if (!entry->captionLabel.empty()) {
    for (const Control& label : form.controls) {
      if (label.kind != ControlKind::kLabel || label.name != entry->captionLabel) continue;
      std::u16string spoken = SpokenCaption(label.Caption);
      if (!spoken.empty()) return spoken;
      break;
    }
  }
  const auto index = static_cast<std::size_t>(entry - table.data());
  const std::vector<std::u16string>& translated = language.accessibleNames();
  if (index < translated.size()) {
    std::u16string spoken = SpokenCaption(translated[index]);
    if (!spoken.empty()) return spoken;
  }
  return std::u16string(entry->englishName);
}

bool Set(AccessibleFacts& facts, AccessibleFacts fresh) {
  if (facts == fresh) return false;
  facts = std::move(fresh);
  return true;
}

}  // namespace

void TAudioMainForm::DescribeControls() {
  Form& form = window_.form;
  const SkinGeometry& geometry = window_.skin.geometry;
  for (Control& control : form.controls) {
    const ControlRole role = RoleOf(control);
    AccessibleFacts facts;
    if (role == ControlRole::kNone) {
      Set(control.accessible, std::move(facts));
      continue;
    }
    facts.name = control.kind == ControlKind::kLabel ? SpokenCaption(control.Caption)
                                                     : PictureName(form, control, window_.MultiLanguage);
    const int tag = control.Tag;
    switch (role) {
      case ControlRole::kToggleButton:
        switch (tag) {
          case kEqEnableTag: facts.on = settings_.EqEnabled != 0; break;
          case kEq3DEnableTag: facts.on = settings_.D3Enabled != 0; break;
          case kFbmTag: facts.on = settings_.FbmOn != 0; break;
          case kMicBoostTag: facts.on = settings_.MicBoostOn != 0; break;
          case kMicMuteTag: facts.on = settings_.MicMuteOn != 0; break;
          case kVirtualEnableTag: facts.on = settings_.VirtualEnabled != 0; break;
          case kClockwiseTag: facts.on = settings_.RotateClockwise != 0; break;
          case kCounterclockwiseTag: facts.on = settings_.RotateCounterclockwise != 0; break;
          case kLedTag: facts.on = settings_.LedOn != 0; break;
          default: break;
        }
        break;
      case ControlRole::kRadioButton:
        if (tag >= kPresetS1Tag && tag <= kPresetS4Tag) {
          facts.on = settings_.CurrentPreset == tag - kPresetS1Tag + 1;
        } else {
          facts.on = settings_.CurrentEffect == tag - kEffectNothingTag + 1;
        }
        break;
      case ControlRole::kPageTab: facts.on = window_.currentPage == PageOfTabTag(tag); break;
      case ControlRole::kSlider:
        if (tag >= kFirstBandTag && tag <= kLastBandTag) {
          // Read in knob steps from the flat middle: up is more.
          const int flat = BandCodeToSlider(kDefaultBandCode, geometry.EqTrackTop, geometry.EqTrackLength);
          const int top = BandCodeToSlider(4095, geometry.EqTrackTop, geometry.EqTrackLength);
          const int bottom = BandCodeToSlider(0, geometry.EqTrackTop, geometry.EqTrackLength);
          facts.value = std::clamp(flat - control.Top, flat - bottom, flat - top);
          facts.minimum = flat - bottom;
          facts.maximum = flat - top;
          facts.valueText = Signed(facts.value);
        } else if (tag == kMicSliderTag) {
          facts.value = static_cast<int>(std::min<std::uint32_t>(settings_.MicVolumePercent, 100));
          facts.maximum = 100;
          facts.valueText = Decimal(facts.value) + u" %";
        } else {
          facts.value = std::clamp<int>(SliderTo3DValue(control.Top, geometry.EqTrackLength), 0, 15);
          facts.maximum = 15;
          facts.valueText = Decimal(facts.value);
        }
        break;
      case ControlRole::kButton:
      case ControlRole::kMovableIcon:
      case ControlRole::kStaticText:
      case ControlRole::kNone: break;
    }
    Set(control.accessible, std::move(facts));
  }
}

void TAudioMainForm::AccessibleAction(Control* control) {
  Form& form = window_.form;
  if (control == nullptr || control < form.controls.data() || control >= form.controls.data() + form.controls.size()) {
    return;
  }
  switch (RoleOf(*control)) {
    case ControlRole::kButton:
    case ControlRole::kToggleButton:
    case ControlRole::kRadioButton:
    case ControlRole::kPageTab: break;
    default: return;
  }
  // Only what a user could reach: a control of the page shown.
  const std::vector<std::size_t> order = FocusOrder(form);
  const auto index = static_cast<std::size_t>(control - form.controls.data());
  if (std::find(order.begin(), order.end(), index) == order.end()) return;
  EventScope scope(*this);
  ClickByKey(*control);
}

}  // namespace aurivo
