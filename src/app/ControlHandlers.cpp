// What every control of the main window does: the press and release
// handlers that dispatch on a control's Tag (buttons, radio groups, tabs),
// and the application-wide pointer hook that drives the sliders and the
// dragging of the speaker icons.
#include <algorithm>
#include <array>
#include <string_view>

#include "app/AudioMainForm.h"
#include "skin/Captions.h"
#include "skin/PictureButtons.h"
#include "sound/MicPage.h"
#include "sound/Profiles.h"
#include "sound/VirtualSpeakers.h"

namespace aurivo {

namespace {

// The momentary buttons: their Tag, Up and Down entries.
struct MomentaryButton {
  int tag;
  SkinKey up;
  SkinKey down;
};
constexpr std::array<MomentaryButton, 8> kMomentaryButtons = {{
    {0, SkinKey::CloseImageUp, SkinKey::CloseImageDown},
    {1, SkinKey::MinimizeImageUp, SkinKey::MinimizeImageDown},
    {2, SkinKey::Menu1ImageUp, SkinKey::Menu1ImageDown},
    {3, SkinKey::Menu2ImageUp, SkinKey::Menu2ImageDown},
    {4, SkinKey::Menu3ImageUp, SkinKey::Menu3ImageDown},
    {5, SkinKey::EQResetImageUp, SkinKey::EQResetImageDown},
    {6, SkinKey::D3ResetImageUp, SkinKey::D3ResetImageDown},
    {48, SkinKey::VirtualResetUpImage, SkinKey::VirtualResetDownImage},
}};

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
  constexpr std::array<int, 7> kTags = {4, 14, 15, 28, 29, 49, 50};
  return tag <= 1 || std::find(kTags.begin(), kTags.end(), tag) != kTags.end();
}

// The caption record whose label is control, or nullptr.
LABEL_TEXT_DEFINE* RecordOfLabel(SkinnedWindow& window, const Control* label) {
  if (label == nullptr) return nullptr;
  for (std::size_t i = 0; i < kLabelKeyCount; ++i) {
    const auto key = static_cast<LabelKey>(i);
    const MainControl id = InfoOf(key).label;
    if (id != MainControl::kCount && &window[id] == label) return &window.MultiLanguage[key];
  }
  return nullptr;
}

void SetLabelColor(SkinnedWindow& window, int tag, bool down) {
  Control* label = FindLabelByTag(window.form, tag);
  if (const LABEL_TEXT_DEFINE* record = RecordOfLabel(window, label)) {
    label->Font.color = down ? record->colorDown : record->colorUp;
  }
}

bool IsOneOf(std::u16string_view name, std::initializer_list<std::u16string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

constexpr std::initializer_list<std::u16string_view> kEqSliders = {
    u"EQ60HzSliderImage", u"EQ300HzSliderImage", u"EQ1200HzSliderImage", u"EQ3600HzSliderImage",
    u"EQ12000HzSliderImage"};
constexpr std::initializer_list<std::u16string_view> kEqBars = {u"EQ60HzBarImage", u"EQ300HzBarImage",
                                                                u"EQ1200HzBarImage", u"EQ3600HzBarImage",
                                                                u"EQ12000HzBarImage"};
constexpr std::initializer_list<std::u16string_view> k3DSliders = {u"D3LBetaSliderImage", u"D3LAlphaSliderImage",
                                                                   u"D3RAlphaSliderImage", u"D3RBetaSliderImage"};
constexpr std::initializer_list<std::u16string_view> kUndraggable = {
    u"VirtualPicImage", u"VirtualEnableImage", u"VirtualENLabel", u"VirtualResetImage", u"VirtualResetLabel"};

// The 3D sliders' fixed track.
constexpr int k3DTrackBottom = 225;
constexpr int k3DMirror = k3DTrackTop + k3DTrackBottom;

}  // namespace

void TAudioMainForm::DeviceWarning() {
  // The hook and the control's handler both see a left press; the user is
  // told once.
  if (pressWarned_) return;
  pressWarned_ = true;
  services_.host.ShowMessage(window_.MultiLanguage[LabelKey::LabelWarning].text, applicationTitle_,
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
    if (!down.fileName.empty()) {
      if (Outcome applied = ApplyPictureEntry(window_, down, sender); !applied.ok()) return applied;
    }
    if (tag >= 2) SetLabelColor(window_, tag, true);
    return {};
  }
  auto toggle = [this](int buttonTag, auto& setting) -> Outcome {
    int value = static_cast<int>(setting);
    Outcome outcome = ToggleImageButton(window_, buttonTag, value);
    setting = static_cast<std::remove_reference_t<decltype(setting)>>(value);
    return outcome;
  };
  switch (tag) {
    case 7: {
      if (Outcome o = toggle(7, settings_.EqEnabled); !o.ok()) return o;
      ApplyEqEnable(sound, settings_.EqEnabled);
      if (settings_.D3Enabled == 0) ApplyProcessingEnable(sound, settings_.EqEnabled);
      StorePresetSlot(sound, settings_.CurrentPreset - 1);
      return {};
    }
    case 8: {
      if (Outcome o = toggle(8, settings_.D3Enabled); !o.ok()) return o;
      if (settings_.EqEnabled == 0) ApplyProcessingEnable(sound, settings_.D3Enabled);
      Apply3DEnable(sound, settings_.D3Enabled);
      ApplyEq3DFlag(sound, settings_.D3Enabled);
      return {};
    }
    case 9:
    case 10:
    case 11:
    case 12: {
      settings_.CurrentPreset = tag - 8;
      if (Outcome o = ShowPresetButtons(window_, settings_.CurrentPreset); !o.ok()) return o;
      RecallPreset(sound, settings_.CurrentPreset);
      if (Outcome o = ShowPreset(sound, settings_.CurrentPreset - 1); !o.ok()) return o;
      ApplyEqEnable(sound, settings_.EqEnabled);
      ApplyEq3DFlag(sound, settings_.D3Enabled);
      return {};
    }
    case 13: {
      if (Outcome o = toggle(13, settings_.FbmOn); !o.ok()) return o;
      ApplyFbm(sound, settings_.FbmOn);
      return {};
    }
    case 14:
      return CycleCouplingMode(14, window_.AlphaMode);
    case 15:
      return CycleCouplingMode(15, window_.BetaMode);
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
      return ApplyRoomEffect(sound, tag - 15);
    case 21: {
      if (Outcome o = toggle(21, settings_.MicBoostOn); !o.ok()) return o;
      MicContext mic = Mic();
      SetMicBoost(mic, settings_.MicBoostOn);
      return {};
    }
    case 22: {
      if (Outcome o = toggle(22, settings_.MicMuteOn); !o.ok()) return o;
      MicContext mic = Mic();
      SetMicMute(mic, settings_.MicMuteOn);
      return {};
    }
    case 47:
      return ToggleVirtualEnable(sound);
    case 49:
      return ToggleRotation(sound, true);
    case 50:
      return ToggleRotation(sound, false);
    case 51: {
      if (Outcome o = toggle(51, settings_.LedOn); !o.ok()) return o;
      ApplyLed(sound, settings_.LedOn);
      return {};
    }
    default:
      return {};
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
    if (tag == 2) SaveProfileWithDialog(sound, perUserFolder_);
    if (tag == 3) {
      if (Outcome loaded = LoadProfileWithDialog(sound, perUserFolder_); !loaded.ok()) {
        SetLabelColor(window_, tag, false);
        return loaded;
      }
    }
    if (tag >= 2) SetLabelColor(window_, tag, false);
  }
  if (tag == 4 && device_.DeviceActive == 1) ShowAbout();
  return {};
}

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
  int page = 0;
  switch (sender.Tag) {
    case 23: page = 1; break;
    case 24: page = 5; break;
    case 25: page = 2; break;
    case 26: page = 3; break;
    case 27: page = 4; break;
    default: return;
  }
  window_.currentPage = page;
  services_.host.ProcessPendingMessages();

