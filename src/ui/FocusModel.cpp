#include "ui/FocusModel.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "ui/MainFormLayout.h"
#include "ui/ValueRanges.h"

namespace aurivo {

namespace {

bool InRange(int tag, int first, int last) { return tag >= first && tag <= last; }

// Where a control stands in the reading order: its row, its column, and
// its Tag among controls that share a place.
struct ReadingPlace {
  bool tab = false;
  int top = 0;
  int left = 0;
  int tag = 0;

  // Tabs first, then rows, then columns.
  bool operator<(const ReadingPlace& other) const {
    return std::tuple(!tab, top, left, tag) < std::tuple(!other.tab, other.top, other.left, other.tag);
  }
};

ReadingPlace PlaceOf(const Form& form, const Control& control) {
  ReadingPlace place{RoleOf(control) == ControlRole::kPageTab, control.Top, control.Left, control.Tag};
  if (RoleOf(control) == ControlRole::kSlider) {
    // A knob moves along its track; the track's top keeps its place.
    for (const Control& other : form.controls) {
      if (other.kind == ControlKind::kImage && other.Tag == control.Tag + kTrackTagOffset) {
        place.top = other.Top;
        break;
      }
    }
  } else if (RoleOf(control) == ControlRole::kMovableIcon && form.controls.size() == kMainControlCount) {
    // The speakers are read as one group where their field is.
    const Control& field = At(form, MainControl::VirtualPicImage);
    place.top = field.Top;
    place.left = field.Left;
  }
  return place;
}

}  // namespace

ControlRole RoleOf(const Control& control) {
  const int tag = control.Tag;
  if (control.kind == ControlKind::kLabel) {
    if (control.OnMouseDown == Handler::kOnLabelPageMouseDown) return ControlRole::kPageTab;
    return control.Caption.empty() ? ControlRole::kNone : ControlRole::kStaticText;
  }
  if (control.kind != ControlKind::kImage) return ControlRole::kNone;
  // Tags 0 and 1 are also carried by the controls that do nothing; the
  // window's own buttons are the ones bound to its close and minimise.
  if (control.OnClick == Handler::kCloseImageClick || control.OnClick == Handler::kMinimizeImageClick) {
    return ControlRole::kButton;
  }
  // The pointer hook alone moves the knobs and the speakers.
  if (InRange(tag, kFirstBandTag, kMicSliderTag)) return ControlRole::kSlider;
  if (InRange(tag, kSpeakerLTag, kSpeakerRBTag)) return ControlRole::kMovableIcon;
  if (control.OnMouseDown != Handler::kOnImageMouseDown) return ControlRole::kNone;
  switch (tag) {
    case kSaveProfileTag:
    case kLoadProfileTag:
    case kAboutTag:
    case kEqResetTag:
    case kD3ResetTag:
    case kAlphaModeTag:
    case kBetaModeTag:
    case kVirtualResetTag: return ControlRole::kButton;
    case kEqEnableTag:
    case kEq3DEnableTag:
    case kFbmTag:
    case kMicBoostTag:
    case kMicMuteTag:
    case kVirtualEnableTag:
    case kClockwiseTag:
    case kCounterclockwiseTag:
    case kLedTag: return ControlRole::kToggleButton;
    default: break;
  }
  if (InRange(tag, kPresetS1Tag, kPresetS4Tag) || InRange(tag, kEffectNothingTag, kEffectStoneGalleryTag)) {
    return ControlRole::kRadioButton;
  }
  return ControlRole::kNone;
}

bool TakesFocus(const Control& control) {
  const ControlRole role = RoleOf(control);
  return role != ControlRole::kNone && role != ControlRole::kStaticText && control.Visible && control.Enabled &&
         control.Width > 0 && control.Height > 0;
}

namespace {

// Whether some of the control lies inside the window (the pictures of a
// page without a tab may be parked outside it).
bool InsideWindow(const Form& form, const Control& control) {
  const long long right = static_cast<long long>(control.Left) + control.Width;
  const long long bottom = static_cast<long long>(control.Top) + control.Height;
  return right > 0 && bottom > 0 && control.Left < form.ClientWidth && control.Top < form.ClientHeight;
}

bool TakesFocus(const Form& form, const Control& control) { return TakesFocus(control) && InsideWindow(form, control); }

}  // namespace

std::vector<std::size_t> FocusOrder(const Form& form) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < form.controls.size(); ++i) {
    if (TakesFocus(form, form.controls[i])) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&form](std::size_t a, std::size_t b) {
    return PlaceOf(form, form.controls[a]) < PlaceOf(form, form.controls[b]);
  });
  return order;
}

bool MoveFocus(Form& form, bool backwards) {
  const std::vector<std::size_t> order = FocusOrder(form);
  if (order.empty()) return false;
  auto at = std::find(order.begin(), order.end(), static_cast<std::size_t>(form.focus.index));
  std::size_t next = 0;
  if (form.focus.index < 0 || at == order.end()) {
    next = backwards ? order.size() - 1 : 0;
  } else {
    const auto position = static_cast<std::size_t>(at - order.begin());
    next = backwards ? (position + order.size() - 1) % order.size() : (position + 1) % order.size();
  }
  form.focus.index = static_cast<int>(order[next]);
  return true;
}

void SetFocus(Form& form, const Control* control) {
  form.focus.index = -1;
  if (control == nullptr || form.controls.empty()) return;
  if (control < form.controls.data() || control >= form.controls.data() + form.controls.size()) return;
  form.focus.index = static_cast<int>(control - form.controls.data());
}

const Control* FocusedControl(const Form& form) {
  if (form.focus.index < 0 || static_cast<std::size_t>(form.focus.index) >= form.controls.size()) return nullptr;
  const Control& control = form.controls[static_cast<std::size_t>(form.focus.index)];
  return TakesFocus(form, control) ? &control : nullptr;
}

Control* FocusedControl(Form& form) { return const_cast<Control*>(FocusedControl(static_cast<const Form&>(form))); }

const Control* FocusRingControl(const Form& form) { return form.focus.ringShown ? FocusedControl(form) : nullptr; }

std::uint32_t FocusRingPixel(std::uint32_t under) {
  // Relative luminance with the sRGB curve; against black a colour of
  // luminance L has contrast (L + 0.05) / 0.05, against white
  // 1.05 / (L + 0.05). They are equal at L = 0.179.
  auto linear = [](std::uint32_t channel) {
    const double c = static_cast<double>(channel & 0xFFu) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double luminance = 0.2126 * linear(under >> 16) + 0.7152 * linear(under >> 8) + 0.0722 * linear(under);
  return luminance > 0.179 ? 0x000000u : 0xFFFFFFu;
}

ClientBox FocusRingBox(const Control& control) {
  auto at = [](long long value) { return SaturateToInt(value); };
  const long long left = control.Left;
  const long long top = control.Top;
  return ClientBox{at(left - kFocusRingWidth), at(top - kFocusRingWidth),
                   at(left + std::max(control.Width, 0) + kFocusRingWidth),
                   at(top + std::max(control.Height, 0) + kFocusRingWidth)};
}

bool OnFocusRing(const Control& control, int x, int y) {
  const ClientBox ring = FocusRingBox(control);
  if (x < ring.left || y < ring.top || x >= ring.right || y >= ring.bottom) return false;
  const long long dx = static_cast<long long>(x) - control.Left;
  const long long dy = static_cast<long long>(y) - control.Top;
  return dx < 0 || dy < 0 || dx >= control.Width || dy >= control.Height;
}

}  // namespace aurivo
