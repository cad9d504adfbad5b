// The window without a mouse: Tab walks the focus over the controls of the
// shown page and the frame, Space and Enter click the focused button, the
// arrow and paging keys step the focused slider or speaker as a drag
// does, Ctrl with a digit or Tab switches pages as the tabs do, and Escape
// hides the window as its close button does. The mouse wheel steps the EQ
// bands and the microphone slider. Every key runs the handlers a click or
// a drag runs, so the device sees the same wire either way.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/AudioMainForm.h"
#include "sound/MicPage.h"
#include "ui/FocusModel.h"
#include "ui/MainFormLayout.h"
#include "ui/ValueRanges.h"

namespace aurivo {

namespace {

// A slider step: one pixel of the track (the microphone: one level), ten
// with Page Up and Page Down.
constexpr int kPageStep = 10;
// Home and End move as a drag far past either end does.
constexpr int kToTheEnd = 1 << 20;
// A speaker moves one pixel per arrow key, ten with Shift.
constexpr int kShiftStep = 10;
// More wheel notches in one report than a track has pixels are the same
// as that many.
constexpr int kMostNotches = 1024;

std::int32_t SliderDragKind(int tag) {
  if (tag >= kFirstBandTag && tag <= kLastBandTag) return kDragEqBand;
  if (tag >= kLeftBetaTag && tag <= kRightAlphaTag) return kDrag3D;
  if (tag == kMicSliderTag) return kDragMic;
  return kDragNone;
}

// The next drag step of the microphone's knob from top, at least dy
// pixels, that asks for another level than the one at top (or reaches the
// end of the track): its track has more pixels than levels.
int NextMicLevelStep(int top, int dy, const SkinGeometry& geometry) {
  const int trackTop = geometry.MicTrackTop;
  const int length = std::max(0, geometry.MicTrackLength);
  const std::uint32_t level = MicSliderToPercent(top, trackTop, length);
  const int direction = dy < 0 ? -1 : 1;
  int step = dy;
  while (std::abs(step) <= length &&
         MicSliderToPercent(SaturateToInt(std::int64_t{top} + step), trackTop, length) == level) {
    step += direction;
  }
  return step;
}

bool IsActivation(Key key) { return key == Key::kSpace || key == Key::kEnter; }

}  // namespace

void TAudioMainForm::KeyPressed(Key key, KeyModifiers modifiers) {
  EventScope scope(*this);
  Form& form = window_.form;
  form.focus.ringShown = true;
  if (key == Key::kEscape) {
    CloseImageClick();
    return;
  }
  if (modifiers.control) {
    switch (key) {
      case Key::kDigit1: PageByKey(1, 0); return;
      case Key::kDigit2: PageByKey(2, 0); return;
      case Key::kDigit3: PageByKey(3, 0); return;
      case Key::kDigit4: PageByKey(4, 0); return;
      case Key::kTab: PageByKey(0, modifiers.shift ? -1 : 1); return;
      default: return;
    }
  }
  if (key == Key::kTab) {
    MoveFocus(form, modifiers.shift);
    return;
  }
  Control* focused = FocusedControl(form);
  if (focused == nullptr) return;
  switch (RoleOf(*focused)) {
    case ControlRole::kButton:
    case ControlRole::kToggleButton:
    case ControlRole::kRadioButton:
    case ControlRole::kPageTab:
      if (IsActivation(key)) ClickByKey(*focused);
      return;
    case ControlRole::kSlider:
      switch (key) {
        case Key::kUp: SliderKey(*focused, -1); return;
        case Key::kDown: SliderKey(*focused, 1); return;
        case Key::kPageUp: SliderKey(*focused, -kPageStep); return;
        case Key::kPageDown: SliderKey(*focused, kPageStep); return;
        case Key::kHome: SliderKey(*focused, -kToTheEnd); return;
        case Key::kEnd: SliderKey(*focused, kToTheEnd); return;
        default: return;
      }
    case ControlRole::kMovableIcon: {
      const int step = modifiers.shift ? kShiftStep : 1;
      int dx = 0;
      int dy = 0;
      switch (key) {
        case Key::kLeft: dx = -step; break;
        case Key::kRight: dx = step; break;
        case Key::kUp: dy = -step; break;
        case Key::kDown: dy = step; break;
        default: return;
      }
      // A drag of a speaker warns at its press without a device.
      pressWarned_ = false;
      if (device_.DeviceActive == 0) {
        DeviceWarning();
        return;
      }
      DragStep(*focused, kDragFree, focused->Left, focused->Top, dx, dy);
      return;
    }
    case ControlRole::kNone:
    case ControlRole::kStaticText: return;
  }
}

void TAudioMainForm::WheelTurned(Control* control, int notches) {
  if (control == nullptr || notches == 0) return;
  // Over a band's or the microphone's knob, track or labels.
  Control* knob = nullptr;
  for (int tag : {control->Tag, control->Tag - kTrackTagOffset}) {
    const std::int32_t kind = SliderDragKind(tag);
    if (kind == kDragEqBand || kind == kDragMic) {
      knob = FindImageByTag(window_.form, tag);
      break;
    }
  }
  if (knob == nullptr) return;
  EventScope scope(*this);
  const auto count = std::min<std::int64_t>(std::abs(std::int64_t{notches}), kMostNotches);
  for (std::int64_t i = 0; i < count; ++i) {
    const int top = knob->Top;
    SliderKey(*knob, notches > 0 ? -1 : 1);
    // At the end of its track the knob stays; further notches change nothing.
    if (knob->Top == top) break;
  }
}

// What a left click on control does: the pointer hook's device warning
// (its drag of a control that is not moved changes nothing), then the
// control's press, release and click events.
void TAudioMainForm::ClickByKey(Control& control) {
  pressWarned_ = false;
  if (device_.DeviceActive == 0 && !HookIgnoresPress(control)) DeviceWarning();
  MouseDown(&control, MouseButton::kLeft);
  MouseUp(&control, MouseButton::kLeft);
}

// One drag step of a slider's knob by dy pixels; the drag's press warns
// without a device and starts nothing.
void TAudioMainForm::SliderKey(Control& knob, int dy) {
  pressWarned_ = false;
  if (device_.DeviceActive == 0) {
    DeviceWarning();
    return;
  }
  const std::int32_t kind = SliderDragKind(knob.Tag);
  if (kind != kDragMic) {
    DragStep(knob, kind, knob.Left, knob.Top, 0, dy);
    return;
  }
  // The system keeps fewer volume steps than the slider has levels and the
  // knob shows the one it took; the key drags on, level by level, until
  // the system takes another one or the track ends.
  const SkinGeometry& geometry = window_.skin.geometry;
  const int startTop = knob.Top;
  const std::uint32_t level = settings_.MicVolumePercent;
  const std::int64_t trackBottom = std::int64_t{geometry.MicTrackTop} + std::max(0, geometry.MicTrackLength);
  int step = dy;
  for (;;) {
    step = NextMicLevelStep(startTop, step, geometry);
    DragStep(knob, kind, knob.Left, startTop, 0, step);
    const std::int64_t asked = std::int64_t{startTop} + step;
    if (settings_.MicVolumePercent != level || asked <= geometry.MicTrackTop || asked >= trackBottom) return;
    step += dy < 0 ? -1 : 1;
  }
}
// The tab numbered tabNumber (1 for the first tab shown), or with step the
// tab after (1) or before (-1) the current page's, pressed as a click
// does; the focus goes to it.
void TAudioMainForm::PageByKey(int tabNumber, int step) {
  Form& form = window_.form;
  std::vector<Control*> tabs;
  for (std::size_t index : FocusOrder(form)) {
    Control& control = form.controls[index];
    if (RoleOf(control) == ControlRole::kPageTab) tabs.push_back(&control);
  }
  if (tabs.empty()) return;
  const auto count = static_cast<int>(tabs.size());
  int chosen = tabNumber - 1;
  if (step != 0) {
    const auto current = std::find_if(
        tabs.begin(), tabs.end(), [this](const Control* tab) { return PageOfTabTag(tab->Tag) == window_.currentPage; });
    // From a page without a shown tab, forward goes to the first tab.
    const int at = current == tabs.end() ? (step > 0 ? -1 : 0) : static_cast<int>(current - tabs.begin());
    chosen = ((at + step) % count + count) % count;
  }
  if (chosen < 0 || chosen >= count) return;
  Control& tab = *tabs[static_cast<std::size_t>(chosen)];
  SetFocus(form, &tab);
  ClickByKey(tab);
}

}  // namespace aurivo