  SoundContext sound = Sound();
  if (page == 3) {
    if (!meter_.running()) meter_.StartMicMeter();
  } else {
    if (meter_.running()) meter_.StopMicMeter();
    if (page == 1 || page == 5) ApplyProcessingEnable(sound, settings_.EqEnabled);
    if (page == 5) Apply3DEnable(sound, settings_.D3Enabled);
  }
  ShowPage(window_, Shown(), window_.currentPage);

  const LABEL_TEXT_DEFINE& colors = window_.MultiLanguage[LabelKey::LabelPageEQ];
  for (MainControl tab : {MainControl::PageEQLabel, MainControl::Page3DLabel, MainControl::PageEffectLabel,
                          MainControl::PageMicLabel, MainControl::PageVirtual7p1Label}) {
    window_[tab].Font.color = colors.colorUp;
  }
  sender.Font.color = colors.colorDown;
}

// ---- 3D coupling ----

Outcome TAudioMainForm::CycleCouplingMode(int tag, int& mode) {
  mode += 1;
  if (mode > 2) mode = 0;
  constexpr std::array<SkinKey, 3> kAlpha = {SkinKey::D3AlphaIndepImage, SkinKey::D3AlphaDepImage,
                                             SkinKey::D3AlphaInvImage};
  constexpr std::array<SkinKey, 3> kBeta = {SkinKey::D3BetaIndepImage, SkinKey::D3BetaDepImage,
                                            SkinKey::D3BetaInvImage};
  const SkinKey key = (tag == 14 ? kAlpha : kBeta)[static_cast<std::size_t>(mode)];
  Control* image = FindImageByTag(window_.form, tag);
  if (image == nullptr) return {};
  return LoadPictureInto(window_, window_.CurrentSkinFolder() + u"3D\\" + window_.skin[key].fileName, *image);
}

