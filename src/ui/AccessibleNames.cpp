/*
 * Supplies the text that names each control for accessibility. A fixed table links a control's
 * name to a label and a spoken name, and can be read whole or searched by control. A separate
 * helper turns a caption with ampersand markers and uneven spacing into plain text. The table is
 * constant and the functions keep no state, so calls may come in any order.
 */
#include "ui/AccessibleNames.h"

#include <array>

namespace aurivo {

namespace {

// The second string is empty where an entry names no label. Spoken names repeat, such as "Reset"
// in three entries, so only the control name can serve as a key. The array's size is deduced, so a
// new entry needs no count changed.
constexpr std::array kNames{
    AccessibleNameEntry{u"CloseImage", u"", u"Close"},
    AccessibleNameEntry{u"Menu1Image", u"Menu1Label", u"Save"},
    AccessibleNameEntry{u"Menu2Image", u"Menu2Label", u"Load"},
    AccessibleNameEntry{u"Menu3Image", u"Menu3Label", u"About"},
    AccessibleNameEntry{u"MinimizeImage", u"", u"Minimize"},
    AccessibleNameEntry{u"LEDImage", u"", u"LED"},
    AccessibleNameEntry{u"EQ12000HzSliderImage", u"EQ12000HzLabel", u"12 kHz"},
    AccessibleNameEntry{u"EQ1200HzSliderImage", u"EQ1200HzLabel", u"1.2 kHz"},
    AccessibleNameEntry{u"EQ300HzSliderImage", u"EQ300HzLabel", u"300 Hz"},
    AccessibleNameEntry{u"EQ3600HzSliderImage", u"EQ3600HzLabel", u"3.6 kHz"},
    AccessibleNameEntry{u"EQ3DENImage", u"EQ3DENLabel", u"3D"},
    AccessibleNameEntry{u"EQ60HzSliderImage", u"EQ60HzLabel", u"60 Hz"},
    AccessibleNameEntry{u"EQEQENImage", u"EQEQENLabel", u"Equalizer"},
    AccessibleNameEntry{u"EQResetImage", u"EQResetLabel", u"Reset"},
    AccessibleNameEntry{u"EQS1Image", u"EQS1Label", u"Preset 1"},
    AccessibleNameEntry{u"EQS2Image", u"EQS2Label", u"Preset 2"},
    AccessibleNameEntry{u"EQS3Image", u"EQS3Label", u"Preset 3"},
    AccessibleNameEntry{u"EQS4Image", u"EQS4Label", u"Preset 4"},
    AccessibleNameEntry{u"D33DENImage", u"D33DENLabel", u"3D"},
    AccessibleNameEntry{u"D3AlphaImage", u"", u"Alpha coupling"},
    AccessibleNameEntry{u"D3BetaImage", u"", u"Beta coupling"},
    AccessibleNameEntry{u"D3FBMImage", u"D3FBMLabel", u"FBM"},
    AccessibleNameEntry{u"D3LAlphaSliderImage", u"", u"Left alpha"},
    AccessibleNameEntry{u"D3LBetaSliderImage", u"", u"Left beta"},
    AccessibleNameEntry{u"D3RAlphaSliderImage", u"", u"Right alpha"},
    AccessibleNameEntry{u"D3RBetaSliderImage", u"", u"Right beta"},
    AccessibleNameEntry{u"D3ResetImage", u"D3ResetLabel", u"Reset"},
    AccessibleNameEntry{u"MicBoostImage", u"MicBoostLabel", u"Boost"},
    AccessibleNameEntry{u"MicMuteImage", u"MicMuteLabel", u"Mute"},
    AccessibleNameEntry{u"MicSliderImage", u"MicGainLabel", u"Mic gain"},
    AccessibleNameEntry{u"VirtualClockwiseImage", u"VirtualClockwiseLabel", u"Rotate clockwise"},
    AccessibleNameEntry{u"VirtualCounterclockwiseImage", u"VirtualCounterclockwiseLabel", u"Rotate counterclockwise"},
    AccessibleNameEntry{u"VirtualEnableImage", u"VirtualENLabel", u"Virtual 7.1"},
    AccessibleNameEntry{u"VirtualRBImage", u"", u"Right back speaker"},
    AccessibleNameEntry{u"VirtualResetImage", u"VirtualResetLabel", u"Reset"},
    AccessibleNameEntry{u"VirtualRImage", u"", u"Front right speaker"},
    AccessibleNameEntry{u"VirtualRSImage", u"", u"Right side speaker"},
    AccessibleNameEntry{u"VirtualSUBImage", u"", u"Subwoofer"},
    AccessibleNameEntry{u"VirtualLSImage", u"", u"Left side speaker"},
    AccessibleNameEntry{u"VirtualLImage", u"", u"Front left speaker"},
    AccessibleNameEntry{u"VirtualLBImage", u"", u"Left back speaker"},
    AccessibleNameEntry{u"VirtualCImage", u"", u"Center speaker"},
    AccessibleNameEntry{u"EffectButtonNonImage", u"EffectNonLabel", u"Nothing"},
    AccessibleNameEntry{u"EffectButtonTheaterImage", u"EffectTheaterLabel", u"Theater"},
    AccessibleNameEntry{u"EffectButtonStoneGalleryImage", u"EffectStoneGalleryLabel", u"Stone gallery"},
    AccessibleNameEntry{u"EffectButtonLivingroomImage", u"EffectLivingroomLabel", u"Living room"},
    AccessibleNameEntry{u"EffectButtonBathroomImage", u"EffectBathroomLabel", u"Bathroom"},
};

// Only these four characters count as blanks; others, such as a no-break space, are kept as text.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

// The span refers to the static table itself, so it stays valid for the whole run.
std::span<const AccessibleNameEntry> AccessibleNameTable() { return kNames; }

// Compares the full name, case included, and returns a pointer into the static table that the
// caller must not free. An unlisted name gives null, so check the result before using it.
const AccessibleNameEntry* FindAccessibleName(std::u16string_view control) {
  for (const AccessibleNameEntry& entry : kNames) {
    if (entry.control == control) return &entry;
  }
  return nullptr;
}

// Removes ampersand markers, trims both ends and reduces each run of blanks to one space: "  &Save
// as " becomes "Save as". A caption of blanks alone gives an empty string.
std::u16string SpokenCaption(std::u16string_view caption) {
  std::u16string spoken;
  bool pendingBlank = false;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    char16_t c = caption[i];
    if (c == u'&') {
      // Skips the marker and takes the next character literally, so "A && B" becomes "A & B". An
      // ampersand at the very end has nothing to mark and is dropped; the test also keeps the
      // index within the caption.
      if (++i == caption.size()) break;
      c = caption[i];
    }
    if (IsBlank(c)) {
      // A blank is only remembered here, and not at all before the first text, which removes
      // leading blanks.
      pendingBlank = !spoken.empty();
      continue;
    }
    // The space is written only once more text follows, so trailing blanks never reach the result.
    if (pendingBlank) spoken += u' ';
    pendingBlank = false;
    spoken += c;
  }
  return spoken;
}

}  // namespace aurivo
