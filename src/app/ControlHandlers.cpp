// What every control of the main window does: the press and release
// handlers that dispatch on a control's Tag (buttons, radio groups, tabs),
// and the application-wide pointer hook that drives the sliders and the
// dragging of the speaker icons.
#include <algorithm>
#include <array>
#include <string_view>

#include "app/AudioMainForm.h"
#include "skin/Captions.h"
#include "skin/EqSliders.h"
#include "skin/PictureButtons.h"
#include "sound/MicPage.h"
#include "sound/Profiles.h"
#include "sound/VirtualSpeakers.h"
#include "ui/ValueRanges.h"

namespace aurivo {

namespace {

// The momentary buttons: their Tag, Up and Down entries.
struct MomentaryButton {
  int tag;
  SkinKey up;
  SkinKey down;
};
// A tag listed here never reaches the switch in OnImageMouseDown: its press only shows the down
// entry, and the work, if there is some, waits for OnImageMouseUp.
constexpr std::array<MomentaryButton, 8> kMomentaryButtons = {{
    {kCloseTag, SkinKey::CloseImageUp, SkinKey::CloseImageDown},
    {kMinimizeTag, SkinKey::MinimizeImageUp, SkinKey::MinimizeImageDown},
    {kSaveProfileTag, SkinKey::Menu1ImageUp, SkinKey::Menu1ImageDown},
    {kLoadProfileTag, SkinKey::Menu2ImageUp, SkinKey::Menu2ImageDown},
    {kAboutTag, SkinKey::Menu3ImageUp, SkinKey::Menu3ImageDown},
    {kEqResetTag, SkinKey::EQResetImageUp, SkinKey::EQResetImageDown},
    {kD3ResetTag, SkinKey::D3ResetImageUp, SkinKey::D3ResetImageDown},
    {kVirtualResetTag, SkinKey::VirtualResetUpImage, SkinKey::VirtualResetDownImage},
}};

// The returned pointer leads into the constant table, so it stays valid for the life of the
// program. Tags that toggle, choose or slide give nullptr.
const MomentaryButton* FindMomentary(int tag) {
  for (const MomentaryButton& button : kMomentaryButtons) {
    if (button.tag == tag) return &button;
  }
  return nullptr;
}

// Tags whose press acts without a device (close, minimise, About, the two
// 3D mode pictures, CW, CCW) or does nothing without warning (the
// Synchronization button and the first band slider, which only the hook
// moves).
bool ActsWithoutDevice(int tag) {
  constexpr std::array<int, 9> kTags = {kCloseTag, kMinimizeTag,  kAboutTag,     kAlphaModeTag,       kBetaModeTag,
                                        kSyncTag,  kFirstBandTag, kClockwiseTag, kCounterclockwiseTag};
  return std::find(kTags.begin(), kTags.end(), tag) != kTags.end();
}

// The caption record whose label is control, or nullptr.
LABEL_TEXT_DEFINE* RecordOfLabel(SkinnedWindow& window, const Control* label) {
  // Lets SetLabelColor hand over the result of FindLabelByTag unchecked.
  if (label == nullptr) return nullptr;
  for (std::size_t i = 0; i < kLabelKeyCount; ++i) {
    const auto key = static_cast<LabelKey>(i);
    const MainControl id = InfoOf(key).label;
    // kCount marks a key without a label in the window and is no index, so it has to be ruled out
    // before window[id] is formed. Labels are compared by address, not by tag or text.
    if (id != MainControl::kCount && &window[id] == label) return &window.MultiLanguage[key];
  }
  return nullptr;
}

// Nothing changes when no label has the tag or the label has no caption record. A found record
// also proves that label is not null, which is why it is used below without another check.
void SetLabelColor(SkinnedWindow& window, int tag, bool down) {
  Control* label = FindLabelByTag(window.form, tag);
  if (const LABEL_TEXT_DEFINE* record = RecordOfLabel(window, label)) {
    label->Font.color = down ? record->colorDown : record->colorUp;
  }
}

// What the pointer hook does with a left press on a control: the knobs and
// tracks are pictures with their Tags (their value labels share the Tags
// and are dragged freely like any other control).
enum class PressTarget { kFree, kUndraggable, kBandKnob, kBandTrack, k3DKnob, kMicKnob, kMicTrack };

bool IsBand(int tag) { return tag >= kFirstBandTag && tag <= kLastBandTag; }

// The order of the tests matters. The speaker field's controls are picked out first, whatever
// their kind, and only pictures go on to the range tests, so a value label with a knob's tag comes
// out as kFree.
PressTarget TargetOf(SkinnedWindow& window, const Control& control) {
  const int tag = control.Tag;
  // The speaker field's own controls stay where they are.
  if (&control == &window[MainControl::VirtualPicImage] || tag == kVirtualEnableTag || tag == kVirtualResetTag) {
    return PressTarget::kUndraggable;
  }
  if (control.kind != ControlKind::kImage) return PressTarget::kFree;
  if (IsBand(tag)) return PressTarget::kBandKnob;
  // A track carries the tag of its knob plus kTrackTagOffset, so taking the offset off must give a
  // band's tag. PointerPress finds the knob of a track by the same subtraction.
  if (IsBand(tag - kTrackTagOffset)) return PressTarget::kBandTrack;
  // A range test: the tags of the right beta and left alpha knobs must lie between these two, or
  // their knobs would be dragged freely instead of along the track.
  if (tag >= kLeftBetaTag && tag <= kRightAlphaTag) return PressTarget::k3DKnob;
  if (tag == kMicSliderTag) return PressTarget::kMicKnob;
  if (tag == kMicSliderTag + kTrackTagOffset) return PressTarget::kMicTrack;
  return PressTarget::kFree;
}

// Inv coupling puts the partner knob at the mirror place on the 3D track.
constexpr int k3DMirror = k3DTrackTop + k3DTrackBottom;

}  // namespace

void TAudioMainForm::DeviceWarning() {
  // The hook and the control's handler both see a left press; the user is
  // told once.
  if (pressWarned_) return;
  // Set before the message goes up, so a second call for the same press returns at the check above
  // even while the message is still open.
  pressWarned_ = true;
  system_.host.ShowMessage(window_.MultiLanguage[LabelKey::LabelWarning].text, applicationTitle_,
                           MessageIcon::kWarning);
}

// ---- Press and release ----

Outcome TAudioMainForm::OnImageMouseDown(Control& sender) {
  const int tag = sender.Tag;
  if (device_.DeviceActive == 0 && !ActsWithoutDevice(tag)) {
    DeviceWarning();
    return {};
  }
  SoundContext sound = Sound();
  if (const MomentaryButton* button = FindMomentary(tag)) {
    const SkinPictureEntry& down = window_.skin[button->down];
    // An entry without a file name would hide the button under the pointer, so a skin that has no
    // down picture keeps showing the one already there.
    if (!down.fileName.empty()) {
      if (Outcome applied = ApplyPictureEntry(window_, down, sender); !applied.ok()) return applied;
    }
    // Of the momentary buttons, those with tags from kSaveProfileTag up also recolour their
    // caption. OnImageMouseUp uses the same bound to set the colour back, so the two tests have to
    // change together.
    if (tag >= kSaveProfileTag) SetLabelColor(window_, tag, true);
    return {};
  }
  // ToggleImageButton works on an int, while the settings may have other types, so the value
  // travels through a local copy and is cast back. It is written back before the outcome is
  // returned, also when that outcome is a failure.
  auto toggle = [this](int buttonTag, auto& setting) -> Outcome {
    int value = static_cast<int>(setting);
    Outcome outcome = ToggleImageButton(window_, buttonTag, value);
    setting = static_cast<std::remove_reference_t<decltype(setting)>>(value);
    return outcome;
  };
  switch (tag) {
    case kEqEnableTag: {
      if (Outcome o = toggle(kEqEnableTag, settings_.EqEnabled); !o.ok()) return o;
      ApplyEqEnable(sound, settings_.EqEnabled);
      // Equalizer and 3D share one processing switch, so it follows the equalizer only while 3D is
      // off. With D3Enabled 1, turning EqEnabled from 1 to 0 leaves processing alone, and 3D goes
      // on working.
      if (settings_.D3Enabled == 0) ApplyProcessingEnable(sound, settings_.EqEnabled);
      // CurrentPreset counts from 1 and the slots from 0: preset 3 is stored in slot 2.
      StorePresetSlot(sound, settings_.CurrentPreset - 1);
      return {};
    }
    case kEq3DEnableTag: {
      if (Outcome o = toggle(kEq3DEnableTag, settings_.D3Enabled); !o.ok()) return o;
      // The same rule seen from the other side: while the equalizer is on, turning 3D off must not
      // stop the shared processing.
      if (settings_.EqEnabled == 0) ApplyProcessingEnable(sound, settings_.D3Enabled);
      Apply3DEnable(sound, settings_.D3Enabled);
      ApplyEq3DFlag(sound, settings_.D3Enabled);
      return {};
    }
    case kPresetS1Tag:
    case kPresetS2Tag:
    case kPresetS3Tag:
    case kPresetS4Tag: {
      // Needs the four preset tags to be consecutive: the first gives 1, the last 4.
      settings_.CurrentPreset = tag - kPresetS1Tag + 1;
      if (Outcome o = ShowPresetButtons(window_, settings_.CurrentPreset); !o.ok()) return o;
      // RecallPreset takes the number from 1, ShowPreset the slot from 0. The two switches are
      // applied after both, so they go out with the settings as they stand once the preset has
      // been recalled.
      RecallPreset(sound, settings_.CurrentPreset);
      if (Outcome o = ShowPreset(sound, settings_.CurrentPreset - 1); !o.ok()) return o;
      ApplyEqEnable(sound, settings_.EqEnabled);
      ApplyEq3DFlag(sound, settings_.D3Enabled);
      return {};
    }
    case kFbmTag: {
      if (Outcome o = toggle(kFbmTag, settings_.FbmOn); !o.ok()) return o;
      ApplyFbm(sound, settings_.FbmOn);
      return {};
    }
    // A change of coupling only advances the mode and its picture. The partner knob stays where it
    // is until the next 3D drag calls Couple3DSliders.
    case kAlphaModeTag: return CycleCouplingMode(kAlphaModeTag, window_.AlphaMode);
    case kBetaModeTag: return CycleCouplingMode(kBetaModeTag, window_.BetaMode);
    case kEffectNothingTag:
    case kEffectTheaterTag:
    case kEffectBathroomTag:
    case kEffectLivingRoomTag:
    // Effects count from 1, so kEffectNothingTag gives 1, the number for which EffectName says
    // "none". The five tags must be consecutive.
    case kEffectStoneGalleryTag: return ApplyRoomEffect(sound, tag - kEffectNothingTag + 1);
    case kMicBoostTag: {
      if (Outcome o = toggle(kMicBoostTag, settings_.MicBoostOn); !o.ok()) return o;
      MicContext mic = Mic();
      SetMicBoost(mic, settings_.MicBoostOn);
      return {};
    }
    case kMicMuteTag: {
      if (Outcome o = toggle(kMicMuteTag, settings_.MicMuteOn); !o.ok()) return o;
      MicContext mic = Mic();
      SetMicMute(mic, settings_.MicMuteOn);
      return {};
    }
    case kVirtualEnableTag: return ToggleVirtualEnable(sound);
    case kClockwiseTag: return ToggleRotation(sound, true);
    case kCounterclockwiseTag: return ToggleRotation(sound, false);
    case kLedTag: {
      if (Outcome o = toggle(kLedTag, settings_.LedOn); !o.ok()) return o;
      ApplyLed(sound, settings_.LedOn);
      return {};
    }
    default: return {};
  }
}

Outcome TAudioMainForm::OnImageMouseUp(Control& sender) {
  const int tag = sender.Tag;
  if (const MomentaryButton* button = FindMomentary(tag)) {
    // Always the Up entry: one without a file name hides the button.
    if (Outcome applied = ApplyPictureEntry(window_, window_.skin[button->up], sender); !applied.ok()) {
      return applied;
    }
    SoundContext sound = Sound();
    // The Up picture is already back when the dialog opens, but the caption keeps its pressed
    // colour until the dialog returns. An early return on failure therefore has to reset the
    // colour itself.
    if (tag == kSaveProfileTag) {
      if (Outcome saved = SaveProfileWithDialog(sound, Files()); !saved.ok()) {
        SetLabelColor(window_, tag, false);
        return saved;
      }
    }
    if (tag == kLoadProfileTag) {
      if (Outcome loaded = LoadProfileWithDialog(sound, Files()); !loaded.ok()) {
        SetLabelColor(window_, tag, false);
        return loaded;
      }
    }
    if (tag >= kSaveProfileTag) SetLabelColor(window_, tag, false);
  }
  // Stands after the block above, so the button is drawn released before the About window opens.
  if (tag == kAboutTag && device_.DeviceActive == 1) ShowAbout();
  return {};
}

// A caption acts for the picture with the same tag, and the handler receives that picture as its
// sender, since it is the picture that gets redrawn. Without such a picture the press does
// nothing. The outcome is shown here because this handler cannot return it.
void TAudioMainForm::OnLabelMouseDown(Control& sender) {
  if (Control* image = FindImageByTag(window_.form, sender.Tag)) ShowError(OnImageMouseDown(*image));
}

void TAudioMainForm::OnLabelMouseUp(Control& sender) {
  if (Control* image = FindImageByTag(window_.form, sender.Tag)) ShowError(OnImageMouseUp(*image));
}

void TAudioMainForm::OnLabelPageMouseDown(Control& sender) {
  if (device_.DeviceActive == 0) {
    DeviceWarning();
    return;
  }
  // Page numbers do not follow the order of the tabs: 3D is page 5, behind the virtual page 4.
  // PageName in the control requests relies on the same numbers.
  int page = 0;
  switch (sender.Tag) {
    case kPageEqTag: page = 1; break;
    case kPage3DTag: page = 5; break;
    case kPageEffectTag: page = 2; break;
    case kPageMicTag: page = 3; break;
    case kPageVirtualTag: page = 4; break;
    default: return;
  }
  window_.currentPage = page;
  // The new page number is already stored, so handlers that run during this call see the page
  // being opened, not the one being left.
  system_.host.ProcessPendingMessages();

  SoundContext sound = Sound();
  // The meter runs only for the microphone page. Asking running() first keeps a second press on
  // the same tab from starting it again.
  if (page == 3) {
    if (!meter_.running()) meter_.StartMicMeter();
  } else {
    if (meter_.running()) meter_.StopMicMeter();
    if (page == 1 || page == 5) ApplyProcessingEnable(sound, settings_.EqEnabled);
    if (page == 5) Apply3DEnable(sound, settings_.D3Enabled);
  }
  ShowPage(window_, Shown(), window_.currentPage);

  // All five tabs take their two colours from the equalizer tab's record. Each is first set to
  // colorUp and then the pressed one to colorDown, so the tab left behind needs no remembering.
  const LABEL_TEXT_DEFINE& colors = window_.MultiLanguage[LabelKey::LabelPageEQ];
  for (MainControl tab : {MainControl::PageEQLabel, MainControl::Page3DLabel, MainControl::PageEffectLabel,
                          MainControl::PageMicLabel, MainControl::PageVirtual7p1Label}) {
    window_[tab].Font.color = colors.colorUp;
  }
  sender.Font.color = colors.colorDown;
}

// ---- 3D coupling ----

Outcome TAudioMainForm::CycleCouplingMode(int tag, int& mode) {
  // The mode goes 0, 1, 2 and back to 0. It is a reference to the window's own field, so it has
  // advanced even if the picture is missing or fails to load.
  mode += 1;
  if (mode > 2) mode = 0;
  constexpr std::array<SkinKey, 3> kAlpha = {SkinKey::D3AlphaIndepImage, SkinKey::D3AlphaDepImage,
                                             SkinKey::D3AlphaInvImage};
  constexpr std::array<SkinKey, 3> kBeta = {SkinKey::D3BetaIndepImage, SkinKey::D3BetaDepImage,
                                            SkinKey::D3BetaInvImage};
  // Both tables must keep the order of the modes that Couple3DSliders tests: 0 independent, 1 same
  // place, 2 mirrored.
  const SkinKey key = (tag == kAlphaModeTag ? kAlpha : kBeta)[static_cast<std::size_t>(mode)];
  Control* image = FindImageByTag(window_.form, tag);
  if (image == nullptr) return {};
  return LoadPictureInto(window_, window_.CurrentSkinFolder() + u"3D\\" + window_.skin[key].fileName, *image);
}

void TAudioMainForm::Couple3DSliders(int sliderTag, int top) {
  int partnerTag = 0;
  // Mode 0 matches neither test at the end, so independent knobs leave the partner untouched.
  int mode = -1;
  switch (sliderTag) {
    case kLeftBetaTag: partnerTag = kRightBetaTag, mode = window_.BetaMode; break;
    case kRightBetaTag: partnerTag = kLeftBetaTag, mode = window_.BetaMode; break;
    case kLeftAlphaTag: partnerTag = kRightAlphaTag, mode = window_.AlphaMode; break;
    case kRightAlphaTag: partnerTag = kLeftAlphaTag, mode = window_.AlphaMode; break;
    default: return;
  }
  Control* partner = FindImageByTag(window_.form, partnerTag);
  if (partner == nullptr) return;
  if (mode == 1) partner->Top = top;
  // A knob 10 below k3DTrackTop puts its partner 10 above k3DTrackBottom. If top lies on the
  // track, so does the mirrored place, and no further limiting is needed.
  if (mode == 2) partner->Top = k3DMirror - top;
}

// ---- The pointer hook ----

void TAudioMainForm::HandleAppMessage(PointerMessage message) {
  // A pointer move shows nothing new unless it drags something.
  EventScope scope(*this, message != PointerMessage::kMove || drag_.DragActive == 1);
  switch (message) {
    case PointerMessage::kLeftPress: PointerPress(); return;
    case PointerMessage::kMove: PointerMove(); return;
    case PointerMessage::kLeftRelease: PointerRelease(); return;
  }
}

bool TAudioMainForm::HookIgnoresPress(Control& control) {
  return TargetOf(window_, control) == PressTarget::kUndraggable;
}

void TAudioMainForm::PointerPress() {
  // A new press may warn again. The hook has to run before the control's own handler, or this
  // would clear the flag between the two and the user would be told twice.
  pressWarned_ = false;
  WindowHost& host = system_.host;
  // Kept in screen coordinates, the same that PointerMove reads, so their difference is the
  // distance dragged. Client coordinates serve only to find the control and to place a knob on a
  // track.
  drag_.DragStartCursor = host.CursorPos();
  const ScreenPoint client = host.ScreenToClient(drag_.DragStartCursor);
  Control* control = ControlAtPos(window_.form, client.x, client.y);
  drag_.DragControl = control;
  if (control == nullptr) return;
  Control* partner = FindImageByTag(window_.form, control->Tag - kTrackTagOffset);
  const SkinGeometry& geometry = window_.skin.geometry;
  const bool present = device_.DeviceActive != 0;

  // Stores where the control stood at the press. DragStep always starts from this place plus the
  // whole distance, so limiting the knob at an end of the track does not add up over many moves.
  auto startDrag = [&](std::int32_t kind) {
    drag_.DragActive = 1;
    drag_.DragStartLeft = control->Left;
    drag_.DragStartTop = control->Top;
    drag_.DragKind = kind;
  };
  const PressTarget target = TargetOf(window_, *control);
  // Comes before the device check, so a press on the speaker field's own controls draws no warning
  // from the hook.
  if (target == PressTarget::kUndraggable) return;
  if (!present) {
    DeviceWarning();
    return;
  }
  switch (target) {
    case PressTarget::kBandKnob: startDrag(kDragEqBand); return;
    case PressTarget::kBandTrack: {
      if (partner == nullptr) return;
      // Half the knob's height puts its middle under the pointer: a press at 200 with a knob 20
      // high asks for a Top of 190. BandKnobOnTrack then has the last word on the place.
      partner->Top = BandKnobOnTrack(std::int64_t{client.y} - partner->Height / 2, geometry);
      BandSequence(partner->Tag);
      return;
    }
    case PressTarget::k3DKnob: startDrag(kDrag3D); return;
    case PressTarget::kMicKnob: startDrag(kDragMic); return;
    case PressTarget::kMicTrack: {
      if (partner == nullptr) return;
      MicContext mic = Mic();
      OnMicSliderMoved(mic, client.y - partner->Height / 2);
      return;
    }
    // kUndraggable has already returned above and is listed only so that the switch names every
    // target.
    case PressTarget::kUndraggable:
    case PressTarget::kFree: startDrag(kDragFree); return;
  }
}

void TAudioMainForm::PointerMove() {
  if (drag_.DragActive != 1 || drag_.DragControl == nullptr) return;
  const ScreenPoint cursor = system_.host.CursorPos();
  DragStep(*drag_.DragControl, drag_.DragKind, drag_.DragStartLeft, drag_.DragStartTop,
           cursor.x - drag_.DragStartCursor.x, cursor.y - drag_.DragStartCursor.y);
}

void TAudioMainForm::DragStep(Control& control, std::int32_t kind, int startLeft, int startTop, int dx, int dy) {
  // Added in 64 bits and then saturated, because start and distance together can exceed an int.
  const int top = SaturateToInt(std::int64_t{startTop} + dy);
  const SkinGeometry& geometry = window_.skin.geometry;
  SoundContext sound = Sound();
  switch (kind) {
    case kDragEqBand:
      // The knob has to be in its place first, since BandSequence works out the code from where
      // the slider stands.
      control.Top = BandKnobOnTrack(top, geometry);
      BandSequence(control.Tag);
      return;
    case kDrag3D: {
      control.Top = ThreeDKnobOnTrack(top);
      // The partner is given the knob's final Top, not the raw pointer value, so both knobs agree
      // at the ends of the track.
      Couple3DSliders(control.Tag, control.Top);
      // Both sides go out as their knobs now stand, left first.
      const ThreeDSliderValues values = Read3DSliders(window_);
      Apply3DLeft(sound, values.leftAlpha, values.leftBeta);
      Apply3DRight(sound, values.rightAlpha, values.rightBeta);
      Show3DValueLabels(window_);
      return;
    }
    case kDragMic: {
      MicContext mic = Mic();
      OnMicSliderMoved(mic, top);
      return;
    }
    case kDragFree: DragSpeaker(sound, control, startLeft, startTop, dx, dy); return;
    default: return;
  }
}

// Nothing is sent to the device here, because each move has already applied its value.
void TAudioMainForm::PointerRelease() {
  drag_.DragActive = 0;
  drag_.DragControl = nullptr;
}

// A band slider moved to its place: the band is written with the code the
// place stands for, stored in the current preset, and all five sliders are
// placed again from the stored codes, so the slider ends on the place of
// the code it produced.
void TAudioMainForm::BandSequence(int sliderTag) {
  const int band = sliderTag - kFirstBandTag;
  PlaceBandCode(band, BandCodeOfSlider(window_, band));
}

// Storing must come before showing, as ShowPreset places the sliders from the stored codes and
// would otherwise put the knob back to the old one.
void TAudioMainForm::PlaceBandCode(int band, std::uint16_t code) {
  SoundContext sound = Sound();
  ApplyEqBand(sound, band, code);
  StorePresetSlot(sound, settings_.CurrentPreset - 1);
  ShowError(ShowPreset(sound, settings_.CurrentPreset - 1));
}

// ---- About ----

void TAudioMainForm::ShowAbout() {
  // Caption, text and logo are filled in at each opening, so a change of language or skin shows
  // the next time. If the logo fails, the error is shown and the window stays closed.
  Form& about = window_.aboutForm;
  about.Caption = window_.MultiLanguage[LabelKey::LabelMenu3].text;
  ApplyLabelText(window_.MultiLanguage[LabelKey::LabelAbout], At(about, AboutControl::AboutLabel), true,
                 window_.MultiLanguage.global(), system_.host, window_.vistaOrLater);
  if (Outcome logo =
          ApplyPictureEntry(window_, window_.skin[SkinKey::AboutLogoImage], At(about, AboutControl::AboutLogoImage));
      !logo.ok()) {
    ShowError(logo);
    return;
  }
  system_.host.ShowAboutWindow(about);
}

}  // namespace aurivo