void TAudioMainForm::Couple3DSliders(const std::u16string& name, int top) {
  MainControl partner = MainControl::kCount;
  int mode = -1;
  if (name == u"D3LBetaSliderImage") partner = MainControl::D3RBetaSliderImage, mode = window_.BetaMode;
  if (name == u"D3RBetaSliderImage") partner = MainControl::D3LBetaSliderImage, mode = window_.BetaMode;
  if (name == u"D3LAlphaSliderImage") partner = MainControl::D3RAlphaSliderImage, mode = window_.AlphaMode;
  if (name == u"D3RAlphaSliderImage") partner = MainControl::D3LAlphaSliderImage, mode = window_.AlphaMode;
  if (partner == MainControl::kCount) return;
  if (mode == 1) window_[partner].Top = top;
  if (mode == 2) window_[partner].Top = k3DMirror - top;
}

// ---- The pointer hook ----

void TAudioMainForm::HandleAppMessage(PointerMessage message) {
  switch (message) {
    case PointerMessage::kLeftPress:
      PointerPress();
      return;
    case PointerMessage::kMove:
      PointerMove();
      return;
    case PointerMessage::kLeftRelease:
      PointerRelease();
      return;
  }
}

void TAudioMainForm::PointerPress() {
  pressWarned_ = false;
  WindowHost& host = services_.host;
  drag_.DragStartCursor = host.CursorPos();
  const ScreenPoint client = host.ScreenToClient(drag_.DragStartCursor);
  Control* control = ControlAtPos(window_.form, client.x, client.y);
  drag_.DragControl = control;
  if (control == nullptr) return;
  Control* partner = FindImageByTag(window_.form, control->Tag - 100);
  const SkinGeometry& geometry = window_.skin.geometry;
  const bool present = device_.DeviceActive != 0;

  auto startDrag = [&](std::int32_t kind) {
    drag_.DragActive = 1;
    drag_.DragStartLeft = control->Left;
    drag_.DragStartTop = control->Top;
    drag_.DragKind = kind;
  };
  const std::u16string& name = control->name;
  if (IsOneOf(name, kUndraggable)) return;
  if (!present) {
    DeviceWarning();
    return;
  }
  if (IsOneOf(name, kEqSliders)) {
    startDrag(kDragEqBand);
  } else if (IsOneOf(name, kEqBars)) {
    if (partner == nullptr) return;
    const int top = std::clamp(client.y - partner->Height / 2, geometry.EqTrackTop,
                               geometry.EqTrackTop + std::max(0, geometry.EqTrackLength));
    partner->Top = top;
    BandSequence(partner->Tag);
  } else if (IsOneOf(name, k3DSliders)) {
    startDrag(kDrag3D);
  } else if (name == u"MicSliderImage") {
    startDrag(kDragMic);
  } else if (name == u"MicBarImage") {
    if (partner == nullptr) return;
    MicContext mic = Mic();
    OnMicSliderMoved(mic, client.y - partner->Height / 2);
  } else {
    startDrag(kDragFree);
  }
}

void TAudioMainForm::PointerMove() {
  if (drag_.DragActive != 1 || drag_.DragControl == nullptr) return;
  const ScreenPoint cursor = services_.host.CursorPos();
  const int dx = cursor.x - drag_.DragStartCursor.x;
  const int dy = cursor.y - drag_.DragStartCursor.y;
  const int top = drag_.DragStartTop + dy;
  Control& control = *drag_.DragControl;
  const SkinGeometry& geometry = window_.skin.geometry;
  SoundContext sound = Sound();
  switch (drag_.DragKind) {
    case kDragEqBand:
      control.Top = std::clamp(top, geometry.EqTrackTop, geometry.EqTrackTop + std::max(0, geometry.EqTrackLength));
      BandSequence(control.Tag);
      return;
    case kDrag3D:
      control.Top = std::clamp(top, k3DTrackTop, k3DTrackBottom);
      Couple3DSliders(control.name, control.Top);
      Apply3DLeft(sound);
      Apply3DRight(sound);
      Show3DValueLabels(window_);
      return;
    case kDragMic: {
      MicContext mic = Mic();
      OnMicSliderMoved(mic, top);
      return;
    }
    case kDragFree:
      DragSpeaker(sound, control, drag_.DragStartLeft, drag_.DragStartTop, dx, dy);
      return;
    default:
      return;
  }
}

void TAudioMainForm::PointerRelease() {
  drag_.DragActive = 0;
  drag_.DragControl = nullptr;
}

// A band slider moved to its place: the band is written from it, stored in
// the current preset, and all five sliders are placed again from the
// stored codes, so the slider ends on the place of the code it produced.
void TAudioMainForm::BandSequence(int sliderTag) {
  SoundContext sound = Sound();
  ApplyEqBand(sound, sliderTag);
  StorePresetSlot(sound, settings_.CurrentPreset - 1);
  ShowError(ShowPreset(sound, settings_.CurrentPreset - 1));
}

// ---- About ----

void TAudioMainForm::ShowAbout() {
  Form& about = window_.aboutForm;
  about.Caption = window_.MultiLanguage[LabelKey::LabelMenu3].text;
  ApplyLabelText(window_.MultiLanguage[LabelKey::LabelAbout], At(about, AboutControl::AboutLabel), true,
                 window_.MultiLanguage.global(), services_.host, window_.vistaOrLater);
  if (Outcome logo = ApplyPictureEntry(window_, window_.skin[SkinKey::AboutLogoImage],
                                       At(about, AboutControl::AboutLogoImage));
      !logo.ok()) {
    ShowError(logo);
    return;
  }
  services_.host.ShowAboutWindow(about);
}

}  // namespace aurivo
